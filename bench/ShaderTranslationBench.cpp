// Shaders on the gl backend: the first translation of the largest assembled shader of
// the built-in descriptions (a vertex shader of 45 lines) and of the largest HLSL one
// (the skinning vertex shader), and the heap allocations of a draw with a vertex and a
// pixel shader whose program is cached (must be 0).
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Shaders/HlslCompiler.h"
#include "Platform/Shaders/HlslTranslation.h"
#include "Platform/Shaders/ShaderAssembler.h"
#include "Platform/Shaders/ShaderTranslator.h"
#include "Platform/Win32.h"

#include "support/AllocationCounter.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Takes shader sources out of the program's embedded effect descriptions and times only their
// translation to GLSL; assembling or compiling them is done once, before the loop. The assembler
// path picks the longest code section of a description, while the HLSL path first rebuilds the
// constant declarations from the XML, since the embedded code does not carry them. A third
// benchmark draws with a small shader pair on one device and counts allocations once a first draw
// has made the program. The description texts are views into resource memory, so their length
// comes from the view and not from a terminating null.
std::string_view ResourceText(const char* resource)
{
    HRSRC found = FindResourceA(nullptr, resource, RT_RCDATA);
    if (found == nullptr)
        std::abort();
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return {bytes, SizeofResource(nullptr, found)};
}

// The longest assembly text among the description's shader codes.
std::string LargestShaderText(const char* resource)
{
    const std::string_view text = ResourceText(resource);
    std::string largest;
    for (size_t at = text.find("<![CDATA["); at != std::string_view::npos; at = text.find("<![CDATA[", at)) {
        // Steps over the nine characters of the opening mark, so that the code starts after it and
        // the next search cannot find the same section again.
        at += 9;
        const size_t end = text.find("]]>", at);
        // Without a closing mark, end is npos and the section runs to the end of the text.
        const std::string_view code = text.substr(at, end - at);
        const size_t start = code.find_first_not_of(" \t\r\n");
        // Blank sections are passed over, and the first three characters tell assembler code from
        // HLSL. The length compared is in bytes and includes the white space around the code; of
        // two equal lengths the first one stays.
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

// The declarations the effect loader puts before a vertex shader's HLSL: one for each
// VertexShaderConstant element of the description (types as the loader writes them).
std::string ConstantDeclarations(std::string_view text)
{
    // Gives the text between the quotes that follow the attribute's name, or an empty string when
    // the element does not have it.
    const auto attribute = [](std::string_view element, std::string_view name) {
        const std::string key = std::string(name) + "=\"";
        const size_t at = element.find(key);
        if (at == std::string_view::npos)
            return std::string();
        const size_t begin = at + key.size();
        return std::string(element.substr(begin, element.find('"', begin) - begin));
    };
    std::string declarations;
    // The blank after the tag name keeps longer tag names from matching, and searching on from at
    // + 1 leaves the current element behind.
    for (size_t at = text.find("<VertexShaderConstant "); at != std::string_view::npos;
         at = text.find("<VertexShaderConstant ", at + 1)) {
        const std::string_view element = text.substr(at, text.find("/>", at) - at);
        const std::string type = attribute(element, "Type");
        // "Variable:World" becomes "World". The value needs at least nine characters: on a shorter
        // or absent one substr throws std::out_of_range.
        const std::string name = attribute(element, "Value").substr(9); // after "Variable:"
        const std::string count = attribute(element, "ArraySize");
        // For a constant named World, Matrix gives "float4x4 World;" and Float4Array with an
        // ArraySize of 8 gives "float4 World[8];". A type not listed here adds no declaration, so
        // code using such a constant would not compile.
        if (type == "Matrix")
            declarations += "float4x4 " + name + ";\n";
        else if (type == "Float4")
            declarations += "float4 " + name + ";\n";
        else if (type == "Float4Array")
            declarations += "float4 " + name + "[" + count + "];\n";
        else if (type == "MatrixArray4x3")
            declarations += "float4x3 " + name + "[" + count + "];\n";
    }
    return declarations;
}

void FirstTranslationOfTheLargestBuiltInHlslShader(benchmark::State& state)
{
    const std::string_view text = ResourceText("DIFFUSESKIN.XML");
    const std::string_view opening = "<Code Type=\"HLSL\" Profile=\"vs_3_0\"><![CDATA[";
    const size_t start = text.find(opening) + opening.size();
    // Only the elements ahead of the code section are turned into declarations, and these go in
    // front of the code because HLSL needs a name declared before its use.
    const std::string source = ConstantDeclarations(text.substr(0, start)) +
                               std::string(text.substr(start, text.find("]]>", start) - start));
    const Platform::CompiledHlsl compiled = Platform::CompileHlsl(source, {}, "main", "vs_3_0");
    // A failed compile ends the benchmark before a pass is timed, with the compiler's first
    // message or "no code" when it gave none.
    if (compiled.tokens.empty()) {
        state.SkipWithError(compiled.errors.empty() ? "no code" : compiled.errors.front().c_str());
        return;
    }
    for (auto _ : state) {
        Platform::HlslTranslation result = Platform::TranslateHlsl(compiled.spirv, compiled.constants, false,
                                                                   Platform::ShaderTranslationKey{});
        benchmark::DoNotOptimize(result.translation.glsl.data());
        if (!result.translation.ok) {
            state.SkipWithError(result.translation.error.c_str());
            break;
        }
    }
}
BENCHMARK(FirstTranslationOfTheLargestBuiltInHlslShader)->Unit(benchmark::kMicrosecond);

// Stops the program on an assembler error, so a caller does not go on with the tokens of a faulty
// text.
std::vector<DWORD> Assemble(const char* text)
{
    const Platform::AssembledShader shader = Platform::AssembleShaderText(text, {});
    if (!shader.errors.empty())
        std::abort();
    return shader.tokens;
}

// The memory layout that the FVF set below describes: position, colour and one texture pair, in
// the order Direct3D fixes for these flags, 24 bytes in all. A field added or moved here needs the
// FVF and the vertex shader's dcl lines changed with it.
struct ClipVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

void CachedShaderProgramDraw(benchmark::State& state)
{
    Platform::ResetReferenceDeviceConfig();
    // Set ahead of the device's construction, so that the device is made under this setting.
    Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
    // The optional lets reset() destroy the device at a chosen point, before the configuration is
    // put back at the end.
    std::optional<Platform::WindowedDevice> reference(
        std::in_place, Platform::WindowedDeviceDesc{.width = 64, .height = 64});
    if (FAILED(reference->Result()))
        std::abort();
    IDirect3DDevice9* device = reference->Device();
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
    // m4x4 reads the four registers c0 to c3, so four are set. The identity passes the positions
    // through as clip coordinates, and the quad from -1 to 1 covers the whole 64 x 64 target.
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
    // A Direct3D device holds references to what is bound to it, so the shaders and the texture
    // are unbound first; the releases then happen while the device still exists.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    texture->Release();
    vertex->Release();
    pixel->Release();
    reference.reset();
    Platform::ResetReferenceDeviceConfig();
}
BENCHMARK(CachedShaderProgramDraw);

} // namespace
