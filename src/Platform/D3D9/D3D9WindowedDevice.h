// A windowed reference device as the tests, benchmarks and fuzz targets make it: an
// X8R8G8B8 back buffer, discarded on present, on the default adapter with hardware
// vertex processing. What they differ in is a WindowedDeviceDesc. Header-only, so that
// the fuzz targets reach it with the layer's include path alone.
#pragma once

#include "Platform/D3D9.h"

namespace Platform {

struct WindowedDeviceDesc {
    UINT width = 640;
    UINT height = 480;
    // The automatic depth surface's format; none with D3DFMT_UNKNOWN.
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    UINT presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // The device and focus window; none for a device that is only drawn into.
    HWND window = nullptr;
};

inline D3DPRESENT_PARAMETERS WindowedPresentParams(const WindowedDeviceDesc& desc)
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = desc.width;
    params.BackBufferHeight = desc.height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = desc.window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = desc.depthFormat != D3DFMT_UNKNOWN ? TRUE : FALSE;
    params.AutoDepthStencilFormat = desc.depthFormat;
    params.PresentationInterval = desc.presentationInterval;
    return params;
}

// Creates the Direct3D object from the current reference configuration and a device on
// it; releases the device before the Direct3D object. A failed creation leaves Device()
// null and says why in Result().
class WindowedDevice {
public:
    explicit WindowedDevice(const WindowedDeviceDesc& desc = {})
        : m_direct3D(Direct3DCreate9(D3D_SDK_VERSION)), m_params(WindowedPresentParams(desc))
    {
        if (m_direct3D != nullptr)
            m_result = m_direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, desc.window,
                                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_params, &m_device);
    }
    ~WindowedDevice()
    {
        if (m_device != nullptr)
            m_device->Release();
        if (m_direct3D != nullptr)
            m_direct3D->Release();
    }
    WindowedDevice(const WindowedDevice&) = delete;
    WindowedDevice& operator=(const WindowedDevice&) = delete;

    IDirect3D9* Direct3D() const { return m_direct3D; }
    IDirect3DDevice9* Device() const { return m_device; }
    // The parameters as the device took them (defaults filled in).
    const D3DPRESENT_PARAMETERS& Params() const { return m_params; }
    HRESULT Result() const { return m_result; }

private:
    IDirect3D9* m_direct3D = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_params{};
    HRESULT m_result = D3DERR_NOTAVAILABLE;
};

} // namespace Platform
