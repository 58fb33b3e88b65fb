// The adapter memory the application reports: the start-up's WMI answer, else the
// total video memory of the primary DirectDraw driver.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Platform/DirectDraw/DirectDraw.h"
#include "Platform/Kernel/Modules.h"

namespace {

DWORD DirectDrawVideoMemory()
{
    HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
    if (ddraw == nullptr)
        return 0;
    DWORD total = 0;
    auto create = reinterpret_cast<PFN_DirectDrawCreateEx>(GetProcAddress(ddraw, "DirectDrawCreateEx"));
    IDirectDraw7* directDraw = nullptr;
    if (create != nullptr &&
        SUCCEEDED(create(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr)) &&
        directDraw != nullptr) {
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        if (FAILED(directDraw->GetAvailableVidMem(&caps, &total, nullptr)))
            total = 0;
        directDraw->Release();
    }
    FreeLibrary(ddraw);
    return total;
}

} // namespace

DWORD CD3DApplication::GetVideoMemory()
{
    if (m_bVideoMemoryAsked && m_nVideoMemory != 0)
        return m_nVideoMemory;
    return DirectDrawVideoMemory();
}
