// Shared set-up of the wallpaper desktop-output tests: a user's desktop background to
// keep, an application started in wallpaper mode on the overlay route, and what the
// output and the desktop are left with undone after each test.
#pragma once

#include "StartupTestSupport.h"

#include "D3DApplication/Desktop/DesktopRenderer.h"
#include "D3DApplication/RenderToDesktop.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/DirectDraw/DirectDraw.h"
#include "Platform/Files/Resources.h"
#include "Platform/Win32/Version.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/SystemParameters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WallpaperTest {

inline constexpr COLORREF kUserColor = 0x00336699;
inline constexpr const char* kUserWallpaper = "C:\\Users\\me\\Pictures\\lake.jpg";
inline constexpr const char* kUserStyle = "10";
inline constexpr DWORD kKey = 0x100010;
// Windows Vista: the embedded route needs 7, so the overlay route is taken with
// composition on.
inline constexpr DWORD kVistaMajor = 6;
inline constexpr DWORD kVistaMinor = 0;
inline constexpr DWORD kVistaBuild = 6002;

inline void SetBackgroundColor(COLORREF color)
{
    const INT element = COLOR_BACKGROUND;
    SetSysColors(1, &element, &color);
}

inline std::string WallpaperStyle()
{
    std::string style;
    ReadRegistryString(HKEY_CURRENT_USER, Platform::Desktop::kDesktopKey,
                       Platform::Desktop::kWallpaperStyleValue, style, false);
    return style;
}

inline void SetWallpaperStyle(const std::string& style)
{
    WriteRegistryString(HKEY_CURRENT_USER, Platform::Desktop::kDesktopKey,
                        Platform::Desktop::kWallpaperStyleValue, style, false);
}

inline std::string Wallpaper()
{
    return Platform::Desktop::Wallpaper();
}

inline void SetWallpaper(const std::string& path)
{
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), 0);
}

// The user's background of every test; put back as a fresh session has it afterwards.
inline void SetUserBackground()
{
    Platform::Desktop::Reset();
    SetBackgroundColor(kUserColor);
    SetWallpaper(kUserWallpaper);
    SetWallpaperStyle(kUserStyle);
}

inline void ForgetDesktop()
{
    RunDesktopExitRestore(); // disarms what a test's set-up armed
    DeleteRegistryValue(HKEY_CURRENT_USER, Platform::Desktop::kDesktopKey,
                        Platform::Desktop::kWallpaperStyleValue, false);
    Platform::Desktop::Reset();
    Platform::DirectDraw::Reset();
    Platform::ClearResourceOverrides();
    ForgetFirstWallpaperPresentForTests();
}

// The shared buffers the output's shader pass drew from belong to the test's device,
// which goes before the next test makes its own.
inline void ForgetSharedBuffers()
{
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
}

// Records every frame the output hands over.
class FrameSpy : public DesktopRenderer {
public:
    explicit FrameSpy(size_t pixels) : m_Pixels(pixels) {}
    HRESULT Present(const void* bits) override
    {
        const auto* first = static_cast<const uint32_t*>(bits);
        frame.assign(first, first + m_Pixels);
        ++presents;
        return S_OK;
    }
    HRESULT SetKeyColor(DWORD) override
    {
        ++keyColors;
        return S_OK;
    }

    std::vector<uint32_t> frame;
    int presents = 0;
    int keyColors = 0;

private:
    size_t m_Pixels;
};

// An application whose frame is one colour (0xRRGGBB), or the left half one colour
// and the right half another.
class ClearingApp : public D3DAppTest::StartupApp {
public:
    HRESULT Render() override
    {
        const DWORD width = m_d3dpp.BackBufferWidth;
        const DWORD height = m_d3dpp.BackBufferHeight;
        const D3DRECT left{0, 0, static_cast<LONG>(width / 2), static_cast<LONG>(height)};
        const D3DRECT right{static_cast<LONG>(width / 2), 0, static_cast<LONG>(width),
                            static_cast<LONG>(height)};
        m_pd3dDevice->Clear(1, &left, D3DCLEAR_TARGET, 0xFF000000u | leftColor, 1.0f, 0);
        m_pd3dDevice->Clear(1, &right, D3DCLEAR_TARGET, 0xFF000000u | rightColor, 1.0f, 0);
        return 0;
    }
    void SetColor(D3DCOLOR color) { leftColor = rightColor = color; }

    D3DCOLOR leftColor = 0;
    D3DCOLOR rightColor = 0;
};

class WallpaperFixture : public D3DAppTest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        ForgetDesktop();
        SetUserBackground();
    }
    void TearDown() override
    {
        if (app && app->m_pRenderToDesktop)
            app->m_pRenderToDesktop->Release();
        ForgetSharedBuffers();
        StartupFixture::TearDown();
        ForgetDesktop();
    }

    // Wallpaper mode on a desktop of that size, started on the overlay route with
    // composition on.
    ClearingApp& StartWallpaper(UINT width = 64, UINT height = 48)
    {
        Platform::Version::Configure() = {kVistaMajor, kVistaMinor, kVistaBuild};
        UseMonitors({D3DAppTest::Monitor(0, 60, width, height)});
        return StartConfigured();
    }
    ClearingApp& StartConfigured()
    {
        auto created = std::make_unique<ClearingApp>();
        ClearingApp& result = *created;
        app = std::move(created);
        result.m_bWallpaperMode = true;
        EXPECT_EQ(result.Create(nullptr), 0);
        return result;
    }

    static void Frame(CD3DApplication& application)
    {
        ASSERT_EQ(application.RenderFrame(), 0);
        ASSERT_EQ(application.PresentFrame(), 0);
    }

    // Takes the frames in place of the overlay.
    FrameSpy& Spy(CD3DApplication& application)
    {
        m_Spy = std::make_unique<FrameSpy>(static_cast<size_t>(application.m_d3dpp.BackBufferWidth) *
                                           application.m_d3dpp.BackBufferHeight);
        application.m_pRenderToDesktop->m_pActiveRenderer = m_Spy.get();
        return *m_Spy;
    }

private:
    std::unique_ptr<FrameSpy> m_Spy;
};

} // namespace WallpaperTest
