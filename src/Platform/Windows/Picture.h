// OLE pictures: OleLoadPicture decodes a JPEG or BMP file from a stream through
// the layer's image codecs into an IPicture, which paints into a device context
// of BeginPaint (WindowSurface.h).
//
// Sizes are HIMETRIC (0.01 mm) at the screen's 96 pixels an inch: pixels x 2540 / 96,
// rounded. As on Windows, HIMETRIC y runs up: a picture drawn upright takes the
// source from y = its height with a negative source height.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"
#include "Platform/Win32/HGlobalStream.h"

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

inline constexpr IID IID_IPicture{
    0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

// The stream holds no picture the layer can read.
inline constexpr HRESULT CTL_E_INVALIDPICTURE = static_cast<HRESULT>(0x800A01E1u);

struct IPicture : IUnknown {
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) = 0;
    // Maps the source rectangle onto (x, y, cx, cy) of the context by nearest
    // sample (GDI's default stretch); what falls outside the context is cut.
    // E_INVALIDARG for a context that is not a BeginPaint one.
    virtual HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                           OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                           LPCRECT pRcWBounds) = 0;
};
using LPPICTURE = IPicture*;

// Reads lSize bytes of the stream (to its end when 0) and decodes them. Bytes that
// do not decode fail with CTL_E_INVALIDPICTURE and leave *lplpvObj null.
HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);

namespace Platform {

// The HIMETRIC length of a pixel count.
LONG PixelsToHimetric(UINT pixels);

} // namespace Platform
