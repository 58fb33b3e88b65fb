/*
 * Checks that WMI queries made through the COM interfaces are answered from the configured
 * reference adapters, both as video controllers and as monitor ids. A test edits the shared device
 * configuration or the fault switches first and then goes through the usual chain: locator,
 * services of a namespace, enumerator, objects, properties. Each link is released once the next
 * one is held, and strings cross the interfaces as BSTRs that the caller frees. Since the
 * configuration and the faults outlive a single test, the fixture resets both before and after
 * each one.
 */
#include "Platform/Wmi/Wbem.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

class WbemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The adapters and the WMI settings are global, so they go back to their defaults before a
        // test changes them; otherwise an adapter added by one test would show up in the next.
        Platform::ResetReferenceDeviceConfig();
        Platform::Wmi::Reset();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        Platform::Wmi::Reset();
        Platform::ResetReferenceDeviceConfig();
    }

    // The controllers' PNPDeviceID and AdapterRAM, as a query reads them.
    static HRESULT ReadControllers(std::vector<std::pair<std::wstring, LONG>>& controllers)
    {
        // Each interface is released before the result of the call made on it is examined, so the
        // early returns leave nothing held.
        IWbemLocator* locator = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                      reinterpret_cast<void**>(&locator));
        if (FAILED(hr))
            return hr;
        IWbemServices* services = nullptr;
        // The interface takes a BSTR, which carries its length in front of the characters, so a
        // plain wide literal will not do. Unescaped, the path reads \\.\ROOT\cimv2.
        BSTR resource = SysAllocString(L"\\\\.\\ROOT\\cimv2");
        hr = locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
        SysFreeString(resource);
        locator->Release();
        if (FAILED(hr))
            return hr;
        IEnumWbemClassObject* enumerator = nullptr;
        // Despite the variable's name this is a class name: CreateInstanceEnum lists the instances
        // of a class and parses no WQL.
        BSTR query = SysAllocString(L"Win32_VideoController");
        hr = services->CreateInstanceEnum(query, 0, nullptr, &enumerator);
        SysFreeString(query);
        services->Release();
        if (FAILED(hr))
            return hr;
        // Ten slots are more than the tests configure adapters, so one Next call fetches all of
        // them and ends with WBEM_S_FALSE. That is a success code, which is why the loop goes by
        // the returned count and hr is handed back for the caller to check.
        IWbemClassObject* objects[10]{};
        ULONG returned = 0;
        enumerator->Reset();
        hr = enumerator->Next(5000, 10, objects, &returned);
        enumerator->Release();
        for (ULONG i = 0; i < returned; ++i) {
            VARIANT id;
            VARIANT ram;
            // VariantClear below reads the type tag, so both variants need a valid one even if Get
            // fails.
            VariantInit(&id);
            VariantInit(&ram);
            // The checks here are EXPECT because ASSERT returns without a value, which does not
            // compile in a function returning HRESULT.
            EXPECT_EQ(objects[i]->Get(L"PNPDeviceID", 0, &id, nullptr, nullptr), WBEM_S_NO_ERROR);
            EXPECT_EQ(objects[i]->Get(L"AdapterRAM", 0, &ram, nullptr, nullptr), WBEM_S_NO_ERROR);
            EXPECT_EQ(id.vt, VT_BSTR);
            EXPECT_EQ(ram.vt, VT_I4);
            // The wstring copies the characters, so this has to come before VariantClear frees the
            // BSTR.
            controllers.emplace_back(id.bstrVal, ram.lVal);
            VariantClear(&id);
            VariantClear(&ram);
            objects[i]->Release();
        }
        return hr;
    }
};

TEST_F(WbemTest, VideoControllersAreTheAdapters)
{
    auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    // The configuration starts with one adapter; this adds the second, so index 1 becomes valid.
    adapters.push_back(Platform::ReferenceDeviceConfig::DefaultAdapter(1));
    // Without a pnpDeviceId of its own, the first adapter's id is composed from these four numbers
    // in hexadecimal: vendor 0x10DE becomes VEN_10DE, revision 0xA1 becomes REV_A1. The second
    // adapter sets the text itself, and that is reported as it stands.
    adapters[0].identifier.VendorId = 0x10DE;
    adapters[0].identifier.DeviceId = 0x1C82;
    adapters[0].identifier.SubSysId = 0x11BF1458;
    adapters[0].identifier.Revision = 0xA1;
    adapters[0].videoMemory = 2048ull << 20;
    adapters[1].pnpDeviceId = "PCI\\VEN_1002&DEV_67DF";
    adapters[1].videoMemory = 8ull << 30;
    std::vector<std::pair<std::wstring, LONG>> controllers;
    EXPECT_EQ(ReadControllers(controllers), WBEM_S_FALSE) << "fewer than asked for";
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(controllers[0].first, L"PCI\\VEN_10DE&DEV_1C82&SUBSYS_11BF1458&REV_A1");
    // AdapterRAM travels as a signed 32-bit VT_I4. 2048 << 20 is 0x80000000, negative as a LONG,
    // so the cast to DWORD is needed to compare the amount.
    EXPECT_EQ(static_cast<DWORD>(controllers[0].second), 2048u << 20);
    EXPECT_EQ(controllers[1].first, L"PCI\\VEN_1002&DEV_67DF");
    // 8 << 30 needs more than 32 bits; the value is expected to saturate at 0xFFFFFFFF rather than
    // wrap to 0.
    EXPECT_EQ(static_cast<DWORD>(controllers[1].second), 0xFFFFFFFFu) << "4 GB or more";
}

TEST_F(WbemTest, EachStepCanFail)
{
    std::vector<std::pair<std::wstring, LONG>> controllers;
    Platform::Wmi::ConfigureFaults().noLocator = true;
    EXPECT_EQ(ReadControllers(controllers), REGDB_E_CLASSNOTREG);
    // Assigning the whole struct also clears the flag set before it, so just one fault is active
    // at a time. With noLocator still on, the run would stop at the first step again.
    Platform::Wmi::ConfigureFaults() = {false, true, false};
    EXPECT_EQ(ReadControllers(controllers), E_ACCESSDENIED);
    Platform::Wmi::ConfigureFaults() = {false, false, true};
    EXPECT_EQ(ReadControllers(controllers), WBEM_E_FAILED);
    EXPECT_TRUE(controllers.empty());

    // The faults stay on until reset. From here the locator works, and the refusal comes from the
    // namespace alone.
    Platform::Wmi::Reset();
    IWbemLocator* locator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(&locator)),
              S_OK);
    IWbemServices* services = nullptr;
    BSTR other = SysAllocString(L"ROOT\\SecurityCenter2");
    EXPECT_EQ(locator->ConnectServer(other, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
              WBEM_E_INVALID_NAMESPACE);
    EXPECT_EQ(services, nullptr);
    SysFreeString(other);
    locator->Release();
}

// Services of a namespace, released by the test.
IWbemServices* Connect(const wchar_t* space)
{
    IWbemLocator* locator = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator))))
        return nullptr;
    IWbemServices* services = nullptr;
    BSTR resource = SysAllocString(space);
    // The result code is dropped: a refused connection shows as the null that services started
    // with.
    locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    SysFreeString(resource);
    locator->Release();
    return services;
}

// Runs a query and frees both strings whatever the outcome. The tests expect a refused query to
// fail in this call, not at the first Next, even though WBEM_FLAG_RETURN_IMMEDIATELY is passed.
HRESULT Query(IWbemServices* services, const wchar_t* language, const wchar_t* text,
              IEnumWbemClassObject** enumerator)
{
    BSTR languageText = SysAllocString(language);
    BSTR queryText = SysAllocString(text);
    const HRESULT hr = services->ExecQuery(
        languageText, queryText, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, enumerator);
    SysFreeString(languageText);
    SysFreeString(queryText);
    return hr;
}

// The characters of a VT_ARRAY | VT_I4 name, each element's code.
std::string Characters(SAFEARRAY* codes)
{
    // These starting values describe an empty range, so if reading the bounds fails the loop does
    // not run.
    LONG lower = 0;
    LONG upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(codes, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(codes, 1, &upper), S_OK);
    std::string text;
    // The upper bound is inclusive: 13 elements counted from 0 have the bounds 0 and 12.
    for (LONG i = lower; i <= upper; ++i) {
        LONG code = 0;
        EXPECT_EQ(SafeArrayGetElement(codes, &i, &code), S_OK);
        text.push_back(static_cast<char>(code));
    }
    return text;
}

TEST_F(WbemTest, MonitorIdsDescribeTheMonitorsOfTheAdapters)
{
    auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    adapters.push_back(Platform::ReferenceDeviceConfig::DefaultAdapter(1));
    adapters[0].monitorHardwareId = "DEL4065";
    adapters[0].monitorFriendlyName = "DELL U2412M";
    // An empty name stands for a monitor that reports none, checked as VT_NULL further down.
    adapters[1].monitorFriendlyName.clear();
    IWbemServices* services = Connect(L"ROOT\\WMI");
    ASSERT_NE(services, nullptr);
    IEnumWbemClassObject* enumerator = nullptr;
    ASSERT_EQ(Query(services, L"WQL", L"SELECT * FROM WmiMonitorID", &enumerator), WBEM_S_NO_ERROR);
    services->Release();

    std::vector<IWbemClassObject*> monitors;
    // Takes one object per call until a call returns none, so the number of monitors need not be
    // known beforehand.
    for (;;) {
        IWbemClassObject* monitor = nullptr;
        ULONG returned = 0;
        enumerator->Next(WBEM_INFINITE, 1, &monitor, &returned);
        if (returned == 0)
            break;
        monitors.push_back(monitor);
    }
    enumerator->Release();
    ASSERT_EQ(monitors.size(), 2u);
    VARIANT name;
    VARIANT length;
    VARIANT codes;
    for (VARIANT* value : {&name, &length, &codes})
        VariantInit(value);
    ASSERT_EQ(monitors[0]->Get(L"InstanceName", 0, &name, nullptr, nullptr), WBEM_S_NO_ERROR);
    ASSERT_EQ(name.vt, VT_BSTR);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the instance name is left open.
    EXPECT_EQ(std::wstring(name.bstrVal).rfind(L"DISPLAY\\DEL4065\\", 0), 0u) << "the monitor's hardware id";
    ASSERT_EQ(monitors[0]->Get(L"UserFriendlyNameLength", 0, &length, nullptr, nullptr), WBEM_S_NO_ERROR);
    EXPECT_EQ(length.vt, VT_I4);
    // "DELL U2412M" has 11 characters. The length leaves out the padding, while the array read
    // next has 13 elements, the last two zero.
    EXPECT_EQ(length.lVal, 11);
    ASSERT_EQ(monitors[0]->Get(L"UserFriendlyName", 0, &codes, nullptr, nullptr), WBEM_S_NO_ERROR);
    ASSERT_EQ(codes.vt, VT_ARRAY | VT_I4);
    // The explicit count of 13 keeps the trailing zeros; built from the literal alone, the string
    // would end at the first one.
    EXPECT_EQ(Characters(codes.parray), std::string("DELL U2412M\0\0", 13))
        << "padded as the display's data is";
    // Clearing frees the string and the array and leaves the variants empty, ready to be filled
    // again from the second monitor.
    for (VARIANT* value : {&name, &length, &codes})
        VariantClear(value);

    ASSERT_EQ(monitors[1]->Get(L"UserFriendlyName", 0, &codes, nullptr, nullptr), WBEM_S_NO_ERROR);
    EXPECT_EQ(codes.vt, VT_NULL) << "a monitor without a name";
    ASSERT_EQ(monitors[1]->Get(L"InstanceName", 0, &name, nullptr, nullptr), WBEM_S_NO_ERROR);
    // The test sets no hardware id for the second adapter, so this one comes from
    // DefaultAdapter(1).
    EXPECT_EQ(std::wstring(name.bstrVal).rfind(L"DISPLAY\\GRM0002\\", 0), 0u);
    VariantClear(&name);
    for (IWbemClassObject* monitor : monitors)
        monitor->Release();
}

TEST_F(WbemTest, ScriptedMonitorIdsReplaceTheConfiguredOnes)
{
    // One scripted monitor stands in for the configured one; its two optional values are left out.
    Platform::Wmi::ScriptMonitorIds({{"DISPLAY\\ABC1234\\1_0", std::nullopt, std::nullopt}});
    IWbemServices* services = Connect(L"ROOT\\WMI");
    ASSERT_NE(services, nullptr);
    IEnumWbemClassObject* enumerator = nullptr;
    BSTR className = SysAllocString(L"WmiMonitorID");
    ASSERT_EQ(services->CreateInstanceEnum(className, 0, nullptr, &enumerator), WBEM_S_NO_ERROR);
    SysFreeString(className);
    services->Release();
    IWbemClassObject* objects[2]{};
    ULONG returned = 0;
    // Two objects are asked for and one exists, hence WBEM_S_FALSE with a count of 1.
    EXPECT_EQ(enumerator->Next(WBEM_INFINITE, 2, objects, &returned), WBEM_S_FALSE);
    enumerator->Release();
    ASSERT_EQ(returned, 1u);
    VARIANT length;
    VariantInit(&length);
    EXPECT_EQ(objects[0]->Get(L"UserFriendlyNameLength", 0, &length, nullptr, nullptr), WBEM_S_NO_ERROR);
    EXPECT_EQ(length.vt, VT_NULL);
    // A property that exists without a value succeeds with VT_NULL, as above; a name the object
    // does not offer is an error instead.
    EXPECT_EQ(objects[0]->Get(L"SerialNumberID", 0, &length, nullptr, nullptr), WBEM_E_NOT_FOUND);
    objects[0]->Release();
}

TEST_F(WbemTest, QueriesSelectAClassOfTheirNamespace)
{
    struct Case {
        const wchar_t* space;
        const wchar_t* language;
        const wchar_t* query;
        HRESULT expected;
    };
    // Keywords, language and class names match in any case, and a trailing space is accepted. A
    // class belongs to one namespace and is invalid in the other. Just the form SELECT * FROM
    // class is understood: a property list, a WHERE clause or a missing class name makes the query
    // invalid.
    const Case cases[] = {
        {L"\\\\.\\root\\cimv2", L"WQL", L"SELECT * FROM Win32_VideoController", WBEM_S_NO_ERROR},
        {L"\\\\.\\root\\cimv2", L"wql", L"select * from win32_videocontroller ", WBEM_S_NO_ERROR},
        {L"\\\\.\\root\\cimv2", L"WQL", L"SELECT * FROM WmiMonitorID", WBEM_E_INVALID_CLASS},
        {L"ROOT\\WMI", L"WQL", L"SELECT * FROM Win32_VideoController", WBEM_E_INVALID_CLASS},
        {L"ROOT\\WMI", L"SQL", L"SELECT * FROM WmiMonitorID", WBEM_E_INVALID_QUERY_TYPE},
        {L"ROOT\\WMI", L"WQL", L"SELECT InstanceName FROM WmiMonitorID", WBEM_E_INVALID_QUERY},
        {L"ROOT\\WMI", L"WQL", L"SELECT * FROM WmiMonitorID WHERE Active = TRUE", WBEM_E_INVALID_QUERY},
        {L"ROOT\\WMI", L"WQL", L"SELECT * FROM ", WBEM_E_INVALID_QUERY},
    };
    for (const Case& c : cases) {
        IWbemServices* services = Connect(c.space);
        ASSERT_NE(services, nullptr);
        IEnumWbemClassObject* enumerator = nullptr;
        EXPECT_EQ(Query(services, c.language, c.query, &enumerator), c.expected)
            << std::string(c.query, c.query + std::wcslen(c.query));
        // The enumerator must be set exactly when the query succeeds, so callers may release it on
        // that basis.
        EXPECT_EQ(enumerator != nullptr, SUCCEEDED(c.expected));
        if (enumerator)
            enumerator->Release();
        services->Release();
    }
    // This comes after the table because the fault would make its successful rows fail too. The
    // query is one that succeeded there, so the failure can come only from the switch.
    Platform::Wmi::ConfigureFaults().failEnumeration = true;
    IWbemServices* services = Connect(L"ROOT\\WMI");
    IEnumWbemClassObject* enumerator = nullptr;
    EXPECT_EQ(Query(services, L"WQL", L"SELECT * FROM WmiMonitorID", &enumerator), WBEM_E_FAILED);
    services->Release();
}

} // namespace
