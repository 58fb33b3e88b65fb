/*
 * Wraps the DirectDraw 7 calls that overlay code needs: reading capabilities and pixel formats,
 * describing and creating surfaces, clearing, locking and changing colour controls. Surface
 * creation first fills a description from the caller's flags or FOURCC code and then hands it to
 * the driver. The functions keep no state, and surfaces they return belong to the caller.
 * Interface pointers are used unchecked and must not be null.
 */
#include "DirectDrawHelpers.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <bit>

namespace {

constexpr float kStretchUnit = 0.001f; // the driver gives stretch factors in thousandths
constexpr int kBitsPerChannelByte = 8;
constexpr DWORD kPaletteBits = 8;

// Splits a channel mask into its position and width. For 0xF800 this gives 5 bits, shift 11,
// maximum 31 and loss 3, the loss being how many low bits an 8-bit value drops to fit. An empty
// mask gives shift 0, maximum 0 and loss 8.
void FillChannel(DWORD mask, int& shift, BYTE& maximum, int& loss)
{
    const int bits = CountBits(mask);
    shift = LowestSetBit(mask);
    // Fits a BYTE for channels of up to 8 bits, where the maximum is 255.
    maximum = static_cast<BYTE>((1u << bits) - 1);
    loss = kBitsPerChannelByte - bits;
}

// Halvings of the smaller side while it exceeds 2, plus the top level.
DWORD MipLevels(DWORD width, DWORD height)
{
    // For 256 x 64 the side goes 64, 32, 16, 8, 4, 2, which makes 6 levels. A side of 2 or less
    // gives just the top level.
    DWORD side = std::min(width, height);
    DWORD levels = 1;
    for (; side > 2; side /= 2)
        ++levels;
    return levels;
}

// The channel masks stay zero because a pixel here is a palette index and not a colour.
DDPIXELFORMAT PalettisedFormat()
{
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    format.dwRGBBitCount = kPaletteBits;
    return format;
}

DDSURFACEDESC2 SurfaceDesc(DWORD width, DWORD height, DWORD flags, DWORD backBuffers,
                           const DDPIXELFORMAT* pFormat)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    DWORD& caps = desc.ddsCaps.dwCaps;
    // A primary surface takes its size and format from the display mode, so this branch returns
    // early and width, height, pFormat and the remaining description flags are ignored.
    if (flags & kSurfacePrimary) {
        caps = DDSCAPS_PRIMARYSURFACE;
        // Asking for a flip with no back buffers yields a plain primary surface.
        if ((flags & kSurfaceFlip) && backBuffers > 0) {
            caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc.dwBackBufferCount = backBuffers;
        }
        return desc;
    }
    desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    if (flags & kSurfaceOverlayChain) {
        caps |= DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = backBuffers;
    }
    // A format given by the caller wins over kSurfacePalettised. With neither, the field is left
    // out and DirectDraw uses the primary's format.
    if (pFormat != nullptr || (flags & kSurfacePalettised)) {
        desc.dwFlags |= DDSD_PIXELFORMAT;
        desc.ddpfPixelFormat = pFormat != nullptr ? *pFormat : PalettisedFormat();
    }
    if (flags & kSurfaceTexture) {
        caps |= DDSCAPS_TEXTURE;
        // kSurfaceMipChain counts only together with kSurfaceTexture. DDSCAPS_COMPLEX makes one
        // CreateSurface call build all the levels, which are then released with the top one.
        if (flags & kSurfaceMipChain) {
            caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
            desc.dwFlags |= DDSD_MIPMAPCOUNT;
            desc.dwMipMapCount = MipLevels(width, height);
        }
    }
    if (flags & kSurface3DDevice)
        caps |= DDSCAPS_3DDEVICE;
    if (flags & kSurfaceSystemMemory)
        caps |= DDSCAPS_SYSTEMMEMORY;
    return desc;
}

} // namespace

// The null second argument leaves out the emulation layer's capabilities, so the answers describe
// the hardware alone. If GetCaps fails, caps keeps its earlier contents.
HRESULT GetOverlayCaps(IDirectDraw7* pDirectDraw, OverlayCaps& caps)
{
    DDCAPS driver{};
    driver.dwSize = sizeof(driver);
    const HRESULT hr = pDirectDraw->GetCaps(&driver, nullptr);
    if (FAILED(hr))
        return hr;
    caps.bOverlay = (driver.dwCaps & DDCAPS_OVERLAY) != 0;
    caps.bOverlayStretch = (driver.dwCaps & DDCAPS_OVERLAYSTRETCH) != 0;
    caps.bSrcColorKeyOverlay = (driver.dwCKeyCaps & DDCKEYCAPS_SRCOVERLAY) != 0;
    caps.bDestColorKeyOverlay = (driver.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY) != 0;
    caps.bColorControlOverlay = (driver.dwCaps2 & DDCAPS2_COLORCONTROLOVERLAY) != 0;
    caps.bCopyFourCC = (driver.dwCaps2 & DDCAPS2_COPYFOURCC) != 0;
    // A reported 1000 becomes 1.0, meaning no scaling, and 500 becomes 0.5.
    caps.fMinOverlayStretch = static_cast<float>(driver.dwMinOverlayStretch) * kStretchUnit;
    caps.fMaxOverlayStretch = static_cast<float>(driver.dwMaxOverlayStretch) * kStretchUnit;
    caps.bAlignBoundarySrc = (driver.dwCaps & DDCAPS_ALIGNBOUNDARYSRC) != 0;
    caps.bAlignSizeSrc = (driver.dwCaps & DDCAPS_ALIGNSIZESRC) != 0;
    caps.bAlignBoundaryDest = (driver.dwCaps & DDCAPS_ALIGNBOUNDARYDEST) != 0;
    caps.bAlignSizeDest = (driver.dwCaps & DDCAPS_ALIGNSIZEDEST) != 0;
    caps.dwAlignSizeDest = driver.dwAlignSizeDest;
    return hr;
}

int LowestSetBit(DWORD mask)
{
    // countr_zero would answer 32 for an empty mask, which is not a valid shift for a DWORD, so
    // that case gives 0.
    return mask == 0 ? 0 : std::countr_zero(mask);
}

int CountBits(DWORD mask)
{
    return std::popcount(mask);
}

HRESULT GetPixelFormatInfo(IDirectDrawSurface7* pSurface, PixelFormatInfo& info)
{
    info.ddpf = DDPIXELFORMAT{};
    // DirectDraw checks dwSize to recognise the structure, so it must be set before the call.
    info.ddpf.dwSize = sizeof(DDPIXELFORMAT);
    const HRESULT hr = pSurface->GetPixelFormat(&info.ddpf);
    if (FAILED(hr))
        return hr;
    FillChannel(info.ddpf.dwRBitMask, info.nRedShift, info.byRedMax, info.nRedLoss);
    FillChannel(info.ddpf.dwGBitMask, info.nGreenShift, info.byGreenMax, info.nGreenLoss);
    FillChannel(info.ddpf.dwBBitMask, info.nBlueShift, info.byBlueMax, info.nBlueLoss);
    // A format without alpha has an empty mask here, which leaves a maximum of 0 and a loss of 8.
    FillChannel(info.ddpf.dwRGBAlphaBitMask, info.nAlphaShift, info.byAlphaMax, info.nAlphaLoss);
    info.nBytesPerPixel = static_cast<int>(info.ddpf.dwRGBBitCount / kBitsPerChannelByte);
    return hr;
}

HRESULT ClearSurface(IDirectDrawSurface7* pSurface)
{
    DDBLTFX fill{};
    fill.dwSize = sizeof(fill);
    fill.dwFillColor = 0;
    // Null rectangles select the whole surface, and DDBLT_WAIT keeps trying while the blitter is
    // busy instead of returning an error.
    return pSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
}

HRESULT CreateSurfaceEx(IDirectDraw7* pDirectDraw, DWORD width, DWORD height, DWORD flags, DWORD backBuffers,
                        const DDPIXELFORMAT* pFormat, IDirectDrawSurface7** ppSurface)
{
    DDSURFACEDESC2 desc = SurfaceDesc(width, height, flags, backBuffers, pFormat);
    const HRESULT hr = pDirectDraw->CreateSurface(&desc, ppSurface, nullptr);
    // The result of the clear is dropped, so the caller still gets its surface when only the fill
    // fails.
    if (SUCCEEDED(hr) && (flags & kSurfaceClear))
        ClearSurface(*ppSurface);
    return hr;
}

DDSURFACEDESC2 OverlayChainDesc(DWORD width, DWORD height, DWORD fourCC)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    // One back buffer besides the front surface makes a chain of two, and releasing the front one
    // frees both.
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = fourCC;
    return desc;
}

int CreateOverlaySurface(IDirectDraw7* pDirectDraw, DWORD width, DWORD height,
                         IDirectDrawSurface7** ppSurface, DDPIXELFORMAT* pFormat)
{
    int index = 0;
    for (const DWORD fourCC : kOverlayFormats) {
        // The description is rebuilt for each attempt, so nothing from a refused format carries
        // over.
        DDSURFACEDESC2 desc = OverlayChainDesc(width, height, fourCC);
        const HRESULT hr = pDirectDraw->CreateSurface(&desc, ppSurface, nullptr);
        if (SUCCEEDED(hr))
            ClearSurface(*ppSurface);
        if (hr == DD_OK) {
            if (pFormat != nullptr)
                *pFormat = desc.ddpfPixelFormat;
            return index;
        }
        // Success codes other than DD_OK are not accepted, yet they come with a surface, which has
        // to be released before the next attempt.
        if (SUCCEEDED(hr)) {
            (*ppSurface)->Release();
            *ppSurface = nullptr;
        }
        ++index;
    }
    LogPrintf("Error while creating overlay no overlay formats support.\n");
    return -1;
}

int ClampValue(int value, int maximum)
{
    return value < 0 ? 0 : std::min(value, maximum);
}

DWORD AdjustColorControl(IDirectDrawColorControl* pColorControl, DWORD control, int steps)
{
    constexpr int kBrightnessStep = 100;
    constexpr int kBrightnessMax = 10000;
    constexpr int kContrastStep = 200;
    constexpr int kContrastMax = 20000;
    constexpr float kHueStep = 1.8f;
    constexpr int kSaturationStep = 200;
    constexpr int kSaturationMax = 20000;
    constexpr int kSharpnessDivisor = 10;
    constexpr int kSharpnessMax = 10;
    constexpr int kGammaStep = 5;
    constexpr int kGammaMax = 500;
    DDCOLORCONTROL controls{};
    controls.dwSize = sizeof(controls);
    // The current values are read first, because the step is relative to them.
    pColorControl->GetColorControls(&controls);
    const DWORD reported = controls.dwFlags;
    // With control or steps at 0 nothing is written, so this serves as a query for the supported
    // controls.
    if (control == 0 || steps == 0)
        return reported;
    switch (control) {
    case DDCOLOR_BRIGHTNESS:
        controls.lBrightness = ClampValue(controls.lBrightness + steps * kBrightnessStep, kBrightnessMax);
        break;
    case DDCOLOR_CONTRAST:
        controls.lContrast = ClampValue(controls.lContrast + steps * kContrastStep, kContrastMax);
        break;
    case DDCOLOR_HUE:
        // Hue is the one control without a clamp. The cast cuts towards zero, so 1 step moves it
        // by 1 and 3 steps by 5.
        controls.lHue += static_cast<LONG>(steps * kHueStep);
        break;
    case DDCOLOR_SATURATION:
        controls.lSaturation = ClampValue(controls.lSaturation + steps * kSaturationStep, kSaturationMax);
        break;
    case DDCOLOR_SHARPNESS:
        // The integer division means fewer than ten steps change nothing, while 25 steps move
        // sharpness by 2.
        controls.lSharpness = ClampValue(controls.lSharpness + steps / kSharpnessDivisor, kSharpnessMax);
        break;
    case DDCOLOR_GAMMA:
        controls.lGamma = ClampValue(controls.lGamma + steps * kGammaStep, kGammaMax);
        break;
    default:
        break;
    }
    // Only the flag of the chosen control is set, so the driver ignores the other fields. An
    // unknown control reaches this point too, with its values unchanged.
    controls.dwFlags = control;
    pColorControl->SetColorControls(&controls);
    return reported;
}

void* LockSurface(IDirectDrawSurface7* pSurface, LONG& pitch)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    // On success the caller must unlock the surface, and should only write, since DDLOCK_WRITEONLY
    // promises no useful contents. On failure pitch is untouched.
    if (pSurface->Lock(nullptr, &desc, DDLOCK_WRITEONLY | DDLOCK_WAIT, nullptr) != DD_OK)
        return nullptr;
    // The pitch is in bytes and can exceed the width of a row's pixels, so rows must be stepped by
    // it.
    pitch = desc.lPitch;
    return desc.lpSurface;
}
