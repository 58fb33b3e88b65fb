// DirectDraw 7, as far as the system asks it: "DDRAW.DLL" exports DirectDrawCreateEx
// (the primary display driver; GetAvailableVidMem of DDSCAPS_VIDEOMEMORY answers
// adapter 0's video memory of the reference configuration) and
// DirectDrawEnumerateExA (the primary driver, then with
// DDENUM_ATTACHEDSECONDARYDEVICES each attached display with its DeviceName and
// HMONITOR).
//
// Surfaces: the primary (the desktop's picture, Desktop.h, X8R8G8B8: locking it
// gives a copy of the picture), plain and texture surfaces in memory (a given pixel
// format, else the primary's; mip chains keep their level count), and overlays of
// the FOURCC formats "UYVY" and "YUY2" (a flip chain with back buffers, pitch of
// whole macropixels). An overlay shown with UpdateOverlay on the primary, with a
// destination colour key, appears in the desktop's picture wherever the picture
// has that colour, stretched over the whole desktop. A surface lost with
// Platform::DirectDraw::LoseSurfaces answers DDERR_SURFACELOST until restored, and
// a lost overlay is hidden.
//
// Tests make the calls fail through Platform::DirectDraw::Faults, and take an export
// away with Platform::UnregisterModuleExport.
#pragma once

#include "Platform/DirectDraw/DirectDrawTypes.h"
#include "Platform/Types.h"

#include <vector>

inline constexpr IID IID_IDirectDraw7{
    0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

inline constexpr IID IID_IDirectDrawSurface7{
    0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr IID IID_IDirectDrawColorControl{
    0x4B9F0EE0, 0x0D7E, 0x11D0, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};

struct IDirectDrawSurface7;
using LPDIRECTDRAWSURFACE7 = IDirectDrawSurface7*;

struct IDirectDrawSurface7 : IUnknown {
    // DDBLT_COLORFILL with lpDDBltFx->dwFillColor (the raw pixel value; a FOURCC
    // surface takes it as one macropixel), or a copy of a surface of the same
    // format and size. Rectangles cut to the surfaces.
    virtual HRESULT Blt(LPRECT lpDestRect, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect,
                        DWORD dwFlags, LPDDBLTFX lpDDBltFx) = 0;
    // Swaps the front surface of a flip chain with its back buffer.
    virtual HRESULT Flip(LPDIRECTDRAWSURFACE7 lpDDSurfaceTargetOverride, DWORD dwFlags) = 0;
    // DDSCAPS_BACKBUFFER: the chain's back buffer, which lives as long as the chain.
    virtual HRESULT GetAttachedSurface(LPDDSCAPS2 lpDDSCaps, LPDIRECTDRAWSURFACE7* lplpDDAttachedSurface) = 0;
    virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT lpDDPixelFormat) = 0;
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 lpDDSurfaceDesc) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
    // The whole surface (lpDestRect null) or a rectangle; one lock at a time.
    virtual HRESULT Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 lpDDSurfaceDesc, DWORD dwFlags,
                         HANDLE hEvent) = 0;
    virtual HRESULT Unlock(LPRECT lpRect) = 0;
    // On an overlay with the primary as destination: DDOVER_SHOW (with
    // DDOVER_KEYDESTOVERRIDE and the key in lpDDOverlayFx) or DDOVER_HIDE.
    virtual HRESULT UpdateOverlay(LPRECT lpSrcRect, LPDIRECTDRAWSURFACE7 lpDDDestSurface, LPRECT lpDestRect,
                                  DWORD dwFlags, LPDDOVERLAYFX lpDDOverlayFx) = 0;
};

// An overlay's colour controls (QueryInterface of an overlay surface).
struct IDirectDrawColorControl : IUnknown {
    virtual HRESULT GetColorControls(LPDDCOLORCONTROL lpColorControl) = 0;
    // Takes the members dwFlags names.
    virtual HRESULT SetColorControls(LPDDCOLORCONTROL lpColorControl) = 0;
};
using LPDIRECTDRAWCOLORCONTROL = IDirectDrawColorControl*;

struct IDirectDraw7 : IUnknown {
    virtual HRESULT CreateSurface(LPDDSURFACEDESC2 lpDDSurfaceDesc2, LPDIRECTDRAWSURFACE7* lplpDDSurface,
                                  IUnknown* pUnkOuter) = 0;
    // Hardware capabilities (overlay, stretch, destination key, colour controls,
    // as the faults leave them) and the emulation's, which has none.
    virtual HRESULT GetCaps(LPDDCAPS lpDDDriverCaps, LPDDCAPS lpDDHELCaps) = 0;
    virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
    // Bytes of video memory the capabilities describe: the total and what is free.
    virtual HRESULT GetAvailableVidMem(LPDDSCAPS2 lpDDSCaps2, DWORD* lpdwTotal, DWORD* lpdwFree) = 0;
};
using LPDIRECTDRAW7 = IDirectDraw7*;

// lpGuid null: the primary display driver. iid must be IID_IDirectDraw7.
HRESULT DirectDrawCreateEx(GUID* lpGuid, LPVOID* lplpDD, REFIID iid, IUnknown* pUnkOuter);

using LPDDENUMCALLBACKEXA = BOOL (*)(GUID* lpGUID, LPSTR lpDriverDescription, LPSTR lpDriverName,
                                     LPVOID lpContext, HMONITOR hm);
// The primary driver (no GUID, "display", no monitor) and, with
// DDENUM_ATTACHEDSECONDARYDEVICES, every display attached to the desktop; stops when
// the callback answers FALSE.
HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA lpCallback, LPVOID lpContext, DWORD dwFlags);

using PFN_DirectDrawCreateEx = HRESULT (*)(GUID*, LPVOID*, REFIID, IUnknown*);
using PFN_DirectDrawEnumerateExA = HRESULT (*)(LPDDENUMCALLBACKEXA, LPVOID, DWORD);

namespace Platform::DirectDraw {

struct Faults {
    bool failCreate = false;      // DirectDrawCreateEx answers DDERR_NODIRECTDRAWHW
    bool failVideoMemory = false; // GetAvailableVidMem answers DDERR_GENERIC
    // Hardware capabilities GetCaps leaves out; overlays then fail as the missing one
    // demands.
    bool noOverlay = false;
    bool noOverlayStretch = false;
    bool noDestinationKey = false;
    // FOURCC codes CreateSurface refuses with DDERR_INVALIDPIXELFORMAT.
    std::vector<DWORD> refusedFourCC;
};

Faults& ConfigureFaults();
// Every surface alive now is lost (a display mode change); shown overlays hide.
void LoseSurfaces();
// Surfaces alive now, for tests of their owners.
size_t LiveSurfaceCount();
// Clears the faults and registers every export again.
void Reset();

// Registers "ddraw.dll" with its two exports. Runs once before every program's entry.
bool RegisterDirectDrawModule();
inline const bool kDirectDrawModuleRegistered = RegisterDirectDrawModule();

} // namespace Platform::DirectDraw
