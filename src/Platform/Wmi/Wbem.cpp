#include "Platform/Wmi/Wbem.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <string>
#include <vector>

namespace Platform::Wmi {
namespace {

constexpr const wchar_t* kNamespace = L"\\\\.\\root\\cimv2";
constexpr const wchar_t* kVideoControllerClass = L"Win32_VideoController";

Faults& State()
{
    static Faults faults;
    return faults;
}

std::optional<std::vector<ScriptedVideoController>>& Script()
{
    static std::optional<std::vector<ScriptedVideoController>> script;
    return script;
}

LONG ReportedRam(ULONGLONG bytes)
{
    return static_cast<LONG>(
        static_cast<DWORD>(std::min<ULONGLONG>(bytes, std::numeric_limits<DWORD>::max())));
}

bool SameTextIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    }
    return *a == *b;
}

struct VideoController {
    std::wstring pnpDeviceId;
    LONG adapterRam = 0;
};

class ClassObject final : public RefCounted<IWbemClassObject> {
public:
    explicit ClassObject(VideoController controller) : m_Controller(std::move(controller)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IWbemClassObject, object);
    }
    HRESULT Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE*, LONG*) override
    {
        if (name == nullptr || value == nullptr)
            return E_INVALIDARG;
        VariantInit(value);
        if (SameTextIgnoringCase(name, L"PNPDeviceID")) {
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocString(m_Controller.pnpDeviceId.c_str());
            return WBEM_S_NO_ERROR;
        }
        if (SameTextIgnoringCase(name, L"AdapterRAM")) {
            value->vt = VT_I4;
            value->lVal = m_Controller.adapterRam;
            return WBEM_S_NO_ERROR;
        }
        return WBEM_E_NOT_FOUND;
    }

private:
    VideoController m_Controller;
};

class Enumerator final : public RefCounted<IEnumWbemClassObject> {
public:
    explicit Enumerator(std::vector<VideoController> controllers) : m_Controllers(std::move(controllers)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IEnumWbemClassObject, object);
    }
    HRESULT Reset() override
    {
        m_Next = 0;
        return WBEM_S_NO_ERROR;
    }
    HRESULT Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override
    {
        if (objects == nullptr || returned == nullptr)
            return E_INVALIDARG;
        *returned = 0;
        while (*returned < count && m_Next < m_Controllers.size())
            objects[(*returned)++] = new ClassObject(m_Controllers[m_Next++]);
        return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

private:
    std::vector<VideoController> m_Controllers;
    size_t m_Next = 0;
};

std::vector<VideoController> VideoControllers()
{
    std::vector<VideoController> controllers;
    if (Script()) {
        for (const ScriptedVideoController& controller : *Script())
            controllers.push_back({std::wstring(controller.pnpDeviceId.begin(), controller.pnpDeviceId.end()),
                                   ReportedRam(controller.adapterRam)});
        return controllers;
    }
    for (const ReferenceAdapterConfig& adapter : GetReferenceDeviceConfig().adapters) {
        const std::string id = PnpDeviceIdOf(adapter);
        controllers.push_back({std::wstring(id.begin(), id.end()), ReportedRam(VideoMemoryOf(adapter))});
    }
    return controllers;
}

class Services final : public RefCounted<IWbemServices> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IWbemServices, object);
    }
    HRESULT CreateInstanceEnum(const BSTR filter, LONG, IWbemContext*, IEnumWbemClassObject** result) override
    {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = nullptr;
        if (State().failEnumeration)
            return WBEM_E_FAILED;
        if (filter == nullptr || !SameTextIgnoringCase(filter, kVideoControllerClass))
            return WBEM_E_INVALID_CLASS;
        *result = new Enumerator(VideoControllers());
        return WBEM_S_NO_ERROR;
    }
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
        if (resource == nullptr || !SameTextIgnoringCase(resource, kNamespace))
            return WBEM_E_INVALID_NAMESPACE;
        *result = new Services();
        return WBEM_S_NO_ERROR;
    }
};

} // namespace

Faults& ConfigureFaults()
{
    return State();
}

void Reset()
{
    State() = Faults{};
    Script().reset();
}

void ScriptVideoControllers(std::vector<ScriptedVideoController> controllers)
{
    Script() = std::move(controllers);
}

bool RegisterWbemLocator()
{
    static const bool registered = [] {
        RegisterComClass(CLSID_WbemLocator, [](IUnknown* outer, REFIID riid, void** object) -> HRESULT {
            if (State().noLocator)
                return REGDB_E_CLASSNOTREG;
            if (outer != nullptr)
                return CLASS_E_NOAGGREGATION;
            auto* locator = new Locator();
            const HRESULT hr = locator->QueryInterface(riid, object);
            locator->Release();
            return hr;
        });
        return true;
    }();
    return registered;
}

} // namespace Platform::Wmi
