// Shaders on the gl backend: the first translation of the largest assembled shader of
// the built-in descriptions (its vertex shader, 45 lines), and the heap allocations of
// a draw with a vertex and a pixel shader whose program is cached (must be 0).
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Shaders/ShaderAssembler.h"
#include "Platform/Shaders/ShaderTranslator.h"
#include "Platform/Win32.h"

#include "support/AllocationCounter.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The longest assembly text among the description's shader codes.
std::string LargestShaderText(const char* resource)
{
    HRSRC found = FindResourceA(nullptr, resource, RT_RCDATA);
    if (found == nullptr)
        std::abort();
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    const std::string_view text(bytes, SizeofResource(nullptr, found));
    std::string largest;
    for (size_t at = text.find("<![CDATA["); at != std::string_view::npos; at = text.find("<![CDATA[", at)) {
        at += 9;
        const size_t end = text.find("]]>", at);
        const std::string_view code = text.substr(at, end - at);
        const size_t start = code.find_first_not_of(" \t\r\n");
        if (start != std::string_view::npos &&
            (code.substr(start, 3) == "vs." || code.substr(start, 3) == "ps.") &&
            code.size() > largest.size())
            largest = code;
    }
    return largest;
}

void FirstTranslationOfTheLargestBuiltInAsmShader(benchmark::State& state)
{
    const Platform::AssembledShader shader =
        Platform::AssembleShaderText(LargestShaderText("DIFFUSEENVIRONMENTSPECULARBUMPALPHA.XML"), {});
    if (!shader.errors.empty())
        std::abort();
    for (auto _ : state) {
        // The translator keeps nothing between calls: each is a first translation.
        Platform::ShaderTranslation result = Platform::TranslateShader(
            shader.tokens.data(), shader.tokens.size(), Platform::ShaderTranslationKey{});
        benchmark::DoNotOptimize(result.glsl.data());
        if (!result.ok)
            std::abort();
    }
}
BENCHMARK(FirstTranslationOfTheLargestBuiltInAsmShader)->Unit(benchmark::kMicrosecond);

std::vector<DWORD> Assemble(const char* text)
{
    const Platform::AssembledShader shader = Platform::AssembleShaderText(text, {});
    if (!shader.errors.empty())
        std::abort();
    return shader.tokens;
}

struct ClipVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

void CachedShaderProgramDraw(benchmark::State& state)
{
    Platform::ResetReferenceDeviceConfig();
    Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &params, &device)))
        std::abort();
    const std::vector<DWORD> vertexCode =
        Assemble("vs.1.1\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v2\n"
                 "m4x4 oPos, v0, c0\nmov oD0, v1\nmov oT0, v2\n");
    const std::vector<DWORD> pixelCode = Assemble("ps.1.1\ntex t0\nmul r0, t0, v0\n");
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    device->CreateVertexShader(vertexCode.data(), &vertex);
    device->CreatePixelShader(pixelCode.data(), &pixel);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetVertexShader(vertex);
    device->SetPixelShader(pixel);
    device->SetTexture(0, texture);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->SetVertexShaderConstantF(0, identity, 4);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const ClipVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex)); // translates and links
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex));
    BenchSupport::ReportAllocations(state, before);
    device->EndScene();
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    texture->Release();
    vertex->Release();
    pixel->Release();
    device->Release();
    direct3D->Release();
    Platform::ResetReferenceDeviceConfig();
}
BENCHMARK(CachedShaderProgramDraw);

} // namespace
