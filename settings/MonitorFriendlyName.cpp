// A monitor's own name ("DELL U2412M") as WMI reads it from the display's data: the
// device strings only say "Generic PnP Monitor". WMI's instances are matched to the
// monitor by the hardware id both ids carry as their second part.
#include "settings/SettingsDlg.h"

#include "D3DApplication/Shared/ScopedBstr.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/Win32/CodePages.h"
#include "Platform/Win32/Com.h"
#include "Platform/Wmi/Wbem.h"

#include <algorithm>
#include <array>

namespace {

constexpr const wchar_t* kWmiNamespace = L"ROOT\\WMI";
constexpr const wchar_t* kQueryLanguage = L"WQL";
constexpr const wchar_t* kMonitorIdQuery = L"SELECT * FROM WmiMonitorID";
constexpr LONG kMonitorIdQueryFlags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY;
constexpr LONG kMaxFriendlyNameLength = 64;
constexpr size_t kDeviceIdCapacity = 128;
constexpr wchar_t kDeviceIdSeparator = L'\\';

// A property's value, cleared when it goes.
class ScopedVariant {
public:
    // Starts as VT_EMPTY, so clearing it is harmless and the type checks fail when a property was
    // never written into it.
    ScopedVariant() { VariantInit(&m_Value); }
    ~ScopedVariant() { VariantClear(&m_Value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* Out() { return &m_Value; }
    const VARIANT* operator->() const { return &m_Value; }

private:
    VARIANT m_Value;
};

std::wstring WideDeviceId(const char* deviceId)
{
    // The extra zeroed element is never offered to the conversion, so the text ends in a null even
    // when the other 128 are filled.
    std::array<wchar_t, kDeviceIdCapacity + 1> wide{};
    const int written =
        MultiByteToWideChar(CP_ACP, 0, deviceId, -1, wide.data(), static_cast<int>(wide.size() - 1));
    return written > 0 ? std::wstring(wide.data()) : std::wstring();
}

// The name from the character codes of the array's first elements: as many as the
// reported length, but never more than the array holds or the name's maximum.
std::string NameFromCodes(SAFEARRAY* codes, LONG length)
{
    LONG lower = 0;
    LONG upper = -1;
    if (SafeArrayGetLBound(codes, 1, &lower) != S_OK || SafeArrayGetUBound(codes, 1, &upper) != S_OK)
        return {};
    // Both bounds are inclusive, hence the + 1; 64-bit arithmetic keeps extreme bounds from
    // overflowing.
    const LONGLONG elements = static_cast<LONGLONG>(upper) - lower + 1;
    // With a reported length of 6 and bounds 0 to 12, the least of 6, 13 and 64 gives 6
    // characters; an empty array gives 0 and so an empty name.
    const LONGLONG count = std::min<LONGLONG>({length, elements, kMaxFriendlyNameLength});
    std::string name;
    for (LONG i = 0; i < count; ++i) {
        LONG index = lower + i;
        LONG code = 0;
        SafeArrayGetElement(codes, &index, &code);
        name.push_back(static_cast<char>(code & 0xFF));
    }
    return name;
}

// The instance's friendly name when its id names the monitor; false otherwise.
bool ReadMatchingName(IWbemClassObject* instance, const std::wstring& monitorToken, std::string& name)
{
    ScopedVariant instanceName;
    if (FAILED(instance->Get(L"InstanceName", 0, instanceName.Out(), nullptr, nullptr)) ||
        instanceName->vt != VT_BSTR || instanceName->bstrVal == nullptr)
        return false;
    const std::wstring token = GetDeviceIdToken(instanceName->bstrVal);
    // Rejecting an empty token keeps an instance without a second id part from matching a monitor
    // whose own id has none.
    if (token.empty() || token != monitorToken)
        return false;
    ScopedVariant length;
    ScopedVariant codes;
    instance->Get(L"UserFriendlyNameLength", 0, length.Out(), nullptr, nullptr);
    instance->Get(L"UserFriendlyName", 0, codes.Out(), nullptr, nullptr);
    // WMI delivers 16-bit unsigned values as VT_I4; another type counts as length 0, which ends in
    // false below.
    const LONG nameLength = length->vt == VT_I4 ? length->lVal : 0;
    // name is written only past this test, so a matching instance without a usable name leaves an
    // earlier result alone. The elements must be VT_I4 because NameFromCodes reads each one into a
    // LONG.
    if (codes->vt != (VT_ARRAY | VT_I4) || codes->parray == nullptr || nameLength <= 0)
        return false;
    name = NameFromCodes(codes->parray, nameLength);
    return true;
}

} // namespace

// Walks the parts between backslashes and counts only non-empty ones. For DISPLAY\ABC1234\5 the
// first part ends at 7, the second runs from 8 up to 15, and ABC1234 is returned; fewer than two
// parts give an empty text.
std::wstring GetDeviceIdToken(const std::wstring& deviceId)
{
    size_t part = 0;
    size_t start = 0;
    while (start < deviceId.size()) {
        const size_t end = std::min(deviceId.find(kDeviceIdSeparator, start), deviceId.size());
        if (end > start && ++part == 2)
            return deviceId.substr(start, end - start);
        start = end + 1;
    }
    return {};
}

// Needs COM initialised on the calling thread. Failing to create the locator, to connect or to
// start the query gives an empty name, as does finding no match.
std::string QueryMonitorFriendlyName(const DISPLAY_DEVICEA& monitor)
{
    const std::wstring monitorToken = GetDeviceIdToken(WideDeviceId(monitor.DeviceID));
    ComReference<IWbemLocator> locator;
    ComReference<IWbemServices> services;
    ComReference<IEnumWbemClassObject> instances;
    std::string name;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.Receive()))) ||
        !locator)
        return name;
    const ScopedBstr resource(kWmiNamespace);
    if (FAILED(locator->ConnectServer(resource.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      services.Receive())))
        return name;
    // WMI acts under the caller's identity, so the proxy has to allow impersonation before the
    // query is sent through it.
    CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    const ScopedBstr language(kQueryLanguage);
    const ScopedBstr query(kMonitorIdQuery);
    if (FAILED(services->ExecQuery(language.Get(), query.Get(), kMonitorIdQueryFlags, nullptr,
                                   instances.Receive())))
        return name;
    for (;;) {
        IWbemClassObject* next = nullptr;
        ULONG returned = 0;
        // The end of the results is a success code with returned at 0, so both tests are needed to
        // leave the loop.
        if (FAILED(instances->Next(WBEM_INFINITE, 1, &next, &returned)) || returned == 0)
            break;
        const auto instance = ComReference<IWbemClassObject>::Adopt(next);
        // Later matching instances replace earlier ones.
        ReadMatchingName(instance.Get(), monitorToken, name);
    }
    return name;
}
