// The surfaces of the primary display driver.
#pragma once

#include "Platform/DirectDraw/DirectDraw.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::DirectDraw {

class Surface final : public RefCounted<IDirectDrawSurface7> {
public:
    enum class Kind { Primary, Overlay, Memory };

    // A checked description: size, pixel format and caps filled in.
    Surface(Kind kind, const DDSURFACEDESC2& desc);
    ~Surface() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Blt(LPRECT lpDestRect, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwFlags,
                LPDDBLTFX lpDDBltFx) override;
    HRESULT Flip(LPDIRECTDRAWSURFACE7 lpDDSurfaceTargetOverride, DWORD dwFlags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS2 lpDDSCaps, LPDIRECTDRAWSURFACE7* lplpDDAttachedSurface) override;
    HRESULT GetPixelFormat(LPDDPIXELFORMAT lpDDPixelFormat) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 lpDDSurfaceDesc) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;
    HRESULT Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 lpDDSurfaceDesc, DWORD dwFlags, HANDLE hEvent) override;
    HRESULT Unlock(LPRECT lpRect) override;
    HRESULT UpdateOverlay(LPRECT lpSrcRect, LPDIRECTDRAWSURFACE7 lpDDDestSurface, LPRECT lpDestRect,
                          DWORD dwFlags, LPDDOVERLAYFX lpDDOverlayFx) override;

    // Adds the chain's back buffer (its life is the front's).
    void AttachBackBuffer(std::unique_ptr<Surface> back);
    void Lose() { m_lost = true; }
    Kind SurfaceKind() const { return m_kind; }
    const DDSURFACEDESC2& Desc() const { return m_desc; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    UINT Pitch() const { return m_pitch; }
    DDCOLORCONTROL& ColorControls() { return m_colorControls; }

    // Bytes a row holds for the format and width; 0 for a format the layer cannot hold.
    static UINT PitchFor(const DDPIXELFORMAT& format, DWORD width);

private:
    HRESULT FillColour(const RECT& area, DWORD colour);

    Kind m_kind;
    DDSURFACEDESC2 m_desc;
    UINT m_pitch = 0;
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<Surface> m_back;
    Surface* m_front = nullptr; // set on a back buffer
    ULONG m_chainReferences = 0;
    std::vector<uint8_t> m_primaryCopy;
    DDCOLORCONTROL m_colorControls{};
    bool m_lost = false;
    bool m_locked = false;
};

// The overlay the desktop shows: its front surface and key, or none.
void ShowOverlay(Surface* overlay, DWORD key, const RECT& source);
void HideOverlay(const Surface* overlay);
void OverlayChanged(const Surface* overlay);

} // namespace Platform::DirectDraw
