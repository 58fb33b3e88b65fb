// Comparing a created vertex shader with the assembly of a shader file: the nature
// renderers' tests check which file each shader slot was made from.
#pragma once

#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Shader.h"

#include <vector>

namespace NatureTest {

// The tokens the assembler makes of a shader file of the suite's resources.
inline std::vector<DWORD> AssembledTokens(const char* fileName)
{
    std::vector<char> text;
    if (!Storage::ReadWholeFile(*Storage::GetMainStorage(), fileName, text))
        return {};
    ID3DXBuffer* code = nullptr;
    if (FAILED(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code,
                                  nullptr)))
        return {};
    const auto* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    std::vector<DWORD> result(tokens, tokens + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
    return result;
}

// The tokens a created shader was made from.
inline std::vector<DWORD> ShaderTokens(IDirect3DVertexShader9* shader)
{
    UINT size = 0;
    if (shader == nullptr || FAILED(shader->GetFunction(nullptr, &size)))
        return {};
    std::vector<DWORD> tokens(size / sizeof(DWORD));
    shader->GetFunction(tokens.data(), &size);
    return tokens;
}

} // namespace NatureTest
