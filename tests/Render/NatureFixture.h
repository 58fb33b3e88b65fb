// Shared set-up of the render tests of the nature renderers' helpers: a 160 x 120
// device on the gl backend with the device manager on it, and textures made for a test.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "GLDeviceFixture.h"
#include "Platform/D3DX9Math.h"

#include <cstring>
#include <functional>
#include <vector>

namespace NatureRenderTest {

inline constexpr UINT kWidth = 160;
inline constexpr UINT kHeight = 120;

class NatureFixture : public RenderTest::GLDeviceFixture {
public:
    NatureFixture() : GLDeviceFixture(kWidth, kHeight) {}

    void TearDown() override
    {
        for (IDirect3DTexture9* texture : owned)
            texture->Release();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        CDeviceManager::DestroyInstance();
        GLDeviceFixture::TearDown();
    }

    TestSupport::Image ReadTexture(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        TestSupport::Image image = TestSupport::ReadSurface(device, surface);
        surface->Release();
        return image;
    }

    // A managed texture from a function of the pixel, released with the fixture.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height,
                                   const std::function<D3DCOLOR(UINT x, UINT y)>& pixel)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                         nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < height; ++y) {
            auto* row =
                reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch);
            for (UINT x = 0; x < width; ++x)
                row[x] = pixel(x, y);
        }
        texture->UnlockRect(0);
        owned.push_back(texture);
        return texture;
    }

    // A render-target texture, released with the fixture.
    IDirect3DTexture9* MakeTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                         &texture, nullptr)))
            return nullptr;
        owned.push_back(texture);
        return texture;
    }

    std::vector<IDirect3DTexture9*> owned;

protected:
    void DeviceCreated() override { CDeviceManager::GetInstance()->SetDevice(device); }
};

// Largest channel difference of the two images' pixels.
inline int LargestDifference(const TestSupport::Image& a, const TestSupport::Image& b, UINT x, UINT y)
{
    return TestSupport::ColorDistance(a.At(x, y), b.At(x, y));
}

} // namespace NatureRenderTest
