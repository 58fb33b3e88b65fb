// The records, flags and result codes of DirectDraw 7 that the layer knows.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

inline constexpr HRESULT DD_OK = 0;
// This and the next two share their values with the general COM codes E_FAIL, E_INVALIDARG and
// E_NOTIMPL, so a caller cannot tell them apart by value.
inline constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
// DirectDraw's own codes have the failure bit, facility 0x876 and a number in the low word:
// 0x88760064 is number 100, and 0x887601C2 is 450. The cast from unsigned makes them negative, as
// failure tests expect.
inline constexpr HRESULT DDERR_INVALIDCAPS = static_cast<HRESULT>(0x88760064u);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760091u);
inline constexpr HRESULT DDERR_NOCOLORKEYHW = static_cast<HRESULT>(0x887600AAu);
inline constexpr HRESULT DDERR_NOOVERLAYHW = static_cast<HRESULT>(0x88760104u);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x8876014Cu);
inline constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601AEu);
inline constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
inline constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = static_cast<HRESULT>(0x88760244u);
inline constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x88760248u);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = static_cast<HRESULT>(0x88760255u);
inline constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FFu);

// SetCooperativeLevel.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
inline constexpr DWORD DDSCL_NORMAL = 0x00000008;
// Goes together with DDSCL_FULLSCREEN; DirectDraw does not take exclusive mode alone.
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// DDSURFACEDESC2::dwFlags: the fields that count.
inline constexpr DWORD DDSD_CAPS = 0x00000001;
inline constexpr DWORD DDSD_HEIGHT = 0x00000002;
inline constexpr DWORD DDSD_WIDTH = 0x00000004;
// Surface::Lock and Surface::GetSurfaceDesc add this to the caller's copy, since the pitch is
// worked out by the layer.
inline constexpr DWORD DDSD_PITCH = 0x00000008;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
// Set by Lock but not by GetSurfaceDesc, because the pixel address is given out only with a lock.
inline constexpr DWORD DDSD_LPSURFACE = 0x00000800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
inline constexpr DWORD DDSD_MIPMAPCOUNT = 0x00020000;

// DDSCAPS2::dwCaps.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
inline constexpr DWORD DDSCAPS_FLIP = 0x00000010;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
inline constexpr DWORD DDSCAPS_OVERLAY = 0x00000080;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
inline constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

// DDPIXELFORMAT::dwFlags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
// With this set, dwFourCC names the format and the surface code does not use dwRGBBitCount. Test
// it before working out bytes per pixel.
inline constexpr DWORD DDPF_FOURCC = 0x00000004;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
inline constexpr DWORD DDPF_RGB = 0x00000040;

// DDCAPS: dwCaps, dwCaps2, dwCKeyCaps.
inline constexpr DWORD DDCAPS_ALIGNBOUNDARYDEST = 0x00000001;
inline constexpr DWORD DDCAPS_ALIGNSIZEDEST = 0x00000002;
inline constexpr DWORD DDCAPS_ALIGNBOUNDARYSRC = 0x00000004;
inline constexpr DWORD DDCAPS_ALIGNSIZESRC = 0x00000008;
inline constexpr DWORD DDCAPS_OVERLAY = 0x00000800;
inline constexpr DWORD DDCAPS_OVERLAYSTRETCH = 0x00004000;
inline constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
inline constexpr DWORD DDCAPS2_COPYFOURCC = 0x00008000;
// A bit has meaning only within its own field: 0x00000080 is DDCKEYCAPS_DESTOVERLAY in dwCKeyCaps
// but DDSCAPS_OVERLAY in a surface's caps.
inline constexpr DWORD DDCAPS2_COLORCONTROLOVERLAY = 0x00000040;
inline constexpr DWORD DDCKEYCAPS_DESTOVERLAY = 0x00000080;
inline constexpr DWORD DDCKEYCAPS_SRCOVERLAY = 0x00002000;

// Surface::Blt then takes the colour from DDBLTFX::dwFillColor and ignores the source surface.
inline constexpr DWORD DDBLT_COLORFILL = 0x00000400;
// The wait flags do not change what Surface does: Blt, Flip and Lock return DDERR_SURFACEBUSY at
// once for a locked surface.
inline constexpr DWORD DDBLT_WAIT = 0x01000000;
inline constexpr DWORD DDFLIP_WAIT = 0x00000001;
inline constexpr DWORD DDLOCK_WAIT = 0x00000001;
inline constexpr DWORD DDLOCK_READONLY = 0x00000010;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
inline constexpr DWORD DDOVER_HIDE = 0x00000200;
inline constexpr DWORD DDOVER_KEYDEST = 0x00000400;
// Takes the key from DDOVERLAYFX::dckDestColorkey, where DDOVER_KEYDEST uses the one set on the
// destination surface. Surface::UpdateOverlay asks for this flag when showing.
inline constexpr DWORD DDOVER_KEYDESTOVERRIDE = 0x00000800;
inline constexpr DWORD DDOVER_SHOW = 0x00004000;

// IDirectDrawColorControl: which members of DDCOLORCONTROL count.
inline constexpr DWORD DDCOLOR_BRIGHTNESS = 0x00000001;
inline constexpr DWORD DDCOLOR_CONTRAST = 0x00000002;
inline constexpr DWORD DDCOLOR_HUE = 0x00000004;
inline constexpr DWORD DDCOLOR_SATURATION = 0x00000008;
inline constexpr DWORD DDCOLOR_SHARPNESS = 0x00000010;
inline constexpr DWORD DDCOLOR_GAMMA = 0x00000020;
inline constexpr DWORD DDCOLOR_COLORENABLE = 0x00000040;

inline constexpr DWORD DDENUM_ATTACHEDSECONDARYDEVICES = 0x00000001;

// The first character goes in the lowest byte, so the code reads in order in little-endian memory:
// "UYVY" is 0x59565955. The casts to BYTE keep a negative char from spreading its sign into the
// higher bytes.
constexpr DWORD MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}
// The letters give the byte order of two pixels: U, first luma, V, second luma.
inline constexpr DWORD kFourCCUYVY = MakeFourCC('U', 'Y', 'V', 'Y');
// The same samples with luma first: first luma, U, second luma, V.
inline constexpr DWORD kFourCCYUY2 = MakeFourCC('Y', 'U', 'Y', '2');

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    // Two names for the same fourth word, so writing one changes the other.
    union {
        DWORD dwCaps4;
        DWORD dwVolumeDepth;
    };
};
using LPDDSCAPS2 = DDSCAPS2*;

// A range of colours with both ends included; a single colour has the same value in both. The
// overlay code reads the low value only.
struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

// 32 bytes.
struct DDPIXELFORMAT {
    // The caller sets this before passing the record; Surface::GetPixelFormat refuses any other
    // size.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
using LPDDPIXELFORMAT = DDPIXELFORMAT*;

struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    // Height stands before width, which matters when the record is filled by position.
    DWORD dwHeight;
    DWORD dwWidth;
    // Bytes from one row to the next, not pixels. It can exceed the visible width: a UYVY row of 5
    // pixels takes 12 bytes.
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwMipMapCount;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // A pointer in the middle makes the record's size depend on the target, so checks compare with
    // sizeof, not a fixed number.
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;

// The driver's capabilities, as far as overlays go.
struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DWORD dwMaxVisibleOverlays;
    DWORD dwCurrVisibleOverlays;
    DWORD dwNumFourCCCodes;
    DWORD dwAlignBoundarySrc;
    DWORD dwAlignSizeSrc;
    DWORD dwAlignBoundaryDest;
    DWORD dwAlignSizeDest;
    DWORD dwAlignStrideAlign;
    DWORD dwMinOverlayStretch; // thousandths
    // In the same unit: 1000 is the original size and 2000 is twice as large.
    DWORD dwMaxOverlayStretch;
};
using LPDDCAPS = DDCAPS*;

// 56 bytes.
struct DDOVERLAYFX {
    DWORD dwSize;
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    DWORD dwAlphaDestConst;
    DWORD dwAlphaSrcConstBitDepth;
    DWORD dwAlphaSrcConst;
    DDCOLORKEY dckDestColorkey;
    DDCOLORKEY dckSrcColorkey;
    DWORD dwDDFX;
    DWORD dwFlags;
};
using LPDDOVERLAYFX = DDOVERLAYFX*;

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    // Raw bits in the destination's format, not always RGB. For UYVY it holds two pixels:
    // 0x10801080 gives luma 16 and chroma 128, which is black.
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
using LPDDBLTFX = DDBLTFX*;

// 40 bytes.
struct DDCOLORCONTROL {
    DWORD dwSize;
    // Chooses the fields that SetColorControls takes over; GetColorControls fills it in for the
    // caller.
    DWORD dwFlags;
    LONG lBrightness;
    LONG lContrast;
    LONG lHue;
    LONG lSaturation;
    LONG lSharpness;
    LONG lGamma;
    LONG lColorEnable;
    DWORD dwReserved1;
};
using LPDDCOLORCONTROL = DDCOLORCONTROL*;
