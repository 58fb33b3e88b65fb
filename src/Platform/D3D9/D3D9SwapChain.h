// Swap chains of the reference device: back buffers and the last presented frame.
//
// The front buffer is a surface of its own: Present copies back buffer 0 into it
// where the pixels are (in the backend when it drew them), so a frame reaches CPU
// memory only when something reads the front buffer.
#pragma once

#include "Platform/D3D9/D3D9Surface.h"

#include <memory>
#include <vector>

namespace Platform {

class SwapChain final : public DeviceChild<IDirect3DSwapChain9> {
public:
    // `implicit`: one of the device's own chains, made at creation and Reset.
    SwapChain(ReferenceDevice* device, const D3DPRESENT_PARAMETERS& params, UINT adapter, bool implicit);

    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion, DWORD dwFlags) override;
    HRESULT GetFrontBufferData(IDirect3DSurface9* pDestSurface) override;
    HRESULT GetBackBuffer(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceInterface(ppDevice); }
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters) override;

    const D3DPRESENT_PARAMETERS& Params() const { return m_params; }
    UINT Adapter() const { return m_adapter; }
    Surface* BackBuffer(UINT index) const
    {
        return index < m_backBuffers.size() ? m_backBuffers[index].get() : nullptr;
    }
    // Copies back buffer 0 into the front buffer.
    void Flip();
    // The frame presented last, in the back buffer's format; empty before the first.
    // Reads it back from the backend when the backend holds a newer copy.
    const PixelMemory& FrontBuffer() const;
    // The surface holding the last presented frame, for a backend that shows it
    // without reading it back.
    Surface& FrontSurface() const { return *m_front; }
    uint64_t PresentCount() const { return m_presentCount; }

private:
    D3DPRESENT_PARAMETERS m_params;
    UINT m_adapter;
    std::vector<std::unique_ptr<Surface>> m_backBuffers;
    std::unique_ptr<Surface> m_front;
    uint64_t m_presentCount = 0;
};

} // namespace Platform
