// A reference device drawing on the gl backend, for benchmarks of what reaches GL.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"

#include <cstdlib>

namespace BenchSupport {

// A device on the gl backend; aborts the benchmark when there is no GL.
class GLBenchDevice {
public:
    GLBenchDevice(UINT width, UINT height)
    {
        Platform::ResetReferenceDeviceConfig();
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
        m_direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (FAILED(m_direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                            &params, &m_device)))
            std::abort();
        m_device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &m_readBack,
                                              nullptr);
    }
    ~GLBenchDevice()
    {
        m_readBack->Release();
        m_device->Release();
        m_direct3D->Release();
        Platform::ResetReferenceDeviceConfig();
    }
    GLBenchDevice(const GLBenchDevice&) = delete;
    GLBenchDevice& operator=(const GLBenchDevice&) = delete;

    IDirect3DDevice9* Device() const { return m_device; }
    // Waits for the drawing to finish by reading the back buffer.
    void Finish()
    {
        IDirect3DSurface9* back = nullptr;
        m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        m_device->GetRenderTargetData(back, m_readBack);
        back->Release();
    }

private:
    IDirect3D9* m_direct3D = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DSurface9* m_readBack = nullptr;
};

} // namespace BenchSupport
