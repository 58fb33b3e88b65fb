// Shared set-up of the render tests of the nature renderers' helpers: a 160 x 120
// device on the gl backend with the device manager on it, and textures made for a test.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3DX9Math.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace NatureRenderTest {

inline constexpr UINT kWidth = 160;
inline constexpr UINT kHeight = 120;

class NatureFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!TestSupport::GLAvailable()) {
            if (TestSupport::GLRequired())
                FAIL() << "GLIMM_REQUIRE_GL=1 and no OpenGL 4.5 context can be made";
            GTEST_SKIP() << "no OpenGL 4.5 context: the gl backend cannot run here";
        }
        Platform::ResetReferenceDeviceConfig();
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
        ConfigureDevice(Platform::GetReferenceDeviceConfig());
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        CDeviceManager::GetInstance()->SetDevice(device);
        device->BeginScene();
    }

    void TearDown() override
    {
        for (IDirect3DTexture9* texture : owned)
            texture->Release();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        CDeviceManager::DestroyInstance();
        if (device != nullptr)
            device->Release();
        if (direct3D != nullptr)
            direct3D->Release();
        Platform::ResetReferenceDeviceConfig();
    }

    // Lets a test change the configuration before the device is created.
    virtual void ConfigureDevice(Platform::ReferenceDeviceConfig&) {}

    // The back buffer after the scene ends.
    TestSupport::Image Frame()
    {
        device->EndScene();
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        TestSupport::Image image = TestSupport::ReadSurface(device, back);
        back->Release();
        return image;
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

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::vector<IDirect3DTexture9*> owned;
};

// Largest channel difference of the two images' pixels.
inline int LargestDifference(const TestSupport::Image& a, const TestSupport::Image& b, UINT x, UINT y)
{
    return TestSupport::ColorDistance(a.At(x, y), b.At(x, y));
}

} // namespace NatureRenderTest
