// Presenting into an X11 window on a private Xvfb: the frame is shown the right way
// up, and the gamma ramp changes what the window shows but never captured frames.
// A process whose GL context was made on that display shows steady frames without
// reading them back.
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "Platform/GL/GLPresenter.h"
#include "Platform/Win32.h"
#include "support/ChildProcessBody.h"
#include "support/GoldenImage.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr UINT kSize = 64;

constexpr DWORD kChildPatienceMs = 120000;

// The window and device of a present test, once the process's display is chosen.
class PresentingWindow {
public:
    PresentingWindow()
    {
        Platform::ResetReferenceDeviceConfig();
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = "Glimm Present Test";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize,
                                 nullptr, nullptr, nullptr, nullptr);
        if (window != nullptr)
            m_reference.emplace(
                Platform::WindowedDeviceDesc{.width = kSize, .height = kSize, .window = window});
        device = m_reference ? m_reference->Device() : nullptr;
    }
    ~PresentingWindow()
    {
        m_reference.reset();
        if (window != nullptr)
            DestroyWindow(window);
        Platform::ResetReferenceDeviceConfig();
    }
    PresentingWindow(const PresentingWindow&) = delete;
    PresentingWindow& operator=(const PresentingWindow&) = delete;

    bool Made() const { return device != nullptr && m_reference->Result() == D3D_OK; }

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

    uint64_t ReadBacks() { return Platform::GetDeviceStats(device).readBacks; }

    HWND window = nullptr;
    IDirect3DDevice9* device = nullptr;

private:
    std::optional<Platform::WindowedDevice> m_reference;
};

// A ramp at half: the window darkens, the captured frame does not.
void ExpectRampActsOnTheWindowOnly(PresentingWindow& presenting)
{
    D3DGAMMARAMP ramp{};
    for (UINT entry = 0; entry < 256; ++entry)
        ramp.red[entry] = ramp.green[entry] = ramp.blue[entry] = static_cast<WORD>(entry * 257 / 2);
    presenting.device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    presenting.PresentFrame(0xFF804020);
    const auto dimmed = Platform::GLPresentTest::WindowPixel(presenting.window, 10, 50);
    ASSERT_TRUE(dimmed);
    EXPECT_LE(TestSupport::ColorDistance(*dimmed, 0x402010), 1);
    EXPECT_EQ(presenting.CapturedPixel(10, 50), 0xFF804020u);
}

// Runs in a process of its own, so that its GL context is made with the X display
// already chosen (a test process makes its context headless, before any Xvfb).
const TestSupport::ChildProcessBody kSteadyWindowedFrames("GLPresentSteadyWindowedFrames", [] {
    setenv("GLIMM_DISPLAY", std::getenv("GLIMM_TEST_DISPLAY"), 1);
    Platform::ReconnectDisplay();
    PresentingWindow presenting;
    ASSERT_TRUE(presenting.Made());
    presenting.PresentFrame(0xFF804020);
    const uint64_t before = presenting.ReadBacks();
    for (int frame = 0; frame < 3; ++frame)
        presenting.PresentFrame(0xFF204080);
    EXPECT_EQ(presenting.ReadBacks() - before, 0u) << "a steady windowed frame is not read back";
    EXPECT_EQ(Platform::GLPresentTest::WindowPixel(presenting.window, 10, 10), 0xFF0000u);
    EXPECT_EQ(Platform::GLPresentTest::WindowPixel(presenting.window, 10, 50), 0x204080u);
    EXPECT_EQ(presenting.CapturedPixel(10, 50), 0xFF204080u);

    ExpectRampActsOnTheWindowOnly(presenting);
});

class GLPresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestSupport::GLReadyForTest())
            return;
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_server->Display().empty()) << "Xvfb did not start";
        setenv("GLIMM_DISPLAY", m_server->Display().c_str(), 1);
        Platform::ReconnectDisplay();
    }

    void TearDown() override
    {
        setenv("GLIMM_DISPLAY", "none", 1);
        Platform::ReconnectDisplay();
    }

    std::unique_ptr<TestSupport::XvfbServer> m_server;
};

// Exit code of this test program run as the child `body`, with GLIMM_TEST_DISPLAY set.
DWORD RunChild(const char* body, const std::string& display)
{
    setenv("GLIMM_TEST_DISPLAY", display.c_str(), 1);
    const DWORD exitCode = TestSupport::RunChildProcessBody(body, kChildPatienceMs);
    unsetenv("GLIMM_TEST_DISPLAY");
    return exitCode;
}

TEST_F(GLPresentTest, SteadyWindowedFramesAreNotReadBackWhenTheContextIsOnTheDisplay)
{
    EXPECT_EQ(RunChild("GLPresentSteadyWindowedFrames", m_server->Display()), 0u);
}

// Here the context is headless, so the window is given the frame's pixels.
TEST_F(GLPresentTest, WindowShowsThePresentedFrameThroughTheGammaRamp)
{
    PresentingWindow presenting;
    ASSERT_TRUE(presenting.Made());
    presenting.PresentFrame(0xFF804020);
    EXPECT_EQ(Platform::GLPresentTest::WindowPixel(presenting.window, 10, 10),
              0xFF0000u); // top stays at the top
    EXPECT_EQ(Platform::GLPresentTest::WindowPixel(presenting.window, 10, 50), 0x804020u);

    ExpectRampActsOnTheWindowOnly(presenting);
}

} // namespace
