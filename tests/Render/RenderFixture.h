// Shared set-up of the render tests: a 64x64 device on the gl backend with a
// D24S8 depth surface, and small helpers to draw with user-pointer vertices.
#pragma once

#include "GLDeviceFixture.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3DX9Math.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace RenderTest {

inline constexpr UINT kSize = 64;

struct ScreenVertex { // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
inline constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex { // D3DFVF_XYZ | D3DFVF_NORMAL
    float x, y, z, nx, ny, nz;
};
inline constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

struct ColorVertex { // D3DFVF_XYZ | D3DFVF_DIFFUSE
    float x, y, z;
    D3DCOLOR color;
};
inline constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class RenderFixture : public GLDeviceFixture {
public:
    RenderFixture() : GLDeviceFixture(kSize, kSize) {}

    template <typename Vertex>
    void Draw(D3DPRIMITIVETYPE type, DWORD fvf, const std::vector<Vertex>& vertices, UINT primitives)
    {
        device->SetFVF(fvf);
        ASSERT_EQ(device->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(Vertex)), D3D_OK);
    }

    // A screen rectangle of two triangles, texture coordinates 0 to 1.
    void DrawScreenRect(float left, float top, float right, float bottom, D3DCOLOR color = 0xFFFFFFFF,
                        D3DCOLOR rightColor = 0)
    {
        const D3DCOLOR second = rightColor != 0 ? rightColor : color;
        const std::vector<ScreenVertex> quad = {
            {left, top, 0.5f, 1, color, 0, 0},      {right, top, 0.5f, 1, second, 1, 0},
            {right, bottom, 0.5f, 1, second, 1, 1}, {left, top, 0.5f, 1, color, 0, 0},
            {right, bottom, 0.5f, 1, second, 1, 1}, {left, bottom, 0.5f, 1, color, 0, 1}};
        Draw(D3DPT_TRIANGLELIST, kScreenFvf, quad, 2);
    }

    // Camera at the origin looking along +z, 90 degrees vertical field of view.
    void SetCamera()
    {
        D3DXMATRIX identity, projection;
        D3DXMatrixIdentity(&identity);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.5f, 100.0f);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    // A texture of one colour per pixel, rows from the top.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<D3DCOLOR>& pixels,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        &pixels[static_cast<size_t>(y) * width], width * 4);
        texture->UnlockRect(0);
        return texture;
    }
};

} // namespace RenderTest
