// Small DirectDraw 7 helpers of the desktop renderers: capabilities, pixel formats,
// surface creation, colour controls and locking.
#pragma once

#include "Platform/DirectDraw/DirectDraw.h"

// What the driver's hardware offers for overlays.
struct OverlayCaps {
    bool bOverlay = false;
    bool bOverlayStretch = false;
    bool bSrcColorKeyOverlay = false;
    bool bDestColorKeyOverlay = false;
    bool bColorControlOverlay = false;
    bool bCopyFourCC = false;
    float fMinOverlayStretch = 0.0f;
    float fMaxOverlayStretch = 0.0f;
    bool bAlignBoundarySrc = false;
    bool bAlignSizeSrc = false;
    bool bAlignBoundaryDest = false;
    bool bAlignSizeDest = false;
    DWORD dwAlignSizeDest = 0;
};

// A surface's pixel format and where each channel sits in a pixel.
struct PixelFormatInfo {
    DDPIXELFORMAT ddpf{};
    int nRedShift = 0;
    BYTE byRedMax = 0;
    int nRedLoss = 0;
    int nGreenShift = 0;
    BYTE byGreenMax = 0;
    int nGreenLoss = 0;
    int nBlueShift = 0;
    BYTE byBlueMax = 0;
    int nBlueLoss = 0;
    int nAlphaShift = 0;
    BYTE byAlphaMax = 0;
    int nAlphaLoss = 0;
    int nBytesPerPixel = 0;
};

// CreateSurfaceEx flags.
inline constexpr DWORD kSurfaceTexture = 0x01;
inline constexpr DWORD kSurface3DDevice = 0x02;
inline constexpr DWORD kSurfacePalettised = 0x04;
inline constexpr DWORD kSurfaceSystemMemory = 0x08;
inline constexpr DWORD kSurfacePrimary = 0x10;
inline constexpr DWORD kSurfaceOverlayChain = 0x20;
inline constexpr DWORD kSurfaceFlip = 0x40;
inline constexpr DWORD kSurfaceClear = 0x80;
inline constexpr DWORD kSurfaceMipChain = 0x200;

HRESULT GetOverlayCaps(IDirectDraw7* pDirectDraw, OverlayCaps& caps);
// Index 0 to 31 of the lowest set bit; 0 for an empty mask.
int LowestSetBit(DWORD mask);
int CountBits(DWORD mask);
HRESULT GetPixelFormatInfo(IDirectDrawSurface7* pSurface, PixelFormatInfo& info);
HRESULT ClearSurface(IDirectDrawSurface7* pSurface);
HRESULT CreateSurfaceEx(IDirectDraw7* pDirectDraw, DWORD width, DWORD height, DWORD flags, DWORD backBuffers,
                        const DDPIXELFORMAT* pFormat, IDirectDrawSurface7** ppSurface);
// The description of an overlay flip chain with one back buffer in a FOURCC format.
DDSURFACEDESC2 OverlayChainDesc(DWORD width, DWORD height, DWORD fourCC);
// The FOURCC codes an overlay is tried in, in order.
inline constexpr DWORD kOverlayFormats[] = {kFourCCUYVY, kFourCCYUY2};
// 0 for "UYVY", 1 for "YUY2", -1 when neither can be made.
int CreateOverlaySurface(IDirectDraw7* pDirectDraw, DWORD width, DWORD height,
                         IDirectDrawSurface7** ppSurface, DDPIXELFORMAT* pFormat);
// Negative becomes 0, above the maximum the maximum.
int ClampValue(int value, int maximum);
// Moves one colour control by steps; answers the flags GetColorControls reported.
DWORD AdjustColorControl(IDirectDrawColorControl* pColorControl, DWORD control, int steps);
// The whole surface locked for writing; null when the lock fails.
void* LockSurface(IDirectDrawSurface7* pSurface, LONG& pitch);
