// Surfaces and image files: D3DXLoadSurfaceFromFileInMemory and D3DXSaveSurfaceToFileA.
#include "Platform/D3DX9Tex.h"

#include "Platform/D3DX9/D3DX9ImageLoad.h"
#include "Platform/D3DX9/D3DX9TexDevice.h"
#include "Platform/Files/Paths.h"

#include <fstream>

using namespace Platform;

namespace {

// Right and bottom are exclusive, so on a 64-pixel width right may be 64 but not 65. Empty and
// inverted rectangles fail. The sign and order tests come first: they prove right and bottom
// positive before the casts, where a negative value would turn into a huge one.
bool RectInside(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

RECT WholeRect(UINT width, UINT height)
{
    return {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

// The surface's pixels as RGBA floats: locked directly, or for a surface the
// application may not lock (a default-pool render target), copied first into a
// system-memory surface by the device.
HRESULT ReadSurface(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, FloatImage& pixels)
{
    // Tested before any lock or copy, since DecodeSurface could not turn the pixels into floats
    // anyway.
    if (!IsConvertibleFormat(desc.Format))
        return D3DERR_INVALIDCALL;
    // Declared outside the branch so that the copied surface survives until its pixels have been
    // decoded and it is unlocked.
    TexRef<IDirect3DSurface9> copy;
    IDirect3DSurface9* source = surface;
    D3DLOCKED_RECT locked{};
    // Any lock failure leads to the copy, not just one on a render target. If the device can't
    // make the copy either, the error of the first failing step is returned.
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        TexRef<IDirect3DDevice9> device;
        HRESULT hr = surface->GetDevice(device.Out());
        if (SUCCEEDED(hr))
            hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                     copy.Out(), nullptr);
        if (SUCCEEDED(hr))
            hr = device->GetRenderTargetData(surface, copy.Get());
        if (SUCCEEDED(hr))
            hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(hr))
            return hr;
        source = copy.Get();
    }
    pixels = FloatImage(desc.Width, desc.Height);
    DecodeSurface(desc.Format, static_cast<const BYTE*>(locked.pBits), static_cast<size_t>(locked.Pitch),
                  pixels);
    // Unlocks whichever surface was really locked, the caller's or the copy.
    source->UnlockRect();
    return S_OK;
}

// Truncates the file on opening, so its former content is lost even if writing then fails. The
// flush pushes buffered bytes out before the stream state is read; without it a late write error
// would go unseen. A file that failed to open also ends up as false here.
bool WriteFile(LPCSTR path, const std::vector<BYTE>& bytes)
{
    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

} // namespace

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* pDestSurface, const PALETTEENTRY* /*pDestPalette*/,
                                        const RECT* pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                        const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo)
{
    if (pDestSurface == nullptr || pSrcData == nullptr || SrcDataSize == 0)
        return D3DERR_INVALIDCALL;
    DecodedImage image;
    if (!DecodeImageFile(pSrcData, SrcDataSize, image))
        return D3DXERR_INVALIDDATA;
    // Filled as soon as decoding succeeds, so the caller gets it even when the rectangles or the
    // format are refused below.
    if (pSrcInfo != nullptr)
        *pSrcInfo = ImageInfoOf(image);

    D3DSURFACE_DESC desc{};
    HRESULT hr = pDestSurface->GetDesc(&desc);
    if (FAILED(hr))
        return hr;
    // A null rectangle means the whole image or the whole surface. Both pass through RectInside,
    // so a part that sticks out is refused instead of clipped.
    const RECT source = pSrcRect ? *pSrcRect : WholeRect(image.width, image.height);
    const RECT dest = pDestRect ? *pDestRect : WholeRect(desc.Width, desc.Height);
    if (!RectInside(source, image.width, image.height) || !RectInside(dest, desc.Width, desc.Height) ||
        !IsConvertibleFormat(desc.Format))
        return D3DERR_INVALIDCALL;

    const FloatImage picture =
        DecodeTopLevelArea(image, 0, ColorKey, source.left, source.top, source.right, source.bottom);
    // The picture is fitted to the size of the destination rectangle, so source and destination
    // may differ in size.
    const UINT width = dest.right - dest.left, height = dest.bottom - dest.top;
    const std::vector<BYTE> bytes = FitAndEncode(picture, width, height, desc.Format, Filter);
    D3DLOCKED_RECT locked{};
    // Locking just the destination rectangle makes pBits point at its top-left corner, so CopyRows
    // needs no offset. Pitch is still that of the whole surface, which leaves the pixels beside
    // the rectangle alone. The encoding is already done, which keeps the lock short.
    hr = pDestSurface->LockRect(&locked, pDestRect, 0);
    if (FAILED(hr))
        return hr;
    CopyRows(bytes, desc.Format, width, height, locked);
    pDestSurface->UnlockRect();
    return S_OK;
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               IDirect3DSurface9* pSrcSurface, const PALETTEENTRY* /*pSrcPalette*/,
                               const RECT* pSrcRect)
{
    // BMP and JPG are the file formats that can be written; others are refused before the surface
    // is read.
    if (pDestFile == nullptr || pSrcSurface == nullptr ||
        (DestFormat != D3DXIFF_BMP && DestFormat != D3DXIFF_JPG))
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    HRESULT hr = pSrcSurface->GetDesc(&desc);
    if (FAILED(hr))
        return hr;
    const RECT area = pSrcRect ? *pSrcRect : WholeRect(desc.Width, desc.Height);
    if (!RectInside(area, desc.Width, desc.Height))
        return D3DERR_INVALIDCALL;
    FloatImage pixels;
    // The whole surface is read and the wanted area cut out afterwards, so the rectangle plays no
    // part in the locking.
    hr = ReadSurface(pSrcSurface, desc, pixels);
    if (FAILED(hr))
        return hr;
    const FloatImage picture = CropImage(pixels, area.left, area.top, area.right, area.bottom);

    // Four bytes per pixel with no padding between rows: a 100-pixel row takes 400 bytes. A8R8G8B8
    // lies in memory as blue, green, red, alpha, the order in which both encoders receive it.
    std::vector<BYTE> bgra(static_cast<size_t>(picture.width) * picture.height * 4);
    EncodeSurface(D3DFMT_A8R8G8B8, picture, bgra.data(), picture.width * 4, false);
    // Only the BMP encoder is told whether the surface format has alpha, since JPEG stores none.
    const std::vector<BYTE> file =
        DestFormat == D3DXIFF_BMP ? EncodeBmp(bgra.data(), picture.width * 4, picture.width, picture.height,
                                              FormatHasAlpha(desc.Format))
                                  : EncodeJpeg(bgra.data(), picture.width * 4, picture.width, picture.height);
    // An empty result means the encoder failed. It is tested first, so an existing file is not
    // truncated when there is nothing to write.
    if (file.empty() || !WriteFile(pDestFile, file))
        return E_FAIL;
    return S_OK;
}
