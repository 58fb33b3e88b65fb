// DirectDraw for an overlay: the library, the DirectDraw object in normal
// co-operation with the desktop, and the primary surface with its pixel format.
#pragma once

#include "DirectDrawHelpers.h"

// Loads "DDRAW.DLL" (never unloaded), makes the DirectDraw object and the primary
// surface and reads its format; logs each failure and returns its error.
HRESULT OpenDirectDraw(IDirectDraw7*& pDirectDraw, IDirectDrawSurface7*& pPrimary, PixelFormatInfo& format);

class COverlay {
public:
    // OpenDirectDraw on this object's members, without a line of success.
    HRESULT InitDirectDraw();
    // Releases and clears the primary and the DirectDraw object.
    void ReleaseDirectDraw();

    IDirectDraw7* m_pDirectDraw = nullptr;
    IDirectDrawSurface7* m_pPrimary = nullptr;
    PixelFormatInfo m_PixelFormat;
};
