/*
 * Creates textures and cube textures after fitting the request to the device. The create functions
 * pass their own arguments to the matching check function, which fills in defaults, picks a
 * supported format, adjusts the size and then limits the mip levels. That order matters: block
 * rounding depends on the chosen format, and the level count on the final size. The check
 * functions write their results back only on success, so a refused request leaves the caller's
 * values as they were.
 */
#include "Platform/D3DX9/D3DX9TextureCreate.h"

#include "Platform/D3D9/D3D9FormatInfo.h"

#include <algorithm>
#include <span>

namespace {

// Gives the smallest power of two that is not below the value: 100 becomes 128, 128 stays, and 0
// gives 1. The second test stops at the top bit, as one more shift would make power 0 and the loop
// endless.
UINT NextPowerOfTwo(UINT value)
{
    UINT power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// Counts levels down to 1x1 by halving the longer side. A 256x64 texture has 9: the 256 level and
// eight halvings.
UINT MipChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

// Used to pick the list of replacement formats. DXT1 is not among the cases, so it counts as
// opaque.
bool HasAlpha(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F:
        return true;
    default:
        return false;
    }
}

// Relies on the D3DFORMAT values from R16F to A32B32G32R32F being consecutive, with only float
// formats between them.
bool IsFloatFormat(D3DFORMAT format)
{
    return format >= D3DFMT_R16F && format <= D3DFMT_A32B32G32R32F;
}

// What CheckDeviceFormat needs besides the format itself. The struct does not release direct3D;
// ChooseFormat fills the fields before the first query and releases the pointer at its end.
struct DeviceFormats {
    IDirect3D9* direct3D = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DDISPLAYMODE mode{};

    bool Supported(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) const
    {
        // Only the usage bits that matter to format support are passed on. D3DOK_NOAUTOGEN is a
        // success code, so a format that merely can't generate mipmaps still counts as supported.
        return SUCCEEDED(direct3D->CheckDeviceFormat(
            creation.AdapterOrdinal, creation.DeviceType, mode.Format,
            usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_AUTOGENMIPMAP), type, format));
    }
};

// The requested format when the device takes it, else the first supported of a
// list of formats that keep as much of it as possible.
HRESULT ChooseFormat(IDirect3DDevice9* device, DWORD usage, D3DRESOURCETYPE type, D3DPOOL pool,
                     D3DFORMAT& format)
{
    // An unspecified format becomes A8R8G8B8, and that choice still has to pass the support check
    // below.
    if (format == D3DFMT_UNKNOWN || format == static_cast<D3DFORMAT>(D3DX_DEFAULT) ||
        format == D3DFMT_FROM_FILE)
        format = D3DFMT_A8R8G8B8;
    // Scratch textures are not bound by what the device supports, so the format is taken without
    // asking.
    if (pool == D3DPOOL_SCRATCH)
        return D3D_OK;
    DeviceFormats formats;
    if (FAILED(device->GetDirect3D(&formats.direct3D)))
        return D3DERR_INVALIDCALL;
    device->GetCreationParameters(&formats.creation);
    formats.direct3D->GetAdapterDisplayMode(formats.creation.AdapterOrdinal, &formats.mode);

    HRESULT result = D3D_OK;
    if (!formats.Supported(usage, type, format)) {
        static constexpr D3DFORMAT kFloat[] = {D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_A8R8G8B8};
        static constexpr D3DFORMAT kAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5,
                                               D3DFMT_A8B8G8R8};
        static constexpr D3DFORMAT kOpaque[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                                D3DFMT_A8R8G8B8};
        // The float test must come first, because A16B16G16R16F and A32B32G32R32F also count as
        // having alpha. An unsupported R32F tries A16B16G16R16F first, while an unsupported DXT5
        // tries A8R8G8B8. The spans give arrays of different lengths one type.
        const std::span<const D3DFORMAT> candidates =
            IsFloatFormat(format) ? std::span<const D3DFORMAT>(kFloat)
            : HasAlpha(format)    ? std::span<const D3DFORMAT>(kAlpha)
                                  : std::span<const D3DFORMAT>(kOpaque);
        const auto found = std::find_if(candidates.begin(), candidates.end(), [&](D3DFORMAT candidate) {
            return formats.Supported(usage, type, candidate);
        });
        if (found != candidates.end())
            format = *found;
        else
            result = D3DERR_NOTAVAILABLE;
    }
    // Reached whether or not a format was found, so the reference from GetDirect3D is given back
    // either way.
    formats.direct3D->Release();
    return result;
}

} // namespace

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* pDevice, UINT* pWidth, UINT* pHeight,
                                     UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool)
{
    if (pDevice == nullptr)
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps{};
    if (FAILED(pDevice->GetDeviceCaps(&caps)))
        return D3DERR_INVALIDCALL;

    // A null pointer counts as "default" for that value, and its result is simply not reported.
    UINT width = pWidth != nullptr ? *pWidth : D3DX_DEFAULT;
    UINT height = pHeight != nullptr ? *pHeight : D3DX_DEFAULT;
    // With neither side given the size is 256x256; with one given, the other copies it, so width
    // 64 alone means 64x64. A size of 0 is raised to 1 afterwards.
    if (width == D3DX_DEFAULT && height == D3DX_DEFAULT)
        width = height = 256;
    else if (width == D3DX_DEFAULT)
        width = height;
    else if (height == D3DX_DEFAULT)
        height = width;
    width = std::max(1u, width);
    height = std::max(1u, height);

    D3DFORMAT format = pFormat != nullptr ? *pFormat : D3DFMT_UNKNOWN;
    const HRESULT formatResult = ChooseFormat(pDevice, Usage, D3DRTYPE_TEXTURE, Pool, format);
    if (FAILED(formatResult))
        return formatResult;

    if (Pool != D3DPOOL_SCRATCH) {
        // Rounding comes before squaring and the limit test after both: 300x100 becomes 512x128,
        // then 512x512. A width of 3000 on a device limited to 2048 is rounded to 4096 and
        // refused, not shrunk.
        if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0) {
            width = NextPowerOfTwo(width);
            height = NextPowerOfTwo(height);
        }
        if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0)
            width = height = std::max(width, height);
        if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
            return D3DERR_INVALIDCALL;
    }
    if (Platform::IsCompressedFormat(format)) {
        // Compressed formats store 4x4 blocks, so both sides go up to a multiple of 4: 30 becomes
        // 32, and 2 becomes 4.
        width = (width + 3) & ~3u;
        height = (height + 3) & ~3u;
    }

    // A null pointer asks for one level, whereas a value of 0 or D3DX_DEFAULT asks for the full
    // chain. Larger counts are cut to the chain of the final size, which is 10 levels for 512x512.
    UINT levels = pNumMipLevels != nullptr ? *pNumMipLevels : 1;
    const UINT full = MipChainLength(width, height);
    if (levels == 0 || levels == D3DX_DEFAULT || levels > full)
        levels = full;
    // Overrides any requested count. With automatic mipmaps the application sees only the top
    // level, and a device without mipmap support can't take more than one.
    if ((Usage & D3DUSAGE_AUTOGENMIPMAP) != 0 ||
        (Pool != D3DPOOL_SCRATCH && (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0))
        levels = 1;

    if (pWidth != nullptr)
        *pWidth = width;
    if (pHeight != nullptr)
        *pHeight = height;
    if (pNumMipLevels != nullptr)
        *pNumMipLevels = levels;
    if (pFormat != nullptr)
        *pFormat = format;
    return D3D_OK;
}

HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* pDevice, UINT* pSize, UINT* pNumMipLevels,
                                         DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool)
{
    if (pDevice == nullptr)
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps{};
    if (FAILED(pDevice->GetDeviceCaps(&caps)))
        return D3DERR_INVALIDCALL;
    // Without cube support in the device only scratch cubes can go on, so this is settled before a
    // format is searched for.
    if (Pool != D3DPOOL_SCRATCH && (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) == 0)
        return D3DERR_NOTAVAILABLE;

    UINT size = pSize != nullptr ? *pSize : D3DX_DEFAULT;
    // An unspecified edge becomes 256, and 0 is raised to 1.
    size = size == D3DX_DEFAULT ? 256 : std::max(1u, size);
    D3DFORMAT format = pFormat != nullptr ? *pFormat : D3DFMT_UNKNOWN;
    // Support is asked for cube textures here, so the chosen format may differ from that of a 2D
    // texture on the same device.
    const HRESULT formatResult = ChooseFormat(pDevice, Usage, D3DRTYPE_CUBETEXTURE, Pool, format);
    if (FAILED(formatResult))
        return formatResult;
    if (Pool != D3DPOOL_SCRATCH) {
        // The cube has its own power-of-two cap. Its edge is rounded first and then held against
        // the maximum texture width.
        if ((caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0)
            size = NextPowerOfTwo(size);
        if (size > caps.MaxTextureWidth)
            return D3DERR_INVALIDCALL;
    }
    if (Platform::IsCompressedFormat(format))
        size = (size + 3) & ~3u;

    UINT levels = pNumMipLevels != nullptr ? *pNumMipLevels : 1;
    const UINT full = MipChainLength(size, size);
    if (levels == 0 || levels == D3DX_DEFAULT || levels > full)
        levels = full;
    // As for 2D textures, but decided by the separate cap for mipmapped cubes.
    if ((Usage & D3DUSAGE_AUTOGENMIPMAP) != 0 ||
        (Pool != D3DPOOL_SCRATCH && (caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) == 0))
        levels = 1;

    if (pSize != nullptr)
        *pSize = size;
    if (pNumMipLevels != nullptr)
        *pNumMipLevels = levels;
    if (pFormat != nullptr)
        *pFormat = format;
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture)
{
    if (pDevice == nullptr || ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // The parameters are this function's own copies, so the check can adjust them in place for
    // CreateTexture below. The caller isn't told of changes and has to ask the texture for its
    // real size, levels and format.
    if (const HRESULT hr =
            D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
        FAILED(hr))
        return hr;
    return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                              D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture)
{
    if (pDevice == nullptr || ppCubeTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    // A failed check returns with the output already null and no cube created.
    if (const HRESULT hr = D3DXCheckCubeTextureRequirements(pDevice, &Size, &MipLevels, Usage, &Format, Pool);
        FAILED(hr))
        return hr;
    return pDevice->CreateCubeTexture(Size, MipLevels, Usage, Format, Pool, ppCubeTexture, nullptr);
}
