/*
 * Walks the DxDiag container tree from the provider to the root, the display list and one device,
 * and checks that the properties reflect the configured adapter. The provider has to be
 * initialised with the right header version before it hands out the root. Each container is a COM
 * object that the test releases before COM is shut down.
 */
#include "Platform/DxDiag/DxDiag.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives an empty string when the property is missing or isn't a BSTR. The text is copied before
// VariantClear, which frees the BSTR.
std::wstring Property(IDxDiagContainer* container, const wchar_t* name)
{
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(container->GetProp(name, &value)) && value.vt == VT_BSTR)
        text = value.bstrVal;
    VariantClear(&value);
    return text;
}

TEST(DxDiag, DisplayDevicesCarryIdAndMemory)
{
    Platform::ResetReferenceDeviceConfig();
    auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    // Leaves a single adapter, so exactly one child container is expected below.
    adapters.resize(1);
    adapters[0].pnpDeviceId = "PCI\\VEN_10DE&DEV_1C82";
    adapters[0].videoMemory = 6ull << 30;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IDxDiagProvider* provider = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                               reinterpret_cast<void**>(&provider)),
              S_OK);
    IDxDiagContainer* root = nullptr;
    EXPECT_EQ(provider->GetRootContainer(&root), E_FAIL) << "before Initialize";
    // 110 is not the accepted header version. The same structure works once that field is
    // corrected, so nothing else caused the refusal.
    DXDIAG_INIT_PARAMS params{sizeof(params), 110, FALSE, nullptr};
    EXPECT_EQ(provider->Initialize(&params), E_INVALIDARG);
    params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
    ASSERT_EQ(provider->Initialize(&params), S_OK);
    ASSERT_EQ(provider->GetRootContainer(&root), S_OK);

    IDxDiagContainer* displays = nullptr;
    ASSERT_EQ(root->GetChildContainer(L"DxDiag_DisplayDevices", &displays), S_OK);
    DWORD count = 0;
    ASSERT_EQ(displays->GetNumberOfChildContainers(&count), S_OK);
    ASSERT_EQ(count, 1u);
    wchar_t name[256]{};
    ASSERT_EQ(displays->EnumChildContainerNames(0, name, 256), S_OK);
    // One character has no room for the name. The lookup below uses the buffer after this refused
    // call, so it also relies on the earlier text still being there.
    EXPECT_EQ(displays->EnumChildContainerNames(0, name, 1), DXDIAG_E_INSUFFICIENT_BUFFER);
    IDxDiagContainer* device = nullptr;
    ASSERT_EQ(displays->GetChildContainer(name, &device), S_OK);
    EXPECT_EQ(Property(device, L"szKeyDeviceID"), L"PCI\\VEN_10DE&DEV_1C82");
    // The size is given in whole megabytes: 6 * 1024 = 6144.
    EXPECT_EQ(Property(device, L"szDisplayMemoryEnglish"), L"6144 MB");
    VARIANT missing;
    VariantInit(&missing);
    // Unlike Property, which hides the error, the direct call shows the code for an unknown name.
    EXPECT_EQ(device->GetProp(L"szNothing", &missing), E_INVALIDARG);

    device->Release();
    displays->Release();
    root->Release();
    provider->Release();
    CoUninitialize();
    Platform::ResetReferenceDeviceConfig();
}

} // namespace
