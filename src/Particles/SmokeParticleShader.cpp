// The renderer's vertex shader and declaration, assembled from "particle.vsh".
#include "Particles/SmokeParticleRenderer.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Win32/ErrorNames.h"

#include <cstddef>

namespace {

constexpr const char* kFunctionName = "CSmokeParticleRenderer::CreateVertexShader";
constexpr const char* kSourceFileName = "SmokeParticleShader.cpp";

using TVertex = CSmokeParticleRenderer::TVertex;

// Everything comes from stream 0, with offsets taken from TVertex itself so the layout follows the
// struct. Each FLOAT2 element reads two floats in a row, so offsetY must directly follow offsetX,
// and v must follow u. The shader gets the corner offset as texture coordinate 0 and the picture
// coordinate as texture coordinate 1.
constexpr D3DVERTEXELEMENT9 kVertexElements[] = {
    {0, offsetof(TVertex, position), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(TVertex, color), D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, offsetof(TVertex, offsetX), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, offsetof(TVertex, u), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

} // namespace

bool CSmokeParticleRenderer::ReadShaderText(std::vector<char>& text)
{
    // A storage set on the renderer takes precedence; the main storage serves only when none is
    // set.
    Storage::IStorage* storage = m_pShaderStorage != nullptr
                                     ? m_pShaderStorage
                                     : static_cast<Storage::IStorage*>(Storage::GetMainStorage());
    return Storage::ReadWholeFile(*storage, kShaderFileName, text);
}

bool CSmokeParticleRenderer::CreateVertexShader()
{
    std::vector<char> text;
    if (!ReadShaderText(text)) {
        LogPrintf("FAILED to load particle vertex shader file: %s\n", kShaderFileName);
        return false;
    }
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT assembled =
        D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors);
    // Both buffers are adopted before the result is tested, so every return below releases them.
    // The assembler can fail without giving any text, hence the null check on errorBuffer.
    const auto codeBuffer = ComReference<ID3DXBuffer>::Adopt(code);
    const auto errorBuffer = ComReference<ID3DXBuffer>::Adopt(errors);
    if (FAILED(assembled) || !codeBuffer) {
        const char* message =
            errorBuffer ? static_cast<const char*>(errorBuffer.Get()->GetBufferPointer()) : "";
        LogPrintf("%s (%s): %s\n", kFunctionName, kSourceFileName, message);
        return false;
    }

    IDirect3DVertexDeclaration9* declaration = nullptr;
    HRESULT hr = m_pDevice->CreateVertexDeclaration(kVertexElements, &declaration);
    if (FAILED(hr)) {
        LogPrintf("FAILED to create particle vertex declaration: %s\n", DXGetErrorStringA(hr));
        return false;
    }
    // The declaration is stored before the shader is made, so a false return from the shader step
    // leaves m_Declaration holding the new object.
    m_Declaration = ComReference<IDirect3DVertexDeclaration9>::Adopt(declaration);

    IDirect3DVertexShader9* shader = nullptr;
    // The assembled code is a stream of DWORD tokens; codeBuffer owns it until this method
    // returns, which covers the call.
    hr = m_pDevice->CreateVertexShader(static_cast<const DWORD*>(codeBuffer.Get()->GetBufferPointer()),
                                       &shader);
    if (FAILED(hr)) {
        LogPrintf("Can't create vertex shader: %s\n", DXGetErrorStringA(hr));
        return false;
    }
    m_VertexShader = ComReference<IDirect3DVertexShader9>::Adopt(shader);
    return true;
}
