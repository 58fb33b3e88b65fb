// DirectDraw 7, as far as the system asks it: "DDRAW.DLL" exports DirectDrawCreateEx
// (the primary display driver; GetAvailableVidMem of DDSCAPS_VIDEOMEMORY answers
// adapter 0's video memory of the reference configuration) and
// DirectDrawEnumerateExA (the primary driver, then with
// DDENUM_ATTACHEDSECONDARYDEVICES each attached display with its DeviceName and
// HMONITOR).
//
// Tests make the calls fail through Platform::DirectDraw::Faults, and take an export
// away with Platform::UnregisterModuleExport.
#pragma once

#include "Platform/Types.h"

inline constexpr IID IID_IDirectDraw7{
    0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = static_cast<HRESULT>(0x88760255u);

inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
inline constexpr DWORD DDENUM_ATTACHEDSECONDARYDEVICES = 0x00000001;

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    union {
        DWORD dwCaps4;
        DWORD dwVolumeDepth;
    };
};
using LPDDSCAPS2 = DDSCAPS2*;

struct IDirectDraw7 : IUnknown {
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
};

Faults& ConfigureFaults();
// Clears the faults and registers every export again.
void Reset();

// Registers "ddraw.dll" with its two exports. Runs once before every program's entry.
bool RegisterDirectDrawModule();
inline const bool kDirectDrawModuleRegistered = RegisterDirectDrawModule();

} // namespace Platform::DirectDraw
