// The render fixture with shaders: the test binds shaders from assembly text ("vs_..."
// or "ps_...") or from HLSL (entry point "main"); they are unbound and released when
// the test ends.
#pragma once

#include "RenderFixture.h"

#include "Platform/D3DX9Shader.h"

#include <string>
#include <vector>

namespace RenderTest {

// Turns shader text into tokens, creates the shader, binds it and keeps the reference until the
// test ends. The text's first two letters choose between the assembler and the HLSL compiler, and
// both paths end in one helper that reports messages and copies the code out. A later call
// replaces the bound shader of its kind, but the earlier one stays in the list until TearDown.
class ShaderFixture : public RenderFixture {
public:
    void TearDown() override
    {
        // The device may be null here when set-up did not get as far as creating one.
        if (device != nullptr) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        // Shaders are released after they are unbound and before the base class tears the device
        // down.
        for (IUnknown* shader : m_shaders)
            shader->Release();
        m_shaders.clear();
        RenderFixture::TearDown();
    }

    void UseVertexShader(const std::string& text)
    {
        const std::vector<DWORD> tokens = IsAssembly(text) ? Assemble(text) : Compile(text, "vs_2_0");
        IDirect3DVertexShader9* shader = nullptr;
        // A failed assertion leaves only this helper, so the calling test goes on without the new
        // shader bound.
        ASSERT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK) << text;
        m_shaders.push_back(shader);
        device->SetVertexShader(shader);
    }

    void UsePixelShader(const std::string& text)
    {
        const std::vector<DWORD> tokens = IsAssembly(text) ? Assemble(text) : Compile(text, "ps_2_0");
        IDirect3DPixelShader9* shader = nullptr;
        ASSERT_EQ(device->CreatePixelShader(tokens.data(), &shader), D3D_OK) << text;
        m_shaders.push_back(shader);
        device->SetPixelShader(shader);
    }

    // A screen rectangle whose vertices all carry one texture coordinate set of
    // `size` components (the first `size` of `coord`).
    void DrawRectWithTexcoord(float left, float top, float right, float bottom, const float (&coord)[4],
                              UINT size)
    {
        // The stride counts floats: four for the transformed position plus the set. With size 2
        // that is 6 floats, or 24 bytes.
        const UINT stride = 4 + size;
        std::vector<float> vertices;
        const float corners[6][2] = {{left, top}, {right, top},    {right, bottom},
                                     {left, top}, {right, bottom}, {left, bottom}};
        for (const auto& corner : corners) {
            vertices.insert(vertices.end(), {corner[0], corner[1], 0.5f, 1.0f});
            vertices.insert(vertices.end(), coord, coord + size);
        }
        // Indexed by size, which must be 1 to 4. The FVF has to state the same component count as
        // the stride, or the device would misread the vertices.
        const DWORD sizeBits[] = {0, D3DFVF_TEXCOORDSIZE1(0), D3DFVF_TEXCOORDSIZE2(0),
                                  D3DFVF_TEXCOORDSIZE3(0), D3DFVF_TEXCOORDSIZE4(0)};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | sizeBits[size]);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), stride * sizeof(float)),
                  D3D_OK);
    }

private:
    static bool IsAssembly(const std::string& text)
    {
        // Both "vs_2_0" and "vs.1.1" spellings pass. HLSL text must therefore not begin with "vs"
        // or "ps".
        return text.rfind("vs", 0) == 0 || text.rfind("ps", 0) == 0;
    }

    static std::vector<DWORD> Assemble(const std::string& text)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                              0, &code, &errors);
        return Tokens(hr, code, errors);
    }

    static std::vector<DWORD> Compile(const std::string& text, const char* profile)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ID3DXConstantTable* table = nullptr;
        const HRESULT hr = D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                             "main", profile, 0, &code, &errors, &table);
        // The constant table is not used, as tests set constants by register.
        if (table != nullptr)
            table->Release();
        return Tokens(hr, code, errors);
    }

    // Copies the code into a vector, releasing the buffers it has read. Any message fails the
    // test, even when the call itself succeeded.
    static std::vector<DWORD> Tokens(HRESULT hr, ID3DXBuffer* code, ID3DXBuffer* errors)
    {
        if (errors != nullptr) {
            ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        // The one-token result keeps data() valid for the caller, whose create call then reports
        // the failure.
        if (FAILED(hr) || code == nullptr)
            return {0xFFFF0000}; // an empty stream the device refuses
        const auto* begin = static_cast<const DWORD*>(code->GetBufferPointer());
        // The buffer size is in bytes and a token takes four.
        std::vector<DWORD> tokens(begin, begin + code->GetBufferSize() / 4);
        code->Release();
        return tokens;
    }

    std::vector<IUnknown*> m_shaders;
};

} // namespace RenderTest
