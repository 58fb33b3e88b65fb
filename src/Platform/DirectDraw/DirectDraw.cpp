#include "Platform/DirectDraw/DirectDraw.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Kernel/Modules.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Platform::DirectDraw {
namespace {

Faults& State()
{
    static Faults faults;
    return faults;
}

void RegisterExports()
{
    RegisterModule("ddraw", {{"DirectDrawCreateEx", ExportedFunction(&DirectDrawCreateEx)},
                             {"DirectDrawEnumerateExA", ExportedFunction(&DirectDrawEnumerateExA)}});
}

class PrimaryDriver final : public RefCounted<IDirectDraw7> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IDirectDraw7, object);
    }
    HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, DWORD* total, DWORD* free) override
    {
        if (caps == nullptr || (total == nullptr && free == nullptr))
            return DDERR_INVALIDPARAMS;
        if (State().failVideoMemory)
            return DDERR_GENERIC;
        const auto& adapters = GetReferenceDeviceConfig().adapters;
        ULONGLONG memory = 0;
        if ((caps->dwCaps & DDSCAPS_VIDEOMEMORY) != 0 && !adapters.empty())
            memory = std::min<ULONGLONG>(VideoMemoryOf(adapters.front()), std::numeric_limits<DWORD>::max());
        if (total != nullptr)
            *total = static_cast<DWORD>(memory);
        if (free != nullptr)
            *free = static_cast<DWORD>(memory);
        return DD_OK;
    }
};

// A driver GUID per adapter ordinal, as stable as the configuration.
GUID DriverGuid(size_t ordinal)
{
    return GUID{
        0x67685559, 0x3106, 0x11D0, {0xB9, 0x71, 0x00, 0xAA, 0x00, 0x34, 0x2F, static_cast<BYTE>(ordinal)}};
}

} // namespace

Faults& ConfigureFaults()
{
    return State();
}

void Reset()
{
    State() = Faults{};
    RegisterExports();
}

bool RegisterDirectDrawModule()
{
    static const bool registered = [] {
        RegisterExports();
        return true;
    }();
    return registered;
}

} // namespace Platform::DirectDraw

HRESULT DirectDrawCreateEx(GUID* lpGuid, LPVOID* lplpDD, REFIID iid, IUnknown* pUnkOuter)
{
    if (lplpDD == nullptr || pUnkOuter != nullptr || !(iid == IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    *lplpDD = nullptr;
    if (Platform::DirectDraw::State().failCreate || lpGuid != nullptr)
        return DDERR_NODIRECTDRAWHW;
    *lplpDD = static_cast<IDirectDraw7*>(new Platform::DirectDraw::PrimaryDriver());
    return DD_OK;
}

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA lpCallback, LPVOID lpContext, DWORD dwFlags)
{
    if (lpCallback == nullptr)
        return DDERR_INVALIDPARAMS;
    std::string description = "Primary Display Driver";
    std::string name = "display";
    if (!lpCallback(nullptr, description.data(), name.data(), lpContext, nullptr))
        return DD_OK;
    if ((dwFlags & DDENUM_ATTACHEDSECONDARYDEVICES) == 0)
        return DD_OK;
    // A copy: the callback may change the configuration.
    const auto adapters = Platform::GetReferenceDeviceConfig().adapters;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const Platform::ReferenceAdapterConfig& adapter = adapters[i];
        if (!adapter.attachedToDesktop || adapter.mirroring)
            continue;
        GUID guid = Platform::DirectDraw::DriverGuid(i);
        description = adapter.identifier.Description;
        name = adapter.identifier.DeviceName;
        if (!lpCallback(&guid, description.data(), name.data(), lpContext, adapter.monitor))
            break;
    }
    return DD_OK;
}
