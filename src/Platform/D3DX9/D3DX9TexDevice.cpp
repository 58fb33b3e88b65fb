/*
 * Bridges the texture loaders and the Direct3D device. It turns device caps into the limits used
 * to plan a texture, decides whether a texture can be written through a lock, and copies packed
 * rows into locked memory. It also describes a decoded image in D3DX terms and rebuilds the file
 * header that bitmap resources lack. The functions share no state, but the limits object can carry
 * a format check that holds its own reference to the IDirect3D9 object.
 */
#include "Platform/D3DX9/D3DX9TexDevice.h"

#include <cstring>
#include <memory>

namespace Platform {

TextureLimits TextureLimitsOf(IDirect3DDevice9* device, DWORD usage, bool cube)
{
    TextureLimits limits;
    D3DCAPS9 caps{};
    // When the caps can't be read, the limits keep their default values.
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        limits.maxWidth = caps.MaxTextureWidth;
        limits.maxHeight = caps.MaxTextureHeight;
        const DWORD t = caps.TextureCaps;
        if (cube) {
            limits.powerOfTwo = (t & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0;
            limits.mipmaps = (t & D3DPTEXTURECAPS_MIPCUBEMAP) != 0;
        } else {
            limits.powerOfTwo = (t & D3DPTEXTURECAPS_POW2) != 0;
            limits.nonPowerOfTwoSingle = (t & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
            limits.squareOnly = (t & D3DPTEXTURECAPS_SQUAREONLY) != 0;
            limits.mipmaps = (t & D3DPTEXTURECAPS_MIPMAP) != 0;
        }
    }
    IDirect3D9* d3d = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(device->GetDirect3D(&d3d)) && SUCCEEDED(device->GetCreationParameters(&creation)) &&
        SUCCEEDED(device->GetDisplayMode(0, &mode))) {
        // The format check outlives this call and may be copied, so the reference from GetDirect3D
        // is shared among the copies and released with the last one.
        std::shared_ptr<IDirect3D9> shared(d3d, [](IDirect3D9* p) { p->Release(); });
        // Only the render-target and depth-stencil bits go into the format check; other usage bits
        // such as D3DUSAGE_DYNAMIC are dropped.
        const DWORD checkedUsage = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
        const D3DRESOURCETYPE type = cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
        limits.formatSupported = [shared, creation, mode, checkedUsage, type](D3DFORMAT format) {
            return SUCCEEDED(shared->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType,
                                                       mode.Format, checkedUsage, type, format));
        };
    } else if (d3d != nullptr) {
        // GetDirect3D worked but a later query failed, so its reference is given back here and no
        // format check is set.
        d3d->Release();
    }
    return limits;
}

bool IsLockable(D3DPOOL pool, DWORD usage)
{
    return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC) != 0;
}

void CopyRows(const std::vector<BYTE>& packed, D3DFORMAT format, UINT width, UINT height,
              const D3DLOCKED_RECT& locked)
{
    const size_t rowBytes = FormatRowBytes(format, width);
    const UINT rows = FormatStoredRows(format, height);
    auto* dest = static_cast<BYTE*>(locked.pBits);
    // Source rows are packed while destination rows are Pitch bytes apart. The copy stops before a
    // row that packed doesn't hold in full: with 400-byte rows and 1000 bytes, two rows are
    // copied.
    for (UINT row = 0; row < rows && (row + 1) * rowBytes <= packed.size(); ++row)
        std::memcpy(dest + static_cast<size_t>(row) * locked.Pitch, packed.data() + row * rowBytes, rowBytes);
}

D3DXIMAGE_INFO ImageInfoOf(const DecodedImage& image)
{
    D3DXIMAGE_INFO info{};
    info.Width = image.width;
    info.Height = image.height;
    info.Depth = 1;
    info.MipLevels = image.mipLevels;
    info.Format = image.fileFormat;
    info.ResourceType = image.isCube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info.ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(image.kind);
    return info;
}

std::vector<BYTE> BitmapFileFromResource(const BYTE* dib, DWORD size)
{
    std::vector<BYTE> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    const DWORD total = size + 14;
    DWORD pixelOffset = 14;
    // The fields read below lie within the first 40 bytes. A smaller header leaves pixelOffset at
    // 14.
    if (size >= 40) {
        const DWORD headerSize = dib[0] | (dib[1] << 8) | (dib[2] << 16) | (DWORD(dib[3]) << 24);
        const UINT bits = dib[14] | (dib[15] << 8);
        const DWORD compression = dib[16] | (dib[17] << 8) | (dib[18] << 16) | (DWORD(dib[19]) << 24);
        DWORD colors = dib[32] | (dib[33] << 8) | (dib[34] << 16) | (DWORD(dib[35]) << 24);
        // Zero colors in a palette format means a full palette. An 8-bit bitmap with a 40-byte
        // header gets 256 entries of 4 bytes, so its pixels start at 14 + 40 + 1024 = 1078.
        if (colors == 0 && bits <= 8)
            colors = 1u << bits;
        const DWORD masks = (compression == 3 && headerSize == 40) ? 12 : 0;
        pixelOffset += headerSize + masks + colors * 4;
    }
    // Both values are stored low byte first, as the BMP format requires: the file size at byte 2
    // and the pixel offset at byte 10.
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<BYTE>(total >> (8 * i));
        file[10 + i] = static_cast<BYTE>(pixelOffset >> (8 * i));
    }
    file.insert(file.end(), dib, dib + size);
    return file;
}

} // namespace Platform
