// The machine a settings dialog test sees: configured adapters with their monitors
// and WMI answers, an empty product key, a fresh dialog object.
#pragma once

#include "settings/ProductFiles.h"
#include "settings/SettingsDlg.h"

#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/DirectDraw/DirectDraw.h"
#include "Platform/Win32/Com.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Wmi/Wbem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SettingsTest {

// Adapters uses the width as its spacing too, so neighbouring monitors touch without a gap or
// overlap.
inline constexpr UINT kMonitorWidth = 1280;
inline constexpr UINT kMonitorHeight = 720;
inline constexpr UINT kMonitorRate = 60;

// The reset runs both before and after each test, because the adapters, WMI and DirectDraw
// answers, registry and recorded boxes belong to the process rather than to the fixture object.
class SettingsDlgFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override
    {
        CoUninitialize();
        ResetMachine();
    }

    static void ResetMachine()
    {
        Platform::ResetReferenceDeviceConfig();
        Platform::Wmi::Reset();
        Platform::DirectDraw::Reset();
        // Writing must be allowed again before ClearProductKey below, which opens the key for full
        // access and deletes from it.
        Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, false);
        Platform::ClearRecordedMessageBoxes();
        ClearProductKey();
    }

    static void ClearProductKey()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        // The names are collected first and deleted afterwards, because deleting during the
        // enumeration would shift the indexes and skip values.
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            // RegEnumValueA overwrites size with the length of the name, so the full buffer size
            // has to be set again on each round.
            DWORD size = sizeof name;
            if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, size);
        }
        for (const std::string& value : names)
            RegDeleteValueA(key, value.c_str());
        RegCloseKey(key);
    }

    // Adapters side by side, each with one monitor of the default size.
    static Platform::ReferenceDeviceConfig Adapters(size_t count)
    {
        std::vector<Platform::MonitorPlacement> placements;
        // For two adapters the left edges are 0 and 1280. A count of 0 gives a machine without
        // adapters.
        for (size_t i = 0; i < count; ++i)
            placements.push_back(
                {kMonitorWidth, kMonitorHeight, kMonitorRate, static_cast<LONG>(i * kMonitorWidth), 0});
        return Platform::ReferenceDeviceConfig::WithMonitors(placements);
    }

    static void Store(const char* name, const std::string& text)
    {
        // A failed assertion here only leaves this helper; the calling test is marked failed but
        // runs on.
        ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, name, text, true), S_OK);
    }

    static std::string Stored(const char* name)
    {
        std::string text;
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, name, text, true), S_OK) << name;
        return text;
    }

    // Built with the fixture, so the dialog's constructor runs before SetUp has reset the machine
    // and started COM. Tests that need another fresh dialog assign a new one.
    std::unique_ptr<CSettingsDlg> m_Dialog = std::make_unique<CSettingsDlg>();
};

} // namespace SettingsTest
