// Windows Management Instrumentation, as far as the system asks it. The locator
// class connects to two namespaces, made from the reference configuration
// (D3D9Config.h):
// - "\\.\root\cimv2": "Win32_VideoController", one per adapter, with its
//   "PNPDeviceID" (VT_BSTR) and "AdapterRAM" (VT_I4: the adapter's memory, 0xFFFFFFFF
//   for 4 GB or more, as WMI reports it);
// - "ROOT\WMI": "WmiMonitorID", one per adapter's monitor, with its "InstanceName"
//   ("DISPLAY\<hardware id>\<instance>_0", VT_BSTR), "UserFriendlyNameLength" (VT_I4)
//   and "UserFriendlyName" (the name's character codes, VT_ARRAY | VT_I4; VT_NULL when
//   the monitor has none).
// Instances come from CreateInstanceEnum with the class name or from ExecQuery with
// "WQL" and "SELECT * FROM <class>".
//
// Tests make the steps fail through Platform::Wmi::Faults and replace the instances.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/SafeArray.h"
#include "Platform/Win32/Variant.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr CLSID CLSID_WbemLocator{
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
inline constexpr IID IID_IWbemLocator{
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
inline constexpr IID IID_IWbemServices{
    0x9556DC99, 0x828C, 0x11CF, {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
inline constexpr IID IID_IEnumWbemClassObject{
    0x027947E1, 0xD731, 0x11CE, {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr IID IID_IWbemClassObject{
    0xDC12A681, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

inline constexpr HRESULT WBEM_S_NO_ERROR = 0;
inline constexpr HRESULT WBEM_S_FALSE = 1;
inline constexpr HRESULT WBEM_E_FAILED = static_cast<HRESULT>(0x80041001u);
inline constexpr HRESULT WBEM_E_NOT_FOUND = static_cast<HRESULT>(0x80041002u);
inline constexpr HRESULT WBEM_E_INVALID_CLASS = static_cast<HRESULT>(0x80041010u);
inline constexpr HRESULT WBEM_E_INVALID_NAMESPACE = static_cast<HRESULT>(0x8004100Eu);
inline constexpr HRESULT WBEM_E_INVALID_QUERY = static_cast<HRESULT>(0x80041017u);
inline constexpr HRESULT WBEM_E_INVALID_QUERY_TYPE = static_cast<HRESULT>(0x80041018u);
inline constexpr LONG WBEM_INFINITE = -1;
inline constexpr LONG WBEM_FLAG_RETURN_IMMEDIATELY = 0x10;
inline constexpr LONG WBEM_FLAG_FORWARD_ONLY = 0x20;

using CIMTYPE = LONG;
struct IWbemContext;
struct IWbemServices;

struct IWbemClassObject : IUnknown {
    // The property's value (VariantClear frees it); WBEM_E_NOT_FOUND for an unknown name.
    virtual HRESULT Get(LPCWSTR wszName, LONG lFlags, VARIANT* pVal, CIMTYPE* pType, LONG* plFlavor) = 0;
};

struct IEnumWbemClassObject : IUnknown {
    virtual HRESULT Reset() = 0;
    // Up to uCount objects; WBEM_S_FALSE when fewer were left.
    virtual HRESULT Next(LONG lTimeout, ULONG uCount, IWbemClassObject** apObjects, ULONG* puReturned) = 0;
};

struct IWbemServices : IUnknown {
    virtual HRESULT CreateInstanceEnum(const BSTR strFilter, LONG lFlags, IWbemContext* pCtx,
                                       IEnumWbemClassObject** ppEnum) = 0;
    // The instances of the class the query selects from; language "WQL" only.
    virtual HRESULT ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                              IWbemContext* pCtx, IEnumWbemClassObject** ppEnum) = 0;
};

struct IWbemLocator : IUnknown {
    virtual HRESULT ConnectServer(const BSTR strNetworkResource, const BSTR strUser, const BSTR strPassword,
                                  const BSTR strLocale, LONG lSecurityFlags, const BSTR strAuthority,
                                  IWbemContext* pCtx, IWbemServices** ppNamespace) = 0;
};

namespace Platform::Wmi {

struct Faults {
    bool noLocator = false;        // the class is not registered
    bool refuseConnection = false; // ConnectServer answers E_ACCESSDENIED
    bool failEnumeration = false;  // CreateInstanceEnum and ExecQuery answer WBEM_E_FAILED
};

// The faults of calls from now on; Reset() clears them and the script below.
Faults& ConfigureFaults();
void Reset();

// Instances of "Win32_VideoController" that replace the configuration's adapters
// (WMI's ids are longer than the display devices' and need not match them).
struct ScriptedVideoController {
    std::string pnpDeviceId;
    ULONGLONG adapterRam = 0; // reported as VT_I4, 0xFFFFFFFF when it does not fit
};
void ScriptVideoControllers(std::vector<ScriptedVideoController> controllers);

// Instances of "WmiMonitorID" that replace the configuration's monitors. The length
// is reported as given, so it may disagree with the name.
struct ScriptedMonitorId {
    std::string instanceName;
    std::optional<std::vector<LONG>> userFriendlyName; // unset: VT_NULL
    std::optional<LONG> userFriendlyNameLength;        // unset: VT_NULL
};
void ScriptMonitorIds(std::vector<ScriptedMonitorId> monitors);
// The character codes of a text, as "UserFriendlyName" holds them.
std::vector<LONG> CharacterCodes(const std::string& text);

// Registers the locator class. Runs once before every program's entry.
bool RegisterWbemLocator();
inline const bool kWbemLocatorRegistered = RegisterWbemLocator();

} // namespace Platform::Wmi
