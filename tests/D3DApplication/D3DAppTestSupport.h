// Shared set-up of the application-base tests: a scripted reference machine, the
// Direct3D object handed to the application, and a look at the program log.
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace D3DAppTest {

// What the program log received since the object was made.
class LogWatch {
public:
    std::string NewText() const { return GetProgramLog().GetText().substr(m_Start); }

private:
    size_t m_Start = GetProgramLog().GetText().size();
};

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refresh = 60)
{
    return {width, height, refresh, format};
}

// An adapter with the given desktop and full-screen modes and the default caps.
inline Platform::ReferenceAdapterConfig ScriptedAdapter(UINT ordinal, D3DDISPLAYMODE desktop,
                                                        std::vector<D3DDISPLAYMODE> modes)
{
    Platform::ReferenceAdapterConfig adapter = Platform::ReferenceDeviceConfig::DefaultAdapter(ordinal);
    adapter.desktopMode = desktop;
    adapter.modes = std::move(modes);
    return adapter;
}

// The class of every renderer window, with the application's window procedure.
inline constexpr const char* kWindowClass = "Direct3D Window";

inline HWND CreateRendererWindow(const char* title)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = D3DApplicationWndProc;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass); // fails harmlessly once the class exists
    return CreateWindowExA(0, kWindowClass, title, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
}

// The application object on the heap (it is large), with Direct3D created from the
// configuration a test scripts first.
class D3DAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::ResetReferenceDeviceConfig();
        Platform::GetD3D9TestHooks().Reset();
    }

    void TearDown() override
    {
        if (app) {
            if (app->m_pd3dDevice != nullptr)
                app->m_pd3dDevice->Release();
            if (app->m_pD3D != nullptr)
                app->m_pD3D->Release();
            app.reset();
        }
        Platform::GetD3D9TestHooks().Reset();
        Platform::ResetReferenceDeviceConfig();
    }

    static Platform::ReferenceDeviceConfig& Config() { return Platform::GetReferenceDeviceConfig(); }

    // Makes the application (when the test has not) and its Direct3D object.
    CD3DApplication& AppWithDirect3D()
    {
        if (!app)
            app = std::make_unique<CD3DApplication>();
        app->m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        EXPECT_NE(app->m_pD3D, nullptr);
        return *app;
    }

    std::unique_ptr<CD3DApplication> app;
};

} // namespace D3DAppTest
