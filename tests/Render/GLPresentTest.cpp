// Presenting into an X11 window on a private Xvfb: the frame is shown the right way
// up, and the gamma ramp changes what the window shows but never captured frames.
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "Platform/GL/GLPresenter.h"
#include "Platform/Win32.h"
#include "support/GoldenImage.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr UINT kSize = 64;

class GLPresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestSupport::GLAvailable()) {
            if (TestSupport::GLRequired())
                FAIL() << "GLIMM_REQUIRE_GL=1 and no OpenGL 4.5 context can be made";
            GTEST_SKIP() << "no OpenGL 4.5 context";
        }
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_server->Display().empty()) << "Xvfb did not start";
        setenv("GLIMM_DISPLAY", m_server->Display().c_str(), 1);
        Platform::ReconnectDisplay();
        Platform::ResetReferenceDeviceConfig();
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;

        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = "Glimm Present Test";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        m_reference.emplace(Platform::WindowedDeviceDesc{.width = kSize, .height = kSize, .window = window});
        direct3D = m_reference->Direct3D();
        device = m_reference->Device();
        ASSERT_EQ(m_reference->Result(), D3D_OK);
    }

    void TearDown() override
    {
        m_reference.reset();
        if (window != nullptr)
            DestroyWindow(window);
        Platform::ResetReferenceDeviceConfig();
        setenv("GLIMM_DISPLAY", "none", 1);
        Platform::ReconnectDisplay();
    }

    // A frame of two colours: the top half red, the bottom half `bottom`.
    void PresentFrame(D3DCOLOR bottom)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, bottom, 1.0f, 0);
        const D3DRECT top{0, 0, static_cast<LONG>(kSize), static_cast<LONG>(kSize / 2)};
        device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    D3DCOLOR CapturedPixel(UINT x, UINT y)
    {
        IDirect3DSurface9* shot = nullptr;
        device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shot, nullptr);
        device->GetFrontBufferData(0, shot);
        const TestSupport::Image image = TestSupport::ReadSurface(device, shot);
        shot->Release();
        return image.At(x, y);
    }

    std::unique_ptr<TestSupport::XvfbServer> m_server;
    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;

private:
    std::optional<Platform::WindowedDevice> m_reference;
};

TEST_F(GLPresentTest, WindowShowsThePresentedFrameThroughTheGammaRamp)
{
    PresentFrame(0xFF804020);
    EXPECT_EQ(Platform::GLPresentTest::WindowPixel(window, 10, 10), 0xFF0000u); // top stays at the top
    EXPECT_EQ(Platform::GLPresentTest::WindowPixel(window, 10, 50), 0x804020u);

    // A ramp at half: the window darkens, the captured frame does not.
    D3DGAMMARAMP ramp{};
    for (UINT entry = 0; entry < 256; ++entry)
        ramp.red[entry] = ramp.green[entry] = ramp.blue[entry] = static_cast<WORD>(entry * 257 / 2);
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    PresentFrame(0xFF804020);
    const auto dimmed = Platform::GLPresentTest::WindowPixel(window, 10, 50);
    ASSERT_TRUE(dimmed);
    EXPECT_LE(TestSupport::ColorDistance(*dimmed, 0x402010), 1);
    EXPECT_EQ(CapturedPixel(10, 50), 0xFF804020u);
}

} // namespace
