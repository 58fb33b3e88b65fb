// Render target 0, the depth surface and the viewport of a device, read before a pass
// draws elsewhere and put back after it. The surfaces are held by references of their
// own, so what is put back is still alive whatever the device did in between, and they
// are let go when the record is restored, forgotten, saved again or destroyed.
#pragma once

#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"

class CSavedRenderTarget {
public:
    // Each reads one part; callers read them in the order their device calls must keep.
    HRESULT SaveViewport(IDirect3DDevice9* device);
    HRESULT SaveTarget(IDirect3DDevice9* device);
    HRESULT SaveDepth(IDirect3DDevice9* device);

    // Target 0, then the depth surface; stops at the first failure. Lets the surfaces go.
    HRESULT RestoreSurfaces();
    // The viewport, when one was saved.
    HRESULT RestoreViewport();
    // Both, the surfaces first; the viewport's result is not the caller's concern.
    HRESULT Restore();
    // Lets the saved surfaces go without putting anything back.
    void Forget();

    IDirect3DSurface9* GetTarget() const { return m_Target.Get(); }
    IDirect3DSurface9* GetDepth() const { return m_Depth.Get(); }
    const D3DVIEWPORT9& GetViewport() const { return m_Viewport; }

private:
    IDirect3DDevice9* m_pDevice = nullptr;
    ComReference<IDirect3DSurface9> m_Target;
    ComReference<IDirect3DSurface9> m_Depth;
    D3DVIEWPORT9 m_Viewport{};
    bool m_bViewportSaved = false;
};
