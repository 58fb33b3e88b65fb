#include "Platform/Wmi/Wbem.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WbemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        IWbemLocator* locator = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                      reinterpret_cast<void**>(&locator));
        if (FAILED(hr))
            return hr;
        IWbemServices* services = nullptr;
        BSTR resource = SysAllocString(L"\\\\.\\ROOT\\cimv2");
        hr = locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
        SysFreeString(resource);
        locator->Release();
        if (FAILED(hr))
            return hr;
        IEnumWbemClassObject* enumerator = nullptr;
        BSTR query = SysAllocString(L"Win32_VideoController");
        hr = services->CreateInstanceEnum(query, 0, nullptr, &enumerator);
        SysFreeString(query);
        services->Release();
        if (FAILED(hr))
            return hr;
        IWbemClassObject* objects[10]{};
        ULONG returned = 0;
        enumerator->Reset();
        hr = enumerator->Next(5000, 10, objects, &returned);
        enumerator->Release();
        for (ULONG i = 0; i < returned; ++i) {
            VARIANT id;
            VARIANT ram;
            VariantInit(&id);
            VariantInit(&ram);
            EXPECT_EQ(objects[i]->Get(L"PNPDeviceID", 0, &id, nullptr, nullptr), WBEM_S_NO_ERROR);
            EXPECT_EQ(objects[i]->Get(L"AdapterRAM", 0, &ram, nullptr, nullptr), WBEM_S_NO_ERROR);
            EXPECT_EQ(id.vt, VT_BSTR);
            EXPECT_EQ(ram.vt, VT_I4);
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
    adapters.push_back(Platform::ReferenceDeviceConfig::DefaultAdapter(1));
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
    EXPECT_EQ(static_cast<DWORD>(controllers[0].second), 2048u << 20);
    EXPECT_EQ(controllers[1].first, L"PCI\\VEN_1002&DEV_67DF");
    EXPECT_EQ(static_cast<DWORD>(controllers[1].second), 0xFFFFFFFFu) << "4 GB or more";
}

TEST_F(WbemTest, EachStepCanFail)
{
    std::vector<std::pair<std::wstring, LONG>> controllers;
    Platform::Wmi::ConfigureFaults().noLocator = true;
    EXPECT_EQ(ReadControllers(controllers), REGDB_E_CLASSNOTREG);
    Platform::Wmi::ConfigureFaults() = {false, true, false};
    EXPECT_EQ(ReadControllers(controllers), E_ACCESSDENIED);
    Platform::Wmi::ConfigureFaults() = {false, false, true};
    EXPECT_EQ(ReadControllers(controllers), WBEM_E_FAILED);
    EXPECT_TRUE(controllers.empty());

    Platform::Wmi::Reset();
    IWbemLocator* locator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(&locator)),
              S_OK);
    IWbemServices* services = nullptr;
    BSTR other = SysAllocString(L"ROOT\\WMI");
    EXPECT_EQ(locator->ConnectServer(other, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
              WBEM_E_INVALID_NAMESPACE);
    EXPECT_EQ(services, nullptr);
    SysFreeString(other);
    locator->Release();
}

} // namespace
