/*
 * Turns a result code into its symbolic name by a linear search through a constant table. Entries
 * hold complete HRESULT values, and the small constexpr helpers build those of the graphics and
 * sound families from a severity, a facility and a number. Nothing is written at run time, so
 * lookups need no lock or set-up. The text returned is a string literal: it stays valid for the
 * life of the process and must not be freed.
 */
#include "Platform/Win32/ErrorNames.h"

#include <algorithm>
#include <array>

namespace {

// `name` points at a literal, so copying an entry copies no text and there is nothing to release.
struct ErrorName {
    HRESULT code;
    const char* name;
};

// MAKE_HRESULT puts the severity in bit 31, the facility from bit 16 and the number in the low 16
// bits. D3DError(2156) is therefore 0x8876086C, since 2156 is 0x86C.
constexpr HRESULT D3DError(uint32_t code) { return MAKE_HRESULT(1, 0x876, code); }
// Severity 0 makes a success code: D3DStatus(2159) is 0x0876086F, which is not negative and so
// passes SUCCEEDED.
constexpr HRESULT D3DStatus(uint32_t code) { return MAKE_HRESULT(0, 0x876, code); }
// The same layout with another facility, which keeps equal numbers of the two families apart:
// DSoundError(10) is 0x8878000A.
constexpr HRESULT DSoundError(uint32_t code) { return MAKE_HRESULT(1, 0x878, code); }
// DSoundStatus(10) is 0x0878000A and differs from DSoundError(10) in the top bit alone, so an
// entry built with the wrong helper would not match its code.
constexpr HRESULT DSoundStatus(uint32_t code) { return MAKE_HRESULT(0, 0x878, code); }

// Codes shared by several families (DSERR_GENERIC is E_FAIL, ...) are listed once,
// under the generic name, as the DirectX function reports them.
constexpr ErrorName kErrorNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_HANDLE, "E_HANDLE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {HRESULT_FROM_WIN32(2), "ERROR_FILE_NOT_FOUND"},
    {HRESULT_FROM_WIN32(3), "ERROR_PATH_NOT_FOUND"},
    {static_cast<HRESULT>(0x80040110u), "CLASS_E_NOAGGREGATION"},
    {static_cast<HRESULT>(0x80040154u), "REGDB_E_CLASSNOTREG"},
    {static_cast<HRESULT>(0x800401F0u), "CO_E_NOTINITIALIZED"},

    {D3DError(2072), "D3DERR_WRONGTEXTUREFORMAT"},
    {D3DError(2073), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {D3DError(2074), "D3DERR_UNSUPPORTEDCOLORARG"},
    {D3DError(2075), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {D3DError(2076), "D3DERR_UNSUPPORTEDALPHAARG"},
    {D3DError(2077), "D3DERR_TOOMANYOPERATIONS"},
    {D3DError(2078), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {D3DError(2079), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {D3DError(2081), "D3DERR_CONFLICTINGRENDERSTATE"},
    {D3DError(2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {D3DError(2086), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {D3DError(2087), "D3DERR_DRIVERINTERNALERROR"},
    {D3DError(2150), "D3DERR_NOTFOUND"},
    {D3DError(2151), "D3DERR_MOREDATA"},
    {D3DError(2152), "D3DERR_DEVICELOST"},
    {D3DError(2153), "D3DERR_DEVICENOTRESET"},
    {D3DError(2154), "D3DERR_NOTAVAILABLE"},
    {D3DError(380), "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DError(2155), "D3DERR_INVALIDDEVICE"},
    {D3DError(2156), "D3DERR_INVALIDCALL"},
    {D3DError(2157), "D3DERR_DRIVERINVALIDCALL"},
    {D3DError(540), "D3DERR_WASSTILLDRAWING"},
    {D3DError(2160), "D3DERR_DEVICEREMOVED"},
    {D3DError(2164), "D3DERR_DEVICEHUNG"},
    {D3DStatus(2159), "D3DOK_NOAUTOGEN"},
    {D3DStatus(2165), "S_NOT_RESIDENT"},
    {D3DStatus(2166), "S_RESIDENT_IN_SHARED_MEMORY"},
    {D3DStatus(2167), "S_PRESENT_MODE_CHANGED"},
    {D3DStatus(2168), "S_PRESENT_OCCLUDED"},

    {D3DError(2900), "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {D3DError(2901), "D3DXERR_INVALIDMESH"},
    {D3DError(2902), "D3DXERR_CANNOTATTRSORT"},
    {D3DError(2903), "D3DXERR_SKINNINGNOTSUPPORTED"},
    {D3DError(2904), "D3DXERR_TOOMANYINFLUENCES"},
    {D3DError(2905), "D3DXERR_INVALIDDATA"},
    {D3DError(2906), "D3DXERR_LOADEDMESHASNODATA"},
    {D3DError(2907), "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {D3DError(2908), "D3DXERR_CANNOTREMOVELASTITEM"},

    {DSoundError(10), "DSERR_ALLOCATED"},
    {DSoundError(30), "DSERR_CONTROLUNAVAIL"},
    {DSoundError(50), "DSERR_INVALIDCALL"},
    {DSoundError(70), "DSERR_PRIOLEVELNEEDED"},
    {DSoundError(100), "DSERR_BADFORMAT"},
    {DSoundError(120), "DSERR_NODRIVER"},
    {DSoundError(130), "DSERR_ALREADYINITIALIZED"},
    {DSoundError(150), "DSERR_BUFFERLOST"},
    {DSoundError(160), "DSERR_OTHERAPPHASPRIO"},
    {DSoundError(170), "DSERR_UNINITIALIZED"},
    {DSoundError(180), "DSERR_BUFFERTOOSMALL"},
    {DSoundError(190), "DSERR_DS8_REQUIRED"},
    {DSoundError(200), "DSERR_SENDLOOP"},
    {DSoundError(210), "DSERR_BADSENDBUFFERGUID"},
    {DSoundError(220), "DSERR_FXUNAVAILABLE"},
    {DSoundError(4449), "DSERR_OBJECTNOTFOUND"},
    {DSoundStatus(10), "DS_NO_VIRTUALIZATION"},
    {DSoundStatus(20), "DS_INCOMPLETE"},
};

} // namespace

// The result is not null for any input, so callers can print it without a test.
const char* DXGetErrorStringA(HRESULT hr)
{
    // The whole value is compared, severity and facility included. The first match wins, so a
    // second entry with an equal code would never be reached.
    const auto* found = std::find_if(std::begin(kErrorNames), std::end(kErrorNames),
                                     [hr](const ErrorName& entry) { return entry.code == hr; });
    return found != std::end(kErrorNames) ? found->name : "Unknown";
}
