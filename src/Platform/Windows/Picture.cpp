/*
 * Loads a picture from a stream and paints it scaled onto a window surface. OleLoadPicture gathers
 * the bytes with ReadStream, decodes them and hands an opaque 32-bit copy of the pixels to a
 * Picture. Render then walks the visible destination pixels and asks SourceRow and SourceColumn
 * which picture pixel lies under each. PixelsToHimetric serves both the reported size and that
 * mapping, so a caller who passes the reported size back covers the picture exactly.
 */
#include "Platform/Windows/Picture.h"

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Windows/WindowSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Platform {

namespace {

constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;
constexpr ULONG kReadChunk = 64 * 1024;
constexpr uint32_t kOpaque = 0xFF000000u;

// Wide enough for every product of the mapping below, whatever the caller passes.
using Wide = __int128;

// C++ division cuts towards zero, so a negative inexact quotient is moved down by one: -1 / 4
// gives 0, then -1. The denominator must not be zero.
Wide FloorDivide(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;
    return quotient;
}

class Picture final : public RefCounted<IPicture> {
public:
    Picture(UINT width, UINT height, std::vector<uint32_t> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels))
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_IPicture, ppvObject);
    }

    HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) override
    {
        if (pWidth == nullptr)
            return E_POINTER;
        *pWidth = PixelsToHimetric(m_width);
        return S_OK;
    }

    HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) override
    {
        if (pHeight == nullptr)
            return E_POINTER;
        *pHeight = PixelsToHimetric(m_height);
        return S_OK;
    }

    HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                   OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override
    {
        WindowSurface* surface = Gdi::SurfaceOfDC(hDC);
        // The destination size must be positive; a mirrored drawing is asked for with a negative
        // source size instead, so only zero is refused there.
        if (surface == nullptr || cx <= 0 || cy <= 0 || cxSrc == 0 || cySrc == 0)
            return E_INVALIDARG;
        const LONG firstX = std::max<LONG>(0, x);
        // The sum is made in Wide because x + cx can overflow a LONG; the surface size then brings
        // it back into range. A picture wholly outside leaves the end at or before the start, and
        // the loops do not run.
        const LONG endX = static_cast<LONG>(std::min<Wide>(Wide(x) + cx, surface->width));
        const LONG firstY = std::max<LONG>(0, y);
        const LONG endY = static_cast<LONG>(std::min<Wide>(Wide(y) + cy, surface->height));
        for (LONG targetY = firstY; targetY < endY; ++targetY) {
            // The offset counts from the unclipped y, so cutting at the edge does not shift the
            // picture: with y = -10 the first visible line is offset 10.
            const UINT row = SourceRow(targetY - y, cy, ySrc, cySrc);
            uint32_t* target = surface->pixels.data() + static_cast<size_t>(targetY) * surface->width;
            const uint32_t* source = m_pixels.data() + static_cast<size_t>(row) * m_width;
            for (LONG targetX = firstX; targetX < endX; ++targetX)
                target[targetX] = source[SourceColumn(targetX - x, cx, xSrc, cxSrc)];
        }
        return S_OK;
    }

private:
    // The source sample under the centre of a destination pixel: HIMETRIC
    // h = src + (d + 1/2) * srcSize / size, kept exact as 2 * size * h.
    UINT SourceColumn(LONG d, LONG size, LONG src, LONG srcSize) const
    {
        // A picture 96 pixels wide (2540 HIMETRIC) drawn whole at size 48: d = 0 gives doubled =
        // 2540 and column 2540 * 96 / (96 * 2540) = 1; d = 47 gives column 95.
        const Wide doubled = Wide(2) * src * size + Wide(2 * Wide(d) + 1) * srcSize;
        const Wide column = FloorDivide(doubled * m_width, Wide(2) * size * PixelsToHimetric(m_width));
        // Source points beyond the picture repeat its edge column.
        return static_cast<UINT>(std::clamp<Wide>(column, 0, m_width - 1));
    }

    // Rows count down from the top while HIMETRIC y counts up from the bottom.
    UINT SourceRow(LONG d, LONG size, LONG src, LONG srcSize) const
    {
        const Wide extent = PixelsToHimetric(m_height);
        // For an upright picture of 96 rows at size 96, src is 2540 and srcSize -2540: d = 0 gives
        // doubled = 191 * 2540, which leaves 0.5 and so row 0. With src 0 and srcSize 2540 the
        // same d gives row 95, upside down.
        const Wide doubled = Wide(2) * src * size + Wide(2 * Wide(d) + 1) * srcSize;
        const Wide row = FloorDivide((Wide(2) * size * extent - doubled) * m_height, Wide(2) * size * extent);
        return static_cast<UINT>(std::clamp<Wide>(row, 0, m_height - 1));
    }

    UINT m_width;
    UINT m_height;
    std::vector<uint32_t> m_pixels; // X8R8G8B8, top row first
};

bool ReadStream(IStream& stream, LONG size, std::vector<BYTE>& bytes)
{
    if (size < 0)
        return false;
    // A stated size must be met in full; a shorter stream is a failure.
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        ULONG read = 0;
        return stream.Read(bytes.data(), static_cast<ULONG>(size), &read) == S_OK && read == bytes.size();
    }
    // The buffer grows by a chunk and is trimmed to what arrived; a short read marks the end.
    // 100000 bytes take reads of 65536 and 34464, while a stream of exactly one chunk needs a
    // second, empty read.
    for (;;) {
        const size_t at = bytes.size();
        bytes.resize(at + kReadChunk);
        ULONG read = 0;
        const HRESULT result = stream.Read(bytes.data() + at, kReadChunk, &read);
        bytes.resize(at + read);
        if (result != S_OK || read < kReadChunk)
            return result == S_OK || result == S_FALSE;
    }
}

} // namespace

LONG PixelsToHimetric(UINT pixels)
{
    return static_cast<LONG>(
        std::lround(static_cast<double>(pixels) * kHimetricPerInch / static_cast<double>(kPixelsPerInch)));
}

} // namespace Platform

using namespace Platform;

HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL, REFIID riid, LPVOID* lplpvObj)
{
    if (lplpvObj == nullptr)
        return E_POINTER;
    *lplpvObj = nullptr;
    if (lpstream == nullptr)
        return E_INVALIDARG;
    // Checked before reading, so a refused interface leaves the stream's position alone.
    if (riid != IID_IPicture && riid != IID_IUnknown)
        return E_NOINTERFACE;
    std::vector<BYTE> bytes;
    DecodedImage image;
    if (!ReadStream(*lpstream, lSize, bytes) || !DecodeImageFile(bytes.data(), bytes.size(), image) ||
        (image.kind != ImageFileKind::Jpg && image.kind != ImageFileKind::Bmp) || image.surfaces.empty())
        return CTL_E_INVALIDPICTURE;
    const ImageSurface& surface = image.Surface(0, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    // The smaller of the two sizes bounds the copy; pixels the decoder did not supply stay zero
    // and come out black.
    std::memcpy(pixels.data(), surface.bytes.data(), std::min(surface.bytes.size(), pixels.size() * 4));
    for (uint32_t& pixel : pixels)
        pixel |= kOpaque;
    auto* picture = new (std::nothrow) Picture(image.width, image.height, std::move(pixels));
    if (picture == nullptr)
        return E_OUTOFMEMORY;
    *lplpvObj = static_cast<IPicture*>(picture);
    return S_OK;
}
