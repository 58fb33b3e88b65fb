// Shared set-up of the screensaver shell tests: a shell with an empty scene, the
// maker's flags and the product's settings written for one test and removed after
// it, and the shell's kernel objects closed so the next test starts alone.
#pragma once

#include "StartupTestSupport.h"

#include "Engine/D3DApplication/ScreensaverApp.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Registry/Registry.h"

#include <set>
#include <string>

namespace ShellTest {

class TestShell : public CScreensaverApp {
public:
    explicit TestShell(const char* commandLine = "") : CScreensaverApp(commandLine) {}
    // The shell's own device-object start runs only when a test asks for it; the
    // others see the device as the base leaves it.
    HRESULT InitDeviceObjects() override
    {
        return startDeviceObjects ? CScreensaverApp::InitDeviceObjects() : 0;
    }
    HRESULT InitScene() override { return 0; }
    void CleanupScene() override {}
    void RenderScene() override {}

    bool startDeviceObjects = false;
};

inline constexpr const char* kSettingsKey = "Software\\Tarnwick\\Simple 3D Screensaver";

// Closes what the shell's Create opened; the process keeps no instance behind.
inline void CloseShellObjects(CScreensaverApp& shell)
{
    for (HANDLE* handle : {&shell.m_hInstanceMutex, &shell.m_hQuitEvent, &shell.m_hPauseEvent}) {
        if (*handle != nullptr)
            CloseHandle(*handle);
        *handle = nullptr;
    }
}

class ShellFixture : public D3DAppTest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        TestSupport::ResetShellFrameGlobals();
    }

    void TearDown() override
    {
        TestSupport::ResetShellFrameGlobals();
        if (auto* shell = dynamic_cast<CScreensaverApp*>(app.get()))
            CloseShellObjects(*shell);
        for (const std::string& name : m_MakerValues)
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", name.c_str(), true);
        for (const std::string& name : m_SettingValues)
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, name.c_str(), true);
        // A test that wrote settings made the key: the next finds none, as on a new machine.
        if (!m_SettingValues.empty())
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettingsKey);
        m_MakerValues.clear();
        m_SettingValues.clear();
        StartupFixture::TearDown();
    }

    TestShell& NewShell(const char* commandLine = "")
    {
        if (auto* shell = dynamic_cast<CScreensaverApp*>(app.get()))
            CloseShellObjects(*shell);
        auto created = std::make_unique<TestShell>(commandLine);
        TestShell& result = *created;
        app = std::move(created);
        return result;
    }

    void SetMakerFlag(const std::string& name, const std::string& text)
    {
        m_MakerValues.insert(name);
        ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", name.c_str(), text, true),
                  S_OK);
    }

    // A value of the settings key in its stored form ("2: 1280").
    void SetSetting(const std::string& name, const std::string& text)
    {
        m_SettingValues.insert(name);
        ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, name.c_str(), text, true), S_OK);
    }

private:
    std::set<std::string> m_MakerValues;
    std::set<std::string> m_SettingValues;
};

} // namespace ShellTest
