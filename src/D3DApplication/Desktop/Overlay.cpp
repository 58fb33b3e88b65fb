/*
 * Brings up DirectDraw in a fixed order: library, entry point, object, cooperative level, primary
 * surface, pixel format. The free function does the work on references, and COverlay applies it to
 * its own members and releases them again.
 */
#include "Overlay.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/Window.h"

HRESULT OpenDirectDraw(IDirectDraw7*& pDirectDraw, IDirectDrawSurface7*& pPrimary, PixelFormatInfo& format)
{
    HMODULE library = LoadLibraryA("DDRAW.DLL");
    if (library == nullptr) {
        LogPrintf("Error at COverlay::InitDirectDraw failed to load DDRAW.DLL\n");
        return E_FAIL;
    }
    auto create = reinterpret_cast<PFN_DirectDrawCreateEx>(GetProcAddress(library, "DirectDrawCreateEx"));
    if (create == nullptr) {
        LogPrintf("Error failed to load function DirectDrawCreateEx from dll.\n");
        return E_FAIL;
    }
    // A failure after this point leaves the object, and later the primary, in the caller's
    // pointers, so the caller still has to release them.
    HRESULT hr = create(nullptr, reinterpret_cast<LPVOID*>(&pDirectDraw), IID_IDirectDraw7, nullptr);
    if (FAILED(hr)) {
        LogPrintf("Error failed to creat IID_IDirectDraw7.\n");
        return hr;
    }
    // Must come before CreateSurface, which DirectDraw refuses until a cooperative level is set.
    // DDSCL_NORMAL shares the screen with other windows.
    hr = pDirectDraw->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL);
    if (FAILED(hr)) {
        LogPrintf("Error failed to set cooperative level to DDSCL_NORMAL.\n");
        return hr;
    }
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = pDirectDraw->CreateSurface(&desc, &pPrimary, nullptr);
    if (FAILED(hr)) {
        LogPrintf("Failed to creat surface.\n");
        return hr;
    }
    hr = GetPixelFormatInfo(pPrimary, format);
    if (FAILED(hr))
        LogPrintf("Failed to get pixel format from surface.\n");
    return hr;
}

HRESULT COverlay::InitDirectDraw()
{
    return OpenDirectDraw(m_pDirectDraw, m_pPrimary, m_PixelFormat);
}

void COverlay::ReleaseDirectDraw()
{
    // The surface goes before the object that made it, and clearing both pointers makes a repeated
    // call harmless.
    if (m_pPrimary != nullptr)
        m_pPrimary->Release();
    m_pPrimary = nullptr;
    if (m_pDirectDraw != nullptr)
        m_pDirectDraw->Release();
    m_pDirectDraw = nullptr;
}
