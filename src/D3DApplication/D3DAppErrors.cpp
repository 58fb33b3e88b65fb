/*
 * Gives the text to show for an error code, and separately passes reported errors on.
 * GetD3DAppErrorText looks the code up in a constant table and builds the text; ReportD3DAppError
 * takes a place in the source, not a code, logs it and calls the one callback set for the process.
 * Neither uses the other.
 */
#include "Engine/D3DApplication/D3DAppErrors.h"

#include "Engine/D3DApplication/SupportAddresses.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3D9Types.h"

namespace {

D3DAppErrorCallback g_ErrorCallback = nullptr;

struct ErrorEntry {
    HRESULT code;
    const char* text;
    // The address the text ends in, or null.
    const char* address;
    // Handed to the caller beside the text; it does not change the text here.
    bool translated;
};

// Searched from the top, and the first entry with the code wins, so a second entry for the same
// code would never be reached. Texts that have an address end in a space, because the address is
// joined on with nothing between.
constexpr ErrorEntry kErrorTable[] = {
    {E_OUTOFMEMORY, "Not enough memory.", nullptr, true},
    {D3DAPPERR_NODIRECT3D,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     "installed on your\nsystem",
     nullptr, false},
    {D3DAPPERR_NOCOMPATIBLEDEVICES, "Could not find any compatible Direct3D devices.\nPlease refer to ",
     kHelpPageAddress, true},
    {D3DAPPERR_NOWINDOWABLEDEVICES,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
     "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.",
     nullptr, false},
    {D3DAPPERR_NOHARDWAREDEVICE, "No hardware-accelerated Direct3D devices were found.\nPlease refer to ",
     kHelpPageAddress, true},
    {D3DAPPERR_HALNOTCOMPATIBLE,
     "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.",
     nullptr, false},
    {D3DAPPERR_NOWINDOWEDHAL, "Your Direct3D hardware accelerator cannot\nrender into a window.\n", nullptr,
     false},
    {D3DAPPERR_NODESKTOPHAL,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
     "settings.\n",
     nullptr, false},
    {D3DAPPERR_NOHALTHISMODE,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
     "the current desktop display\nsettings.\n",
     nullptr, false},
    {D3DAPPERR_NONZEROREFCOUNT,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).", nullptr,
     false},
    {D3DAPPERR_MEDIANOTFOUND, "Could not load required media.", nullptr, false},
    {D3DAPPERR_RESETFAILED, "Could not reset the Direct3D device.", nullptr, false},
    {D3DAPPERR_WALLPAPERFAILED, "Could not initialize wallpaper mode. Please write us at ",
     kSupportMailAddress, true},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory for selected mode.", nullptr, true},
};

constexpr const char* kGenericErrorText =
    "Generic application error. Enable\ndebug output for detailed information.";

} // namespace

D3DAppErrorText GetD3DAppErrorText(HRESULT code)
{
    for (const ErrorEntry& entry : kErrorTable) {
        if (entry.code != code)
            continue;
        // A copy, since the address may be added and the table is constant. For
        // D3DAPPERR_WALLPAPERFAILED the result is "... Please write us at " followed by
        // kSupportMailAddress.
        std::string text = entry.text;
        if (entry.address != nullptr)
            text += entry.address;
        return {text, entry.translated};
    }
    // Any code without an entry ends here, so the caller gets a text in every case.
    return {kGenericErrorText, false};
}

void SetD3DAppErrorCallback(D3DAppErrorCallback callback)
{
    // There is one slot: a new callback replaces the last, and null turns the call off.
    g_ErrorCallback = callback;
}

D3DAppErrorCallback GetD3DAppErrorCallback()
{
    return g_ErrorCallback;
}

void ReportD3DAppError(const char* file, unsigned line)
{
    // Logged before the callback runs, so the place is passed to the log even if the callback does
    // not return.
    LogPrintf("Error in %s, line %u\n", file, line);
    if (g_ErrorCallback != nullptr)
        g_ErrorCallback();
}
