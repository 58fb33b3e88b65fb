// The render fixture with assembled shaders: the test binds shaders from assembly
// text; they are unbound and released when the test ends.
#pragma once

#include "RenderFixture.h"

#include "Platform/D3DX9Shader.h"

#include <string>
#include <vector>

namespace RenderTest {

class AssembledShaderFixture : public RenderFixture {
public:
    void TearDown() override
    {
        // The device is null if the set-up did not get that far. Otherwise the shaders are unbound
        // first, then released, and the base class goes last because it owns the device.
        if (device != nullptr) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        for (IUnknown* shader : m_shaders)
            shader->Release();
        m_shaders.clear();
        RenderFixture::TearDown();
    }

    void UseVertexShader(const std::string& text)
    {
        const std::vector<DWORD> tokens = Assemble(text);
        IDirect3DVertexShader9* shader = nullptr;
        // On failure this returns before the push, so m_shaders never holds a null that TearDown
        // would call Release on.
        ASSERT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK) << text;
        // The list keeps the reference that creation returned, so the caller has nothing to
        // release.
        m_shaders.push_back(shader);
        device->SetVertexShader(shader);
    }

    void UsePixelShader(const std::string& text)
    {
        const std::vector<DWORD> tokens = Assemble(text);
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
        // Counted in floats: four for the position and size for the coordinate. A size of 2 gives
        // 6 floats, or 24 bytes per vertex, and 36 floats for the six vertices.
        const UINT stride = 4 + size;
        std::vector<float> vertices;
        const float corners[6][2] = {{left, top}, {right, top},    {right, bottom},
                                     {left, top}, {right, bottom}, {left, bottom}};
        for (const auto& corner : corners) {
            vertices.insert(vertices.end(), {corner[0], corner[1], 0.5f, 1.0f});
            vertices.insert(vertices.end(), coord, coord + size);
        }
        // Indexed by size, so size must be 1 to 4; entry 0 only fills the place. The bits must
        // agree with the stride, or the device would read the vertices at wrong offsets.
        const DWORD sizeBits[] = {0, D3DFVF_TEXCOORDSIZE1(0), D3DFVF_TEXCOORDSIZE2(0),
                                  D3DFVF_TEXCOORDSIZE3(0), D3DFVF_TEXCOORDSIZE4(0)};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | sizeBits[size]);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), stride * sizeof(float)),
                  D3D_OK);
    }

private:
    std::vector<DWORD> Assemble(const std::string& text)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                              0, &code, &errors);
        // The assembler's messages count as a failure even if it also produced code.
        if (errors != nullptr) {
            ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        if (FAILED(hr) || code == nullptr)
            return {0xFFFF0000}; // an empty stream the device refuses
        const auto* begin = static_cast<const DWORD*>(code->GetBufferPointer());
        // The buffer size is in bytes, hence the division by 4. The tokens are copied because
        // Release may free the buffer.
        std::vector<DWORD> tokens(begin, begin + code->GetBufferSize() / 4);
        code->Release();
        return tokens;
    }

    // Vertex and pixel shaders share one list, as releasing them needs no more than IUnknown.
    std::vector<IUnknown*> m_shaders;
};

} // namespace RenderTest
