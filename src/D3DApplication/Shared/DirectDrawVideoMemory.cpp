#include "D3DApplication/Shared/DirectDrawVideoMemory.h"

#include "Engine/Utils/ComReference.h"
#include "Platform/DirectDraw/DirectDraw.h"
#include "Platform/Kernel/Modules.h"

namespace {

// The total video memory of the DirectDraw object `create` makes; 0 without one. The
// object is released here, before its library is freed.
DWORD TotalVideoMemory(PFN_DirectDrawCreateEx create)
{
    ComReference<IDirectDraw7> directDraw;
    if (create == nullptr ||
        FAILED(create(nullptr, reinterpret_cast<LPVOID*>(directDraw.Receive()), IID_IDirectDraw7, nullptr)) ||
        !directDraw)
        return 0;
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD total = 0;
    if (FAILED(directDraw->GetAvailableVidMem(&caps, &total, nullptr)))
        return 0;
    return total;
}

} // namespace

DWORD DirectDrawVideoMemory()
{
    HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
    if (ddraw == nullptr)
        return 0;
    const DWORD total = TotalVideoMemory(
        reinterpret_cast<PFN_DirectDrawCreateEx>(GetProcAddress(ddraw, "DirectDrawCreateEx")));
    FreeLibrary(ddraw);
    return total;
}
