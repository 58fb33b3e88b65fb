// The WMI query and the monitor's device id.
#include "D3DApplication/Shared/AdapterMemory.h"

#include "D3DApplication/Shared/AdapterMemoryQuery.h"
#include "D3DApplication/Shared/ScopedBstr.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/DirectDraw/DirectDraw.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/CodePages.h"
#include "Platform/Win32/Com.h"
#include "Platform/Windows/Displays.h"
#include "Platform/Wmi/Wbem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>

namespace {

// The size of the array in QueryWmi and the number asked for in its single fetch; controllers
// beyond it are not looked at.
constexpr ULONG kControllersFetched = 10;
constexpr LONG kFetchTimeoutMs = 5000;

using CoSetProxyBlanketFunction = HRESULT (*)(IUnknown*, DWORD, DWORD, WCHAR*, DWORD, DWORD,
                                              RPC_AUTH_IDENTITY_HANDLE, DWORD);

// Lets WMI act under the caller's identity on calls through this proxy. Without ole32.dll or its
// export the proxy keeps its default settings and the query goes on.
void SetProxyBlanket(IWbemServices* services)
{
    HMODULE ole32 = LoadLibraryA("ole32.dll");
    if (ole32 == nullptr)
        return;
    if (auto setBlanket =
            reinterpret_cast<CoSetProxyBlanketFunction>(GetProcAddress(ole32, "CoSetProxyBlanket")))
        setBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    // Gives back only the reference that LoadLibraryA took above.
    FreeLibrary(ole32);
}

// The first controller whose PNPDeviceID contains the device id decides; true when
// its AdapterRAM was read. Takes over the controllers' references.
bool ReadMatchingAdapterRam(IWbemClassObject** controllers, ULONG count, const wchar_t* deviceId,
                            DWORD& adapterRam)
{
    bool matched = false;
    bool success = false;
    // The loop runs on after a match, because the remaining controllers still have to be adopted
    // for their references to be released.
    for (ULONG i = 0; i < count; ++i) {
        const auto controller = ComReference<IWbemClassObject>::Adopt(controllers[i]);
        if (!matched) {
            VARIANT id;
            VariantInit(&id);
            // The type is checked before bstrVal is read, as a VARIANT is a union. The search is
            // for a part of the text, since PNPDeviceID carries an instance suffix after the
            // hardware id; it respects case.
            if (SUCCEEDED(controller->Get(L"PNPDeviceID", 0, &id, nullptr, nullptr)) && id.vt == VT_BSTR &&
                id.bstrVal != nullptr && std::wcsstr(id.bstrVal, deviceId) != nullptr) {
                matched = true;
                VARIANT ram;
                VariantInit(&ram);
                if (SUCCEEDED(controller->Get(L"AdapterRAM", 0, &ram, nullptr, nullptr))) {
                    // WMI hands its unsigned 32-bit value over as a signed LONG. The cast restores
                    // sizes from 2 GB up: -2147483648 becomes 2147483648.
                    adapterRam = static_cast<DWORD>(ram.lVal);
                    success = true;
                }
                VariantClear(&ram);
            }
            VariantClear(&id);
        }
    }
    return success;
}

bool QueryWmi(const wchar_t* deviceId, DWORD& adapterRam)
{
    ComReference<IWbemLocator> locator;
    ComReference<IWbemServices> services;
    ComReference<IEnumWbemClassObject> enumerator;
    bool success = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                   reinterpret_cast<void**>(locator.Receive()))) &&
        locator) {
        const ScopedBstr resource(L"\\\\.\\root\\cimv2");
        if (SUCCEEDED(locator->ConnectServer(resource.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                             services.Receive()))) {
            // Has to come before the enumeration is requested, so that this call already uses the
            // new settings.
            SetProxyBlanket(services.Get());
            const ScopedBstr query(L"Win32_VideoController");
            if (SUCCEEDED(services->CreateInstanceEnum(query.Get(), 0, nullptr, enumerator.Receive()))) {
                IWbemClassObject* controllers[kControllersFetched]{};
                ULONG returned = 0;
                enumerator->Reset();
                // The result is not needed: with fewer than ten controllers or after a timeout,
                // `returned` tells how many entries are filled, and it starts at 0.
                enumerator->Next(kFetchTimeoutMs, kControllersFetched, controllers, &returned);
                success = ReadMatchingAdapterRam(controllers, returned, deviceId, adapterRam);
            }
        }
    }
    return success; // the enumerator, services and locator are released in that order
}

bool SameNameIgnoringCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    // At least one text has ended here; they are equal only if both have, so "DISPLAY1" does not
    // match "DISPLAY10".
    return *a == *b;
}

// The first display device that is attached, not a mirroring driver, and has the
// driver's name (case aside).
bool FindDeviceId(const char* driverName, wchar_t (&deviceId)[512])
{
    DISPLAY_DEVICEA device{};
    // EnumDisplayDevicesA requires the structure's size to be set before the call.
    device.cb = sizeof(device);
    for (DWORD number = 0; EnumDisplayDevicesA(nullptr, number, &device, 0); ++number) {
        if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0 ||
            (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0 ||
            !SameNameIgnoringCase(device.DeviceName, driverName))
            continue;
        deviceId[0] = 0;
        const int written = MultiByteToWideChar(CP_ACP, 0, device.DeviceID, -1, deviceId, 512);
        // The count includes the terminating zero, so a 10-character id gives 11. The index is
        // held to 511, the last element; a failed conversion gives 0 and leaves an empty text.
        deviceId[written > 0 ? std::min(written, 511) : 0] = 0;
        return true;
    }
    return false;
}

} // namespace

BOOL DDrawEnumMonitorCallback(GUID* guid, LPSTR, LPSTR driverName, LPVOID context, HMONITOR monitor)
{
    auto* search = static_cast<MonitorDriverSearch*>(context);
    // TRUE tells DirectDraw to go on, so the entries of other monitors are passed over. The
    // enumeration also continues after a match, and a later match would overwrite an earlier one.
    if (search == nullptr || monitor != search->hMonitor)
        return TRUE;
    search->found = TRUE;
    if (driverName != nullptr) {
        std::strncpy(search->driverName, driverName, sizeof(search->driverName) - 1);
        // strncpy writes no zero when the name fills all 511 characters, so the last byte is set
        // here.
        search->driverName[sizeof(search->driverName) - 1] = 0;
    }
    if (guid != nullptr)
        search->guid = *guid;
    return TRUE;
}

// Goes in two steps: DirectDraw turns the monitor into a driver name, then FindDeviceId turns that
// name into the device id.
HRESULT GetDeviceIdFromMonitor(HMONITOR monitor, wchar_t (&deviceId)[512])
{
    HMODULE ddraw = LoadLibraryA("ddraw.dll");
    if (ddraw == nullptr)
        return E_FAIL;
    MonitorDriverSearch search{};
    search.hMonitor = monitor;
    // If the export is missing, `found` keeps its zero from the initialization and the function
    // ends in E_FAIL.
    if (auto enumerate =
            reinterpret_cast<PFN_DirectDrawEnumerateExA>(GetProcAddress(ddraw, "DirectDrawEnumerateExA")))
        enumerate(DDrawEnumMonitorCallback, &search, DDENUM_ATTACHEDSECONDARYDEVICES);
    if (search.found && FindDeviceId(search.driverName, deviceId))
        return S_OK; // the library stays loaded, as it always has
    FreeLibrary(ddraw);
    return E_FAIL;
}

HRESULT AdapterMemoryQuery::QueryForMonitor(HMONITOR monitor, DWORD& adapterRam, QueryById query)
{
    wchar_t deviceId[512]{};
    const HRESULT found = GetDeviceIdFromMonitor(monitor, deviceId);
    // Cleared before the first return, so the caller gets 0 when no device id is found.
    adapterRam = 0;
    if (FAILED(found))
        return E_FAIL;
    // Fails if the thread already uses COM with another threading model. COM is usable then too,
    // so the query runs regardless of the result.
    const HRESULT initialized = CoInitialize(nullptr);
    const bool success = query(deviceId, adapterRam);
    // Every successful CoInitialize, including S_FALSE for a thread already initialized, needs its
    // own CoUninitialize; a failed one must not get any. The query has to release its COM objects
    // before it returns, as QueryWmi does.
    if (SUCCEEDED(initialized))
        CoUninitialize();
    if (!success)
        adapterRam = 0;
    return success ? S_OK : E_FAIL;
}

HRESULT QueryAdapterRamWmi(HMONITOR monitor, DWORD& adapterRam)
{
    return AdapterMemoryQuery::QueryForMonitor(monitor, adapterRam, QueryWmi);
}
