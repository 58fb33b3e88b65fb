// Operations of the reference device on real pixel memory: Clear, ColorFill,
// StretchRect, UpdateSurface, UpdateTexture and GetRenderTargetData.
#include "Platform/D3D9/D3D9Device.h"

#include "Platform/D3D9/D3D9PixelConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

// Takes the larger of the left and top edges and the smaller of the right and bottom edges.
// Rectangles that don't meet give an inverted result: {0,0,4,4} with {8,0,12,4} yields {8,0,4,4}.
// Use the result with IsEmpty, or in loops that stop when start is not below end.
RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// An inverted rectangle counts as empty too, so the result of Intersect can be passed in directly.
bool IsEmpty(const RECT& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

// Right and bottom are exclusive, the convention the loops and intersections here rely on.
RECT WholeRect(const PixelMemory& pixels)
{
    return {0, 0, static_cast<LONG>(pixels.width), static_cast<LONG>(pixels.height)};
}

// Fills a rectangle of a surface with one encoded pixel, or one encoded block of a
// compressed format (the rectangle then on block edges).
void FillPixels(PixelMemory& pixels, const RECT& area, const BYTE* pixel, UINT pixelBytes)
{
    // Clear may pass an area that is larger than this surface or inverted, so the clip and the
    // early return keep the writes below inside its memory.
    const RECT clipped = Intersect(area, WholeRect(pixels));
    if (IsEmpty(clipped))
        return;
    const FormatInfo info = GetFormatInfo(pixels.format);
    const auto width = static_cast<LONG>(info.blockWidth), height = static_cast<LONG>(info.blockHeight);
    // From here on the units are blocks, not pixels. Right and bottom round up so that a partly
    // used edge block is filled as well: with blocks 4 wide, a right edge of 10 gives (10 + 3) / 4
    // = 3 blocks. With 1x1 blocks the numbers pass through unchanged.
    const RECT blocks{clipped.left / width, clipped.top / height, (clipped.right + width - 1) / width,
                      (clipped.bottom + height - 1) / height};
    for (LONG y = blocks.top; y < blocks.bottom; ++y) {
        // Row takes a row of blocks, and pixelBytes is the size of one block, so both factors must
        // use the block coordinates computed above.
        BYTE* row = pixels.Row(static_cast<UINT>(y)) + static_cast<size_t>(blocks.left) * pixelBytes;
        for (LONG x = blocks.left; x < blocks.right; ++x, row += pixelBytes)
            std::memcpy(row, pixel, pixelBytes);
    }
}

// A plain surface: neither a render target, a depth surface nor a texture's level.
bool IsPlainSurface(const Surface& surface)
{
    return !surface.IsRenderTarget() && !surface.IsDepthStencil() && surface.Texture() == nullptr;
}

// Copies whole blocks of a rectangle between two surfaces of one format.
void CopyBlocks(const PixelMemory& source, const RECT& sourceRect, PixelMemory& target, LONG targetX,
                LONG targetY)
{
    // Nothing is clipped or converted here. Callers must have checked that the formats are equal
    // and that the rectangle fits in both surfaces.
    const FormatInfo info = GetFormatInfo(source.format);
    const UINT firstRow = static_cast<UINT>(sourceRect.top) / info.blockHeight;
    const UINT rows = FormatRowCount(source.format, static_cast<UINT>(sourceRect.bottom)) - firstRow;
    // The division comes first so that the offset lands on the start of a block: left 8 with
    // blocks 4 wide and 16 bytes large gives 8 / 4 * 16 = 32. Multiplying first could end inside a
    // block.
    const size_t sourceByte = static_cast<size_t>(sourceRect.left) / info.blockWidth * info.blockBytes;
    // The pitch of a row ending at the right edge, less the bytes left of the rectangle, leaves
    // the bytes to copy. The row count above is derived the same way from the bottom edge.
    const size_t rowBytes = FormatRowPitch(source.format, static_cast<UINT>(sourceRect.right)) - sourceByte;
    const UINT targetRow = static_cast<UINT>(targetY) / info.blockHeight;
    const size_t targetByte = static_cast<size_t>(targetX) / info.blockWidth * info.blockBytes;
    // memcpy requires areas that don't overlap. StretchRect refuses overlapping rectangles of one
    // surface, and the other callers copy between different surfaces.
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(target.Row(targetRow + row) + targetByte, source.Row(firstRow + row) + sourceByte,
                    rowBytes);
}

// Bilinear sample at a point given in pixel units, where pixel n has its centre at n + 0.5. So x =
// 2.5 reads column 2 alone, while x = 3.0 mixes columns 2 and 3 equally.
Rgba SampleLinear(const PixelMemory& pixels, UINT pixelBytes, const RECT& rect, float x, float y)
{
    // Subtracting 0.5 makes whole numbers fall on pixel centres. The clamp keeps the sample inside
    // the source rectangle, so neighbouring pixels outside it don't bleed in: x = 0.25 becomes
    // -0.25 and then 0 when left is 0. It needs a rectangle at least one pixel wide and high,
    // since std::clamp requires ordered bounds.
    const float fx = std::clamp(x - 0.5f, static_cast<float>(rect.left), static_cast<float>(rect.right - 1));
    const float fy = std::clamp(y - 0.5f, static_cast<float>(rect.top), static_cast<float>(rect.bottom - 1));
    // Truncation equals rounding down here because the clamped value is not negative for a
    // rectangle inside the surface.
    const LONG x0 = static_cast<LONG>(fx);
    const LONG y0 = static_cast<LONG>(fy);
    // In the last column or row the second neighbour is the pixel itself, which avoids a read past
    // the rectangle.
    const LONG x1 = std::min(x0 + 1, rect.right - 1);
    const LONG y1 = std::min(y0 + 1, rect.bottom - 1);
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // Addresses memory by single pixels, so the format must have blocks of one pixel. StretchRect
    // ensures this by requiring PixelConvertible formats for scaled or converted copies.
    const auto at = [&](LONG px, LONG py) {
        return ReadPixel(pixels.format,
                         pixels.Row(static_cast<UINT>(py)) + static_cast<size_t>(px) * pixelBytes);
    };
    const Rgba a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
    // Blends the upper pair and the lower pair horizontally by tx, then the two results vertically
    // by ty. The four weights add up to 1, so a uniform area keeps its colour.
    const auto mix = [&](float p, float q, float r, float s) {
        return (p * (1 - tx) + q * tx) * (1 - ty) + (r * (1 - tx) + s * tx) * ty;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
            mix(a.a, b.a, c.a, d.a)};
}

// Scales a rectangle of one surface into a rectangle of another, converting the format.
void StretchPixels(const PixelMemory& source, const RECT& sourceRect, PixelMemory& target,
                   const RECT& targetRect, D3DTEXTUREFILTERTYPE filter)
{
    // The block size serves as the pixel size, which holds for the convertible formats StretchRect
    // lets through to here.
    const UINT sourceBytes = GetFormatInfo(source.format).blockBytes;
    const UINT targetBytes = GetFormatInfo(target.format).blockBytes;
    // Source pixels per target pixel: shrinking 8 columns to 4 gives 2, enlarging 4 to 8 gives
    // 0.5.
    const float scaleX = static_cast<float>(sourceRect.right - sourceRect.left) /
                         static_cast<float>(targetRect.right - targetRect.left);
    const float scaleY = static_cast<float>(sourceRect.bottom - sourceRect.top) /
                         static_cast<float>(targetRect.bottom - targetRect.top);
    for (LONG y = targetRect.top; y < targetRect.bottom; ++y) {
        // The 0.5 maps the centre of the target pixel rather than its edge. Shrinking 8 rows to 4
        // samples at 1.0, 3.0, 5.0 and 7.0, and linear filtering then averages rows 0 and 1, 2 and
        // 3, and so on.
        const float sy =
            static_cast<float>(sourceRect.top) + (static_cast<float>(y - targetRect.top) + 0.5f) * scaleY;
        BYTE* out = target.Row(static_cast<UINT>(y)) + static_cast<size_t>(targetRect.left) * targetBytes;
        for (LONG x = targetRect.left; x < targetRect.right; ++x, out += targetBytes) {
            const float sx = static_cast<float>(sourceRect.left) +
                             (static_cast<float>(x - targetRect.left) + 0.5f) * scaleX;
            Rgba color;
            // D3DTEXF_NONE and D3DTEXF_POINT both take the nearest-pixel branch. StretchRect has
            // already refused higher filter values.
            if (filter == D3DTEXF_LINEAR) {
                color = SampleLinear(source, sourceBytes, sourceRect, sx, sy);
            } else {
                // Truncating picks the pixel that contains the sample point. The upper limit
                // guards against float rounding that lands on the exclusive right or bottom edge.
                const LONG px = std::min(static_cast<LONG>(sx), sourceRect.right - 1);
                const LONG py = std::min(static_cast<LONG>(sy), sourceRect.bottom - 1);
                color = ReadPixel(source.format,
                                  source.Row(static_cast<UINT>(py)) + static_cast<size_t>(px) * sourceBytes);
            }
            WritePixel(target.format, color, out);
        }
    }
}

// Compares extents and not positions, so equal sizes at different places still count as an
// unscaled copy.
bool SameSize(const RECT& a, const RECT& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

} // namespace

// Like ColorFill and StretchRect, it checks the arguments, offers the work to the backend and
// falls back to writing pixel memory when the backend declines. The argument checks come before
// the Operational test, so a bad call fails in either state.
HRESULT ReferenceDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                               DWORD Stencil)
{
    // The hook can end the call: a nonzero result is returned at once, while D3D_OK, being zero,
    // lets the call go on.
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::Clear, this, Count, pRects, Flags, Color, Z, Stencil))
        return hr;
    if ((Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_INVALIDCALL;
    // Without rectangles, or with a count of none, the clear covers the whole area.
    if (pRects == nullptr)
        Count = 0;
    const bool depth = (Flags & D3DCLEAR_ZBUFFER) != 0;
    const bool stencil = (Flags & D3DCLEAR_STENCIL) != 0;
    // This also protects the uses of m_depthStencil further down, which don't test it again.
    if ((depth || stencil) && !m_depthStencil)
        return D3DERR_INVALIDCALL;
    if (stencil && !GetFormatInfo(m_depthStencil->Desc().Format).stencil)
        return D3DERR_INVALIDCALL;
    // A valid call on a device that isn't operational reports success without touching pixels or
    // the clear count.
    if (!Operational())
        return D3D_OK;

    // Clearing covers the viewport (and the scissor rectangle when enabled),
    // limited to the given rectangles.
    const D3DVIEWPORT9& v = m_state.viewport;
    // Converts origin and size to exclusive edges: X 10 with Width 100 ends at 110.
    RECT area{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
              static_cast<LONG>(v.Y + v.Height)};
    // The scissor can shrink the area but not extend it beyond the viewport.
    if (m_state.renderStates[D3DRS_SCISSORTESTENABLE])
        area = Intersect(area, m_state.scissorRect);
    // The backend receives the original arguments along with the computed area. When it returns
    // true the memory path below is skipped.
    ClearCall backendCall{Count, pRects, Flags, Color, Z, Stencil, area};
    if (m_backend->Clear(*this, backendCall)) {
        ++m_stats.clears;
        return D3D_OK;
    }
    // The rectangle may be inverted after intersection. FillPixels then returns early and the
    // depth loops run zero times.
    const auto clearArea = [&](const RECT& rect) {
        if ((Flags & D3DCLEAR_TARGET) != 0) {
            // Empty slots and formats that can't be encoded per pixel are skipped without failing
            // the call, so the remaining targets are still cleared.
            for (auto& target : m_renderTargets) {
                if (!target || !PixelConvertible(target->Desc().Format))
                    continue;
                // Sixteen bytes hold the widest Direct3D 9 colour pixel, four 32-bit floats. The
                // colour is encoded anew for each target because their formats may differ.
                BYTE pixel[16];
                WritePixel(target->Desc().Format, ColorToRgba(Color), pixel);
                FillPixels(target->WritablePixels(), rect, pixel,
                           GetFormatInfo(target->Desc().Format).blockBytes);
            }
        }
        if (depth || stencil) {
            PixelMemory& pixels = m_depthStencil->WritablePixels();
            const UINT bytes = GetFormatInfo(pixels.format).blockBytes;
            // The depth surface may differ in size from the colour targets, so it is clipped to
            // its own bounds.
            const RECT clipped = Intersect(rect, WholeRect(pixels));
            // Depth and stencil can share one pixel, so both flags go along with the values to
            // tell which of the two was requested.
            for (LONG y = clipped.top; y < clipped.bottom; ++y)
                for (LONG x = clipped.left; x < clipped.right; ++x)
                    WriteDepthStencil(pixels.format,
                                      pixels.Row(static_cast<UINT>(y)) + static_cast<size_t>(x) * bytes,
                                      depth, Z, stencil, Stencil);
        }
    };
    if (Count == 0) {
        clearArea(area);
    } else {
        // Each rectangle is cut to the viewport and scissor area first. Overlapping rectangles
        // just write the same values twice.
        for (DWORD i = 0; i < Count; ++i)
            clearArea(Intersect(area, RECT{pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2}));
    }
    // Counts once per call, whatever the number of rectangles, as the backend path does.
    ++m_stats.clears;
    return D3D_OK;
}

HRESULT ReferenceDevice::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::ColorFill, this, pSurface, pRect, color))
        return hr;
    // The cast gives null for a null pointer as well as for a surface of another class, so the one
    // null test below covers both.
    auto* surface = dynamic_cast<Surface*>(pSurface);
    RECT rect;
    // Fills reach plain surfaces and render targets (a texture's level only when it
    // is one), of a colour format or a compressed one.
    if (surface == nullptr || surface->OwningDevice() != this || surface->Desc().Pool != D3DPOOL_DEFAULT ||
        surface->IsDepthStencil() || (surface->Texture() != nullptr && !surface->IsRenderTarget()) ||
        !ResolveSurfaceRect(surface->Desc(), pRect, rect))
        return D3DERR_INVALIDCALL;
    const D3DFORMAT format = surface->Desc().Format;
    // Holds either one pixel or one compressed block, which takes at most 16 bytes in the DXT
    // formats.
    BYTE pixel[16];
    // Encoding comes before the Operational test because it also decides whether the format can be
    // filled at all. A format that neither branch can encode fails the call.
    if (PixelConvertible(format))
        WritePixel(format, ColorToRgba(color), pixel);
    else if (!EncodeSolidBlock(format, ColorToRgba(color), pixel))
        return D3DERR_INVALIDCALL;
    if (!Operational())
        return D3D_OK;
    if (m_backend->ColorFill(*surface, rect, color))
        return D3D_OK;
    // Passing the block size makes FillPixels step correctly for both kinds of data in the buffer.
    FillPixels(surface->WritablePixels(), rect, pixel, GetFormatInfo(format).blockBytes);
    return D3D_OK;
}

HRESULT ReferenceDevice::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                     IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                     D3DTEXTUREFILTERTYPE Filter)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::StretchRect, this, pSourceSurface, pSourceRect,
                                                    pDestSurface, pDestRect, Filter))
        return hr;
    auto* source = dynamic_cast<Surface*>(pSourceSurface);
    auto* target = dynamic_cast<Surface*>(pDestSurface);
    if (source == nullptr || target == nullptr || source->OwningDevice() != this ||
        target->OwningDevice() != this)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->Desc();
    const D3DSURFACE_DESC& to = target->Desc();
    // Filled in by ResolveSurfaceRect inside the condition below, and valid only once that
    // condition has let the call through.
    RECT sourceRect, targetRect;
    if (from.Pool != D3DPOOL_DEFAULT || to.Pool != D3DPOOL_DEFAULT ||
        !ResolveSurfaceRect(from, pSourceRect, sourceRect) ||
        !ResolveSurfaceRect(to, pDestRect, targetRect) || Filter > D3DTEXF_LINEAR || source->IsLocked() ||
        target->IsLocked())
        return D3DERR_INVALIDCALL;
    // The target is a render target (a surface or a texture level), a depth surface
    // copied whole from another, or a plain surface copied unscaled from another.
    const bool plainCopy = IsPlainSurface(*source) && IsPlainSurface(*target) && from.Format == to.Format &&
                           SameSize(sourceRect, targetRect);
    // Of the three permitted cases, the depth one is narrowed further below, while plainCopy
    // already includes equal formats and sizes.
    if (!target->IsRenderTarget() && !(source->IsDepthStencil() && target->IsDepthStencil()) && !plainCopy)
        return D3DERR_INVALIDCALL;
    // Within one surface the copy reads and writes the same memory, so overlap is refused.
    // Rectangles that merely touch pass: {0,0,4,4} and {4,0,8,4} intersect with left equal to
    // right, which is empty.
    if (source == target && !IsEmpty(Intersect(sourceRect, targetRect)))
        return D3DERR_INVALIDCALL;
    const bool sameFormat = from.Format == to.Format;
    if (source->IsDepthStencil() || target->IsDepthStencil()) {
        // Depth surfaces copy whole, unscaled, between equal formats.
        if (!sameFormat || pSourceRect != nullptr || pDestRect != nullptr || from.Width != to.Width ||
            from.Height != to.Height)
            return D3DERR_INVALIDCALL;
    } else if (!(sameFormat && SameSize(sourceRect, targetRect)) &&
               (!PixelConvertible(from.Format) || !PixelConvertible(to.Format))) {
        // Scaling or converting works on decoded pixels, so both formats must be convertible. A
        // copy of equal format and size moves raw blocks and is exempt.
        return D3DERR_INVALIDCALL;
    }
    if (!Operational())
        return D3D_OK;
    if (m_backend->StretchRect(*source, sourceRect, *target, targetRect, Filter))
        return D3D_OK;
    // The same test as in the validation, so StretchPixels gets convertible formats only. The
    // filter plays no part in an unscaled copy of one format.
    if (sameFormat && SameSize(sourceRect, targetRect))
        CopyBlocks(source->Pixels(), sourceRect, target->WritablePixels(), targetRect.left, targetRect.top);
    else
        StretchPixels(source->Pixels(), sourceRect, target->WritablePixels(), targetRect, Filter);
    return D3D_OK;
}

HRESULT ReferenceDevice::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                       IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::UpdateSurface, this, pSourceSurface,
                                                    pSourceRect, pDestinationSurface, pDestPoint))
        return hr;
    auto* source = dynamic_cast<Surface*>(pSourceSurface);
    auto* target = dynamic_cast<Surface*>(pDestinationSurface);
    if (source == nullptr || target == nullptr)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->Desc();
    const D3DSURFACE_DESC& to = target->Desc();
    RECT sourceRect;
    // This is an upload from system memory to the default pool. Since it moves raw blocks, the
    // formats must be equal.
    if (from.Pool != D3DPOOL_SYSTEMMEM || to.Pool != D3DPOOL_DEFAULT || from.Format != to.Format ||
        source->IsDepthStencil() || target->IsDepthStencil() ||
        !ResolveSurfaceRect(from, pSourceRect, sourceRect))
        return D3DERR_INVALIDCALL;
    const POINT point = pDestPoint != nullptr ? *pDestPoint : POINT{0, 0};
    // The target takes the size of the source rectangle: a 16x8 source placed at (8,4) gives
    // {8,4,24,12}.
    const RECT targetRect{point.x, point.y, point.x + (sourceRect.right - sourceRect.left),
                          point.y + (sourceRect.bottom - sourceRect.top)};
    // The call needs somewhere to put its result, but what matters here is whether the target
    // rectangle is accepted. CopyBlocks does no bounds check of its own.
    RECT checked;
    if (!ResolveSurfaceRect(to, &targetRect, checked))
        return D3DERR_INVALIDCALL;
    CopyBlocks(source->Pixels(), sourceRect, target->WritablePixels(), point.x, point.y);
    return D3D_OK;
}

HRESULT ReferenceDevice::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                       IDirect3DBaseTexture9* pDestinationTexture)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::UpdateTexture, this, pSourceTexture, pDestinationTexture))
        return hr;
    TextureBase* source = ToTextureBase(pSourceTexture);
    TextureBase* target = ToTextureBase(pDestinationTexture);
    if (source == nullptr || target == nullptr || source->ResourceType() != target->ResourceType() ||
        source->Pool() != D3DPOOL_SYSTEMMEM || target->Pool() != D3DPOOL_DEFAULT ||
        source->Format() != target->Format())
        return D3DERR_INVALIDCALL;
    // The source level of the target's top size starts the copy; the target may
    // have fewer levels.
    const D3DSURFACE_DESC& top = target->LevelSurface(0, 0)->Desc();
    // Skips source levels wider than the target's top. A 256-wide source and a 64-wide target give
    // first = 2, after 256 and 128. The level bound is tested before the level is read.
    UINT first = 0;
    while (first < source->LevelCount() && source->LevelSurface(0, first)->Desc().Width > top.Width)
        ++first;
    // The search went by width alone, so the height is compared here. The subtraction can't wrap,
    // because the first test has already ruled out first reaching LevelCount.
    if (first >= source->LevelCount() || source->LevelSurface(0, first)->Desc().Width != top.Width ||
        source->LevelSurface(0, first)->Desc().Height != top.Height ||
        source->LevelCount() - first < target->LevelCount())
        return D3DERR_INVALIDCALL;
    // Source and target have the same resource type, so one face index serves both, while the
    // source level is shifted by first.
    for (UINT face = 0; face < target->FaceCount(); ++face)
        for (UINT level = 0; level < target->LevelCount(); ++level) {
            const PixelMemory& from = source->LevelSurface(face, first + level)->Pixels();
            PixelMemory& to = target->LevelSurface(face, level)->WritablePixels();
            CopyBlocks(from, WholeRect(from), to, 0, 0);
        }
    return D3D_OK;
}

HRESULT ReferenceDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                             IDirect3DSurface9* pDestSurface)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::GetRenderTargetData, this, pRenderTarget, pDestSurface))
        return hr;
    auto* source = dynamic_cast<Surface*>(pRenderTarget);
    auto* target = dynamic_cast<Surface*>(pDestSurface);
    if (source == nullptr || target == nullptr || source == target)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->Desc();
    const D3DSURFACE_DESC& to = target->Desc();
    // The copy neither resolves samples, converts nor scales, so the source must be single-sampled
    // and match the target in format and size.
    if (!source->IsRenderTarget() || from.MultiSampleType != D3DMULTISAMPLE_NONE ||
        to.Pool != D3DPOOL_SYSTEMMEM || from.Format != to.Format || from.Width != to.Width ||
        from.Height != to.Height || target->IsLocked())
        return D3DERR_INVALIDCALL;
    // Unlike Clear, ColorFill and StretchRect, this reports the lost device: the caller expects
    // data in the target, and none has been written.
    if (!Operational())
        return D3DERR_DEVICELOST;
    // Row by row: a system-memory surface may lay its rows out further apart.
    const PixelMemory& drawn = source->Pixels();
    CopyBlocks(drawn, WholeRect(drawn), target->WritablePixels(), 0, 0);
    return D3D_OK;
}

} // namespace Platform
