// Shared set-up of the start-up tests: a scripted machine (monitors and adapters,
// power answers, Windows version, test clock) and an application whose hooks
// record what start-up asks of them. Everything start-up leaves behind (windows,
// device, session flags) is undone after each test.
#pragma once

#include "D3DAppTestSupport.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Platform/Win32/TestClock.h"
#include "support/ShellGlobals.h"

#include <vector>

namespace D3DAppTest {

class StartupApp : public CD3DApplication {
public:
    explicit StartupApp(const char* commandLine = "") : CD3DApplication(commandLine) {}

    HRESULT ConfigureBeforeDevice() override
    {
        m_bWindowed = windowed;
        return configureResult;
    }
    HRESULT InitDeviceObjects() override
    {
        ++initCalls;
        sawDeviceManager = CDeviceManager::GetExistingInstance() != nullptr &&
                           CDeviceManager::GetExistingInstance()->GetDevice() == m_pd3dDevice;
        return initResult;
    }
    void SelectHeadMode(UINT adapter) override { selectedHeads.push_back(adapter); }

    BOOL windowed = TRUE;
    HRESULT configureResult = 0;
    HRESULT initResult = 0;
    int initCalls = 0;
    bool sawDeviceManager = false;
    std::vector<UINT> selectedHeads;
};

// A monitor of the scripted machine at that place with that refresh rate.
inline Platform::MonitorPlacement Monitor(LONG left, UINT refresh = 60, UINT width = 1280, UINT height = 720)
{
    return {width, height, refresh, left, 0};
}

class StartupFixture : public D3DAppFixture {
protected:
    void SetUp() override
    {
        D3DAppFixture::SetUp();
        TestSupport::ResetSessionGlobals();
    }

    void TearDown() override
    {
        if (app) {
            if (app->m_pd3dDevice != nullptr) {
                app->m_pd3dDevice->Release();
                app->m_pd3dDevice = nullptr;
            }
            for (D3DMonitorInfo& monitor : app->m_Monitors)
                if (monitor.hWnd != nullptr)
                    DestroyWindow(monitor.hWnd);
            for (ComReference<IDirect3DSwapChain9>& chain : app->m_pAdditionalSwapChains)
                chain.Reset();
        }
        CDeviceManager::DestroyInstance();
        D3DAppFixture::TearDown();
        TestSupport::ResetSessionGlobals();
    }

    StartupApp& NewApp()
    {
        auto created = std::make_unique<StartupApp>();
        StartupApp& result = *created;
        app = std::move(created);
        return result;
    }

    static void UseMonitors(const std::vector<Platform::MonitorPlacement>& monitors)
    {
        Platform::SetReferenceDeviceConfig(Platform::ReferenceDeviceConfig::WithMonitors(monitors));
    }
};

} // namespace D3DAppTest
