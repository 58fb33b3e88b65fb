// libFuzzer target: the image entry points of D3DX on the reference device. Every
// input goes through D3DXCreateTextureFromFileInMemoryEx (file kind recognised by
// content, size fitted, converted, mips generated), the cube loader and
// D3DXLoadSurfaceFromFileInMemory.
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Files/ResourceTable.h"

const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0};

namespace {

// One device for the whole run, with a small maximum texture size so that large
// pictures are turned away after decoding instead of being scaled at length.
IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = [] {
        Platform::ReferenceDeviceConfig config = Platform::ReferenceDeviceConfig::Default();
        config.adapters[0].caps.MaxTextureWidth = config.adapters[0].caps.MaxTextureHeight = 256;
        Platform::SetReferenceDeviceConfig(config);
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        IDirect3DDevice9* created = nullptr;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &created);
        return created;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice9* device = Device();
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
