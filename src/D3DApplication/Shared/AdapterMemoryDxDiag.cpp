// The adapter memory through the DirectX diagnostic provider.
#include "D3DApplication/Shared/AdapterMemory.h"

#include "D3DApplication/Shared/AdapterMemoryQuery.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/DxDiag/DxDiag.h"
#include "Platform/Win32/Com.h"

#include <cwchar>
#include <cwctype>
#include <limits>

namespace {

constexpr DWORD kNameLength = 256;
constexpr DWORD kDigitsRead = 256;
// 64 bits wide, so that the product in MegabytesToBytes is not cut to 32 bits.
constexpr ULONGLONG kMegabyte = 1048576;

// The leading decimal number of the text in bytes; more than 32 bits hold gives
// 0xFFFFFFFF rather than the low bits of the product.
DWORD MegabytesToBytes(const wchar_t* text)
{
    constexpr ULONGLONG kLargest = std::numeric_limits<DWORD>::max();
    ULONGLONG megabytes = 0;
    // The terminating zero is not a digit, so the loop stops there or at the space in "1024 MB".
    // Text without a leading digit gives 0.
    for (DWORD i = 0; i < kDigitsRead && std::iswdigit(static_cast<wint_t>(text[i])); ++i) {
        megabytes = megabytes * 10 + static_cast<ULONGLONG>(text[i] - L'0');
        // Leaving here keeps `megabytes` within 32 bits, so neither the next multiplication by ten
        // nor the one by kMegabyte can overflow 64 bits.
        if (megabytes > kLargest)
            return static_cast<DWORD>(kLargest);
    }
    const ULONGLONG bytes = megabytes * kMegabyte;
    // "1024 MB" gives 1073741824. "4096 MB" would be 4294967296, one more than a DWORD holds, and
    // becomes 0xFFFFFFFF.
    return static_cast<DWORD>(bytes > kLargest ? kLargest : bytes);
}

// Whether the text property exists and contains the device id.
bool PropertyContains(IDxDiagContainer* device, const wchar_t* name, const wchar_t* deviceId)
{
    VARIANT value;
    VariantInit(&value);
    const bool contains = SUCCEEDED(device->GetProp(name, &value)) && value.vt == VT_BSTR &&
                          value.bstrVal != nullptr && std::wcsstr(value.bstrVal, deviceId) != nullptr;
    // Frees the text that GetProp returned, so it must come after the search. It is also correct
    // for a VARIANT left empty by a failed call.
    VariantClear(&value);
    return contains;
}

// Leaves adapterRam as it was when the property is missing or is not text.
bool ReadDisplayMemory(IDxDiagContainer* device, DWORD& adapterRam)
{
    VARIANT value;
    VariantInit(&value);
    const bool read = SUCCEEDED(device->GetProp(L"szDisplayMemoryEnglish", &value)) && value.vt == VT_BSTR &&
                      value.bstrVal != nullptr;
    if (read)
        adapterRam = MegabytesToBytes(value.bstrVal);
    VariantClear(&value);
    return read;
}

// Every display device in turn; the last one that matches decides.
bool ReadMatchingDevices(IDxDiagContainer* displays, const wchar_t* deviceId, DWORD& adapterRam)
{
    DWORD count = 0;
    if (FAILED(displays->GetNumberOfChildContainers(&count)))
        return false;
    bool success = false;
    for (DWORD i = 0; i < count; ++i) {
        wchar_t name[kNameLength]{};
        ComReference<IDxDiagContainer> device;
        // Each step needs the one before it: the name opens the container, and the memory is read
        // only after the device id has matched. A failure skips this device and the loop goes on
        // to the next.
        if (SUCCEEDED(displays->EnumChildContainerNames(i, name, kNameLength)) &&
            SUCCEEDED(displays->GetChildContainer(name, device.Receive())) && device &&
            PropertyContains(device.Get(), L"szKeyDeviceID", deviceId) &&
            ReadDisplayMemory(device.Get(), adapterRam))
            success = true;
    }
    return success;
}

bool QueryDxDiag(const wchar_t* deviceId, DWORD& adapterRam)
{
    ComReference<IDxDiagProvider> provider;
    ComReference<IDxDiagContainer> root;
    ComReference<IDxDiagContainer> displays;
    bool success = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                                   reinterpret_cast<void**>(provider.Receive()))) &&
        provider) {
        DXDIAG_INIT_PARAMS params{};
        // The provider checks the structure's size and header version and refuses to initialize
        // without them.
        params.dwSize = sizeof(params);
        params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
        // Leaves out the check of driver signatures, which can be slow and is not needed for the
        // memory size.
        params.bAllowWHQLChecks = FALSE;
        // Initialize has to succeed before the provider hands out its root container; the display
        // devices are a named child of that root.
        if (SUCCEEDED(provider->Initialize(&params)) &&
            SUCCEEDED(provider->GetRootContainer(root.Receive())) &&
            SUCCEEDED(root->GetChildContainer(L"DxDiag_DisplayDevices", displays.Receive())))
            success = ReadMatchingDevices(displays.Get(), deviceId, adapterRam);
    }
    return success; // the displays, root and provider are released in that order
}

} // namespace

// Shares the monitor lookup, the COM setup and the zero on failure with QueryAdapterRamWmi; only
// the query function differs.
HRESULT QueryAdapterRamDxDiag(HMONITOR monitor, DWORD& adapterRam)
{
    return AdapterMemoryQuery::QueryForMonitor(monitor, adapterRam, QueryDxDiag);
}
