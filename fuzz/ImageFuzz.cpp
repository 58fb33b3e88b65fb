// libFuzzer target: the image entry points of D3DX on the reference device. Every
// input goes through D3DXCreateTextureFromFileInMemoryEx (file kind recognised by
// content, size fitted, converted, mips generated), the cube loader and
// D3DXLoadSurfaceFromFileInMemory.
#include "FuzzDevice.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Files/ResourceTable.h"

#include <utility>

const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0};

// One device for the whole run, with a small maximum texture size so that large
// pictures are turned away after decoding instead of being scaled at length.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform::ReferenceDeviceConfig config = Platform::ReferenceDeviceConfig::Default();
    config.adapters[0].caps.MaxTextureWidth = config.adapters[0].caps.MaxTextureHeight = 256;
    FuzzSupport::CreateReferenceDevice(std::move(config));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice9* device = FuzzSupport::device;
    const auto bytes = static_cast<UINT>(size);
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
            device, data, bytes, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
            D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture)))
        texture->Release();

    IDirect3DCubeTexture9* cube = nullptr;
    if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemory(device, data, bytes, &cube)))
        cube->Release();

    IDirect3DSurface9* surface = nullptr;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(16, 16, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &surface,
                                                      nullptr))) {
        D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data, bytes, nullptr, D3DX_FILTER_BOX, 0,
                                        nullptr);
        surface->Release();
    }
    return 0;
}
