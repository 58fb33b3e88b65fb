// A reference device drawing on the gl backend, for benchmarks of what reaches GL.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <cstdlib>
#include <optional>

namespace BenchSupport {

// A device on the gl backend; aborts the benchmark when there is no GL.
class GLBenchDevice {
public:
    GLBenchDevice(UINT width, UINT height)
    {
        Platform::ResetReferenceDeviceConfig();
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
        m_reference.emplace(
            Platform::WindowedDeviceDesc{.width = width, .height = height, .depthFormat = D3DFMT_D24S8});
        if (FAILED(m_reference->Result()))
            std::abort();
        m_device = m_reference->Device();
        m_device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &m_readBack,
                                              nullptr);
    }
    ~GLBenchDevice()
    {
        m_readBack->Release();
        m_reference.reset();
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
    std::optional<Platform::WindowedDevice> m_reference;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DSurface9* m_readBack = nullptr;
};

} // namespace BenchSupport
