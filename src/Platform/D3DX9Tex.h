// D3DX texture functions: textures, cube textures and surfaces loaded from image
// files in memory, on disk and in resources, and surfaces saved as image files.
//
// Readable files: DDS (2-D and cube maps, mip chains, DXT1-5 and uncompressed
// formats), PNG, JPEG, TGA and BMP. Writable: BMP and JPEG.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h" // D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, D3DFMT_FROM_FILE

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
    D3DXIFF_FORCE_DWORD = 0x7FFFFFFF,
};

// What a loader found in the source file (not what it created).
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// A palette colour (the loaders take and fill none: no palettised format is held).
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Size and level arguments of the loaders: D3DX_DEFAULT (or 0) takes the file's
// size rounded up to powers of two and a full mip chain; D3DX_DEFAULT_NONPOW2 and
// D3DX_FROM_FILE take the file's size as it is; D3DX_FROM_FILE as levels takes the
// file's levels; D3DFMT_UNKNOWN or D3DFMT_FROM_FILE takes the file's format.

// Filters: one of the five kinds, plus flags. Default filter: triangle with
// dither; default mip filter: box.
inline constexpr DWORD D3DX_FILTER_NONE = 1u << 0;
inline constexpr DWORD D3DX_FILTER_POINT = 2u << 0;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3u << 0;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4u << 0;
inline constexpr DWORD D3DX_FILTER_BOX = 5u << 0;
inline constexpr DWORD D3DX_FILTER_MIRROR_U = 1u << 16;
inline constexpr DWORD D3DX_FILTER_MIRROR_V = 2u << 16;
inline constexpr DWORD D3DX_FILTER_MIRROR_W = 4u << 16;
inline constexpr DWORD D3DX_FILTER_MIRROR = 7u << 16;
inline constexpr DWORD D3DX_FILTER_DITHER = 1u << 19;
inline constexpr DWORD D3DX_FILTER_DITHER_DIFFUSION = 2u << 19;
inline constexpr DWORD D3DX_FILTER_SRGB_IN = 1u << 21;
inline constexpr DWORD D3DX_FILTER_SRGB_OUT = 2u << 21;
inline constexpr DWORD D3DX_FILTER_SRGB = 3u << 21;

// In the mip filter: the top levels of a DDS file to leave out.
inline constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS_MASK = 0x1F;
inline constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS_SHIFT = 26;
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS(DWORD levels, DWORD filter)
{
    return ((levels & D3DX_SKIP_DDS_MIP_LEVELS_MASK) << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) | filter;
}

// The data is no image file the loaders read, or a file or resource is missing.
inline constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// Textures. A size above the device's maximum fails (D3DERR_INVALIDCALL), so a
// caller can retry smaller; sizes are rounded to powers of two and made square
// when the device demands it, and an unsupported format is replaced by the
// nearest supported one.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, IDirect3DTexture9** ppTexture);
// Paths take "\" or "/" and are matched without regard to case.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     IDirect3DTexture9** ppTexture);
// The resource is looked up as RT_RCDATA, then as RT_BITMAP.
HRESULT D3DXCreateTextureFromResourceA(IDirect3DDevice9* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource,
                                       IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromResourceExA(IDirect3DDevice9* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource,
                                         UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                         D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                         D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                         IDirect3DTexture9** ppTexture);

// A cube texture from a DDS cube map: the file's size and format, its mip levels
// where stored, the rest of a full chain generated.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture);

// Loads the file's top level (face 0 of a cube) into a rectangle of a lockable surface.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* pDestSurface, const PALETTEENTRY* pDestPalette,
                                        const RECT* pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                        const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo);

// Saves a surface of any format the device holds as D3DXIFF_BMP or D3DXIFF_JPG.
// Surfaces that cannot be locked (default-pool render targets) are read through
// the device's GetRenderTargetData.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               IDirect3DSurface9* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                               const RECT* pSrcRect);
