// The live desktop renderer: the frame in a DirectDraw YUV overlay that shows
// wherever the desktop has the key colour, under the desktop icons.
#pragma once

#include "DesktopRenderer.h"
#include "DirectDrawHelpers.h"

class OverlayRenderer : public DesktopRenderer {
public:
    HRESULT Present(const void* bits) override;
    // Shows the overlay with this destination key; nothing shows before.
    HRESULT SetKeyColor(DWORD color) override;

    HRESULT Initialize(int width, int height);
    HRESULT CreateOverlay();
    HRESULT PresentRgbFrame(const void* bits);
    HRESULT PresentShaderFrame(const void* bits);
    // The float conversion straight into the shown surface, rows bottom to top.
    HRESULT PresentRgbFrameFloat(const void* bits);
    // Releases DirectDraw, the primary and the overlay chain; the destructor does not.
    HRESULT ReleaseDirectDraw();

    int m_nWidth = 0;
    int m_nHeight = 0;
    OverlayCaps m_Caps;
    PixelFormatInfo m_PixelFormat;
    IDirectDraw7* m_pDirectDraw = nullptr;
    IDirectDrawSurface7* m_pPrimary = nullptr;
    IDirectDrawSurface7* m_pOverlay = nullptr;
    IDirectDrawSurface7* m_pBack = nullptr; // the chain's, never released on its own
    DWORD m_dwKeyColor = 0;
    bool m_bKeyColorSet = false;

private:
    // Restores lost surfaces and shows the overlay again; E_FAIL when one stays lost.
    HRESULT RestoreSurfaces();
    // Locks the back buffer; null (and nothing locked) on failure.
    BYTE* LockBack(LONG& pitch);
    // Packs the frame into the back buffer with `convert` (two pixels to one macropixel)
    // and flips; defined where the conversions live.
    template <typename Convert> HRESULT PresentPacked(const void* bits, Convert convert);
    bool PacksUyvy() const { return m_PixelFormat.ddpf.dwFourCC == kFourCCUYVY; }
};
