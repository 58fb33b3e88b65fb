/*
 * Answers WMI requests for video controllers and monitors inside the process. A client creates the
 * locator through COM, connects to one of two namespaces, and gets an enumerator by class name or
 * by a plain SELECT query; the enumerator hands out objects whose properties are read as VARIANTs.
 * The instances come from a script when one is set, otherwise from the adapters of the reference
 * device configuration. Faults and scripts are process-wide state read at the time of each call,
 * and the locator must be registered before COM can create it.
 */
#include "Platform/Wmi/Wbem.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Platform::Wmi {
namespace {

constexpr const wchar_t* kCimv2Namespace = L"\\\\.\\root\\cimv2";
constexpr const wchar_t* kWmiNamespace = L"ROOT\\WMI";
constexpr const wchar_t* kVideoControllerClass = L"Win32_VideoController";
constexpr const wchar_t* kMonitorIdClass = L"WmiMonitorID";
constexpr const wchar_t* kQueryLanguage = L"WQL";
constexpr const wchar_t* kSelectAllFrom = L"SELECT * FROM ";
// WMI's friendly-name arrays have room for the 13 characters of a display's name
// descriptor; shorter names are padded with zeros.
constexpr size_t kFriendlyNameSlots = 13;

// Built on first use, so it is ready even when another static initializer asks for it.
Faults& State()
{
    static Faults faults;
    return faults;
}

// No value means the configured adapters are reported; a script holding an empty list means there
// are no controllers at all.
std::optional<std::vector<ScriptedVideoController>>& ControllerScript()
{
    static std::optional<std::vector<ScriptedVideoController>> script;
    return script;
}

std::optional<std::vector<ScriptedMonitorId>>& MonitorScript()
{
    static std::optional<std::vector<ScriptedMonitorId>> script;
    return script;
}

// AdapterRAM is a 32-bit property, so larger sizes stop at the DWORD maximum instead of wrapping:
// 8 GiB becomes 0xFFFFFFFF, not 0. The bits are then carried in a signed LONG, so 3 GiB
// (3221225472) reads as -1073741824 until the client casts it back to DWORD.
LONG ReportedRam(ULONGLONG bytes)
{
    return static_cast<LONG>(
        static_cast<DWORD>(std::min<ULONGLONG>(bytes, std::numeric_limits<DWORD>::max())));
}

// Widens one char at a time without decoding, which holds for ASCII text; a multi-byte character
// would become several wide ones.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

bool SameTextIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    }
    // The loop ends when either text does; they are equal only if both ended together, so a mere
    // prefix does not match. Neither pointer may be null.
    return *a == *b;
}

// A property's value: null, a text, a number or an array of numbers.
using PropertyValue = std::variant<std::monostate, std::wstring, LONG, std::vector<LONG>>;
using Instance = std::vector<std::pair<std::wstring, PropertyValue>>;

// Overwrites the VARIANT without clearing it, so it must hold nothing that needs freeing. The
// string or array made here belongs to the receiver, who frees it with VariantClear.
void ToVariant(const PropertyValue& property, VARIANT& value)
{
    if (const auto* text = std::get_if<std::wstring>(&property)) {
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text->c_str());
    } else if (const auto* number = std::get_if<LONG>(&property)) {
        value.vt = VT_I4;
        value.lVal = *number;
    } else if (const auto* numbers = std::get_if<std::vector<LONG>>(&property)) {
        value.vt = VT_ARRAY | VT_I4;
        value.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(numbers->size()));
        LONG* elements = nullptr;
        // Locks the array and gives direct access to its elements; the matching unaccess call must
        // follow, since a locked array cannot be destroyed.
        SafeArrayAccessData(value.parray, reinterpret_cast<void**>(&elements));
        std::copy(numbers->begin(), numbers->end(), elements);
        SafeArrayUnaccessData(value.parray);
    } else {
        value.vt = VT_NULL;
    }
}

// An absent value still yields a property: Get then succeeds with VT_NULL, whereas a name the
// instance lacks gives WBEM_E_NOT_FOUND.
template <typename T> PropertyValue OptionalValue(const std::optional<T>& value)
{
    return value ? PropertyValue(*value) : PropertyValue();
}

// Holds its own copy of the properties, so it stays usable after the enumerator is gone or the
// script changes.
class ClassObject final : public RefCounted<IWbemClassObject> {
public:
    explicit ClassObject(Instance instance) : m_Instance(std::move(instance)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IWbemClassObject, object);
    }
    HRESULT Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE*, LONG*) override
    {
        if (name == nullptr || value == nullptr)
            return E_INVALIDARG;
        // Leaves the value VT_EMPTY when the name is not found. Whatever the VARIANT held before
        // is dropped, not freed.
        VariantInit(value);
        for (const auto& [propertyName, property] : m_Instance) {
            if (SameTextIgnoringCase(name, propertyName.c_str())) {
                ToVariant(property, *value);
                return WBEM_S_NO_ERROR;
            }
        }
        return WBEM_E_NOT_FOUND;
    }

private:
    Instance m_Instance;
};

// Walks a list fixed at creation; later changes to scripts or configuration show only in a new
// enumerator.
class Enumerator final : public RefCounted<IEnumWbemClassObject> {
public:
    explicit Enumerator(std::vector<Instance> instances) : m_Instances(std::move(instances)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IEnumWbemClassObject, object);
    }
    HRESULT Reset() override
    {
        m_Next = 0;
        return WBEM_S_NO_ERROR;
    }
    // The time-out is ignored because the instances are already in memory. With two instances, a
    // call for five returns two and WBEM_S_FALSE; that is a success code, so callers must look at
    // the returned count.
    HRESULT Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override
    {
        if (objects == nullptr || returned == nullptr)
            return E_INVALIDARG;
        *returned = 0;
        // Every object handed out is a new one that the caller has to release.
        while (*returned < count && m_Next < m_Instances.size())
            objects[(*returned)++] = new ClassObject(m_Instances[m_Next++]);
        return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

private:
    std::vector<Instance> m_Instances;
    size_t m_Next = 0;
};

Instance VideoControllerInstance(const std::string& pnpDeviceId, ULONGLONG adapterRam)
{
    return {{L"PNPDeviceID", Wide(pnpDeviceId)}, {L"AdapterRAM", ReportedRam(adapterRam)}};
}

// A script replaces the configured adapters entirely; the two are never merged.
std::vector<Instance> VideoControllers()
{
    std::vector<Instance> controllers;
    if (ControllerScript()) {
        for (const ScriptedVideoController& controller : *ControllerScript())
            controllers.push_back(VideoControllerInstance(controller.pnpDeviceId, controller.adapterRam));
        return controllers;
    }
    for (const ReferenceAdapterConfig& adapter : GetReferenceDeviceConfig().adapters)
        controllers.push_back(VideoControllerInstance(PnpDeviceIdOf(adapter), VideoMemoryOf(adapter)));
    return controllers;
}

Instance MonitorIdInstance(const ScriptedMonitorId& monitor)
{
    return {{L"InstanceName", Wide(monitor.instanceName)},
            {L"UserFriendlyNameLength", OptionalValue(monitor.userFriendlyNameLength)},
            {L"UserFriendlyName", OptionalValue(monitor.userFriendlyName)}};
}

// The adapter's position goes into the instance name, which keeps two monitors of the same model
// apart: hardware id ABC1234 at position 1 ends in UID1_0.
ScriptedMonitorId MonitorIdOf(const ReferenceAdapterConfig& adapter, size_t position)
{
    char instance[96];
    // Cuts the name at 95 characters if the hardware id is very long.
    std::snprintf(instance, sizeof instance, "DISPLAY\\%s\\4&1a0b2c3d&0&UID%zu_0",
                  adapter.monitorHardwareId.c_str(), position);
    // Without a friendly name the monitor reports a null array and a length of 0.
    ScriptedMonitorId monitor{instance, std::nullopt, 0};
    if (!adapter.monitorFriendlyName.empty()) {
        std::vector<LONG> codes = CharacterCodes(adapter.monitorFriendlyName);
        // The length is taken before padding: a name of 7 characters reports 7, while its array
        // grows to 13 with six zeros. Longer names are kept whole, as the resize never shrinks.
        monitor.userFriendlyNameLength = static_cast<LONG>(codes.size());
        codes.resize(std::max(codes.size(), kFriendlyNameSlots), 0);
        monitor.userFriendlyName = std::move(codes);
    }
    return monitor;
}

std::vector<Instance> MonitorIds()
{
    std::vector<Instance> monitors;
    if (MonitorScript()) {
        for (const ScriptedMonitorId& monitor : *MonitorScript())
            monitors.push_back(MonitorIdInstance(monitor));
        return monitors;
    }
    const auto& adapters = GetReferenceDeviceConfig().adapters;
    for (size_t i = 0; i < adapters.size(); ++i)
        monitors.push_back(MonitorIdInstance(MonitorIdOf(adapters[i], i)));
    return monitors;
}

// The namespaces and the classes each one holds.
enum class WmiNamespace { Cimv2, Wmi };

// A class exists in its own namespace only; asking for the monitor class in cimv2 gives
// WBEM_E_INVALID_CLASS and leaves the list untouched.
HRESULT InstancesOf(WmiNamespace space, const wchar_t* className, std::vector<Instance>& instances)
{
    if (space == WmiNamespace::Cimv2 && SameTextIgnoringCase(className, kVideoControllerClass))
        instances = VideoControllers();
    else if (space == WmiNamespace::Wmi && SameTextIgnoringCase(className, kMonitorIdClass))
        instances = MonitorIds();
    else
        return WBEM_E_INVALID_CLASS;
    return WBEM_S_NO_ERROR;
}

// The class of "SELECT * FROM <class>", the keywords in any case; false for any
// other query.
bool SelectedClass(const wchar_t* query, std::wstring& className)
{
    const std::wstring text(query);
    const std::wstring prefix(kSelectAllFrom);
    // The prefix must match with its single spaces, and at least one character has to follow it.
    if (text.size() <= prefix.size() ||
        !SameTextIgnoringCase(text.substr(0, prefix.size()).c_str(), prefix.c_str()))
        return false;
    className = text.substr(prefix.size());
    while (!className.empty() && std::iswspace(static_cast<wint_t>(className.back())))
        className.pop_back();
    // Any blank left inside the name means more text follows, so a query with a WHERE clause is
    // refused instead of being answered unfiltered.
    return !className.empty() && className.find_first_of(L" \t") == std::wstring::npos;
}

// Bound to one namespace when connected; that alone decides which class it can enumerate.
class Services final : public RefCounted<IWbemServices> {
public:
    explicit Services(WmiNamespace space) : m_Namespace(space) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IWbemServices, object);
    }
    HRESULT CreateInstanceEnum(const BSTR filter, LONG, IWbemContext*, IEnumWbemClassObject** result) override
    {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = nullptr;
        // Checked on every call, so setting the fault also affects services that are already
        // connected.
        if (State().failEnumeration)
            return WBEM_E_FAILED;
        // The filter is the class name, and a null one is refused.
        return filter == nullptr ? WBEM_E_INVALID_CLASS : Enumerate(filter, result);
    }
    HRESULT ExecQuery(const BSTR language, const BSTR query, LONG, IWbemContext*,
                      IEnumWbemClassObject** result) override
    {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = nullptr;
        if (State().failEnumeration)
            return WBEM_E_FAILED;
        if (language == nullptr || !SameTextIgnoringCase(language, kQueryLanguage))
            return WBEM_E_INVALID_QUERY_TYPE;
        std::wstring className;
        if (query == nullptr || !SelectedClass(query, className))
            return WBEM_E_INVALID_QUERY;
        return Enumerate(className.c_str(), result);
    }

private:
    // Writes the result only on success, so both callers set it to null first.
    HRESULT Enumerate(const wchar_t* className, IEnumWbemClassObject** result) const
    {
        std::vector<Instance> instances;
        const HRESULT hr = InstancesOf(m_Namespace, className, instances);
        if (SUCCEEDED(hr))
            *result = new Enumerator(std::move(instances));
        return hr;
    }

    WmiNamespace m_Namespace;
};

class Locator final : public RefCounted<IWbemLocator> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IWbemLocator, object);
    }
    HRESULT ConnectServer(const BSTR resource, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                          IWbemContext*, IWbemServices** result) override
    {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = nullptr;
        if (State().refuseConnection)
            return E_ACCESSDENIED;
        if (resource != nullptr && SameTextIgnoringCase(resource, kCimv2Namespace))
            *result = new Services(WmiNamespace::Cimv2);
        else if (resource != nullptr && SameTextIgnoringCase(resource, kWmiNamespace))
            *result = new Services(WmiNamespace::Wmi);
        else
            return WBEM_E_INVALID_NAMESPACE;
        return WBEM_S_NO_ERROR;
    }
};

} // namespace

// Gives the live state, not a copy: a change through the reference counts from the next call on.
Faults& ConfigureFaults()
{
    return State();
}

// Goes back to no faults and the configured adapters. The COM registration stays, and enumerators
// already handed out keep their lists.
void Reset()
{
    State() = Faults{};
    ControllerScript().reset();
    MonitorScript().reset();
}

// Stays in force until the next script or Reset.
void ScriptVideoControllers(std::vector<ScriptedVideoController> controllers)
{
    ControllerScript() = std::move(controllers);
}

void ScriptMonitorIds(std::vector<ScriptedMonitorId> monitors)
{
    MonitorScript() = std::move(monitors);
}

std::vector<LONG> CharacterCodes(const std::string& text)
{
    std::vector<LONG> codes;
    // Going through unsigned char keeps codes from 0 to 255; where char is signed, byte 0xE9 would
    // otherwise come out as -23 instead of 233.
    for (const char c : text)
        codes.push_back(static_cast<unsigned char>(c));
    return codes;
}

// The static's initializer registers the class once, however often this is called.
bool RegisterWbemLocator()
{
    static const bool registered = [] {
        RegisterComClass(CLSID_WbemLocator, [](IUnknown* outer, REFIID riid, void** object) -> HRESULT {
            // Read at each creation, so the class can appear unregistered and come back later
            // without touching the registration.
            if (State().noLocator)
                return REGDB_E_CLASSNOTREG;
            if (outer != nullptr)
                return CLASS_E_NOAGGREGATION;
            auto* locator = new Locator();
            const HRESULT hr = locator->QueryInterface(riid, object);
            // Drops the creating reference: after a successful query the caller holds the only
            // one, after a failed query the locator is destroyed here.
            locator->Release();
            return hr;
        });
        return true;
    }();
    return registered;
}

} // namespace Platform::Wmi
