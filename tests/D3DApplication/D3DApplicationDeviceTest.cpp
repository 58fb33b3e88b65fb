// Device creation in its three forms, the fallbacks when a form is refused, and the
// device description.
#include "StartupTestSupport.h"

#include "Engine/Utils/Input/DirectInputMouse.h"

#include <string>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::Monitor;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;
using Platform::D3D9Call;

// The arguments of one logged CreateDevice call, in the order in which Direct3D takes them.
struct CreateDeviceCall {
    UINT adapter;
    D3DDEVTYPE type;
    HWND focus;
    DWORD behavior;
    // Taken from the log as a pointer, with no copy made here, so it is good only as long as its
    // target lives.
    const D3DPRESENT_PARAMETERS* params;
};

// Keeps the order of the log and includes refused calls. Index 0 is therefore the first form
// tried, and the size is the number of attempts.
std::vector<CreateDeviceCall> CreateDeviceCalls()
{
    std::vector<CreateDeviceCall> calls;
    for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog())
        if (record.call == D3D9Call::CreateDevice)
            calls.push_back({static_cast<UINT>(record.args[0]), static_cast<D3DDEVTYPE>(record.args[1]),
                             reinterpret_cast<HWND>(record.args[2]), static_cast<DWORD>(record.args[3]),
                             reinterpret_cast<const D3DPRESENT_PARAMETERS*>(record.args[4])});
    return calls;
}

class DeviceCreationTest : public StartupFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, so the log is switched on in a fixture that is already set
        // up.
        StartupFixture::SetUp();
        Platform::GetD3D9TestHooks().EnableCallLog();
    }

    // Two monitors on one card whose group drives both.
    static void UseTwoHeadCard()
    {
        // The two desktops differ in size, so a check that mixes up the heads fails.
        UseMonitors({Monitor(0), Monitor(1280, 60, 1024, 768)});
        for (UINT i = 0; i < 2; ++i) {
            D3DCAPS9& caps = Config().adapters[i].caps;
            // Both adapters name adapter 0 as their master and take places 0 and 1 in a group of
            // two. These caps are what let one device drive both heads.
            caps.MasterAdapterOrdinal = 0;
            caps.AdapterOrdinalInGroup = i;
            caps.NumberOfAdaptersInGroup = 2;
        }
    }
};

TEST_F(DeviceCreationTest, TwoHeadsInAGroupGetOneAdapterGroupDevice)
{
    UseTwoHeadCard();
    StartupApp& application = NewApp();
    application.m_bMultiHead = TRUE;
    application.windowed = FALSE;
    ASSERT_EQ(application.Create(nullptr), 0);

    const std::vector<CreateDeviceCall> calls = CreateDeviceCalls();
    // One call means that the group form was accepted at once and no fallback ran.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].behavior & D3DCREATE_ADAPTERGROUP_DEVICE);
    EXPECT_EQ(calls[0].focus, application.m_Monitors[0].hWnd);
    EXPECT_EQ(application.m_nHeadPresentParameters, 2u);
    // A group device takes an array with one parameter set per head, so the pointer has to lead to
    // the first element of that array and not to the single set in m_d3dpp.
    EXPECT_EQ(application.m_pPresentParameters, application.m_HeadPresentParameters);
    for (UINT head = 0; head < 2; ++head) {
        const D3DPRESENT_PARAMETERS& set = application.m_HeadPresentParameters[head];
        // With the automatic depth buffer off, the depth surface read below has to be one that the
        // application created and set itself.
        EXPECT_FALSE(set.EnableAutoDepthStencil) << "head " << head;
        EXPECT_EQ(set.hDeviceWindow, application.m_Monitors[head].hWnd);
        EXPECT_EQ(set.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE) << "multi-head turns VSync off";
    }
    EXPECT_EQ(application.selectedHeads, std::vector<UINT>{1}) << "only the other head's mode is chosen";

    // GetDepthStencilSurface adds a reference, which is given back as soon as the description has
    // been copied.
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(application.m_pd3dDevice->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    depth->GetDesc(&desc);
    depth->Release();
    EXPECT_EQ(desc.Width, 1280u) << "the main monitor's size";
    EXPECT_EQ(desc.Height, 720u);
}

TEST_F(DeviceCreationTest, ARefusedGroupDeviceBecomesOneWindowedDeviceWithAnAdditionalSwapChain)
{
    UseTwoHeadCard();
    // Refuses only the first call, so the group form fails and the next form succeeds.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE);
    StartupApp& application = NewApp();
    application.m_bMultiHead = TRUE;
    application.windowed = FALSE;
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);

    const std::vector<CreateDeviceCall> calls = CreateDeviceCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1].behavior & D3DCREATE_ADAPTERGROUP_DEVICE);
    EXPECT_TRUE(application.m_d3dpp.Windowed);
    EXPECT_EQ(application.m_d3dpp.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    // The device's own swap chain serves the first head, so two heads need one additional chain.
    EXPECT_EQ(application.m_wNumAdditionalSwapChains, 1);
    EXPECT_NE(application.m_pAdditionalSwapChains[0].Get(), nullptr);
    for (UINT head = 0; head < 2; ++head) {
        const D3DPRESENT_PARAMETERS& set = application.m_HeadPresentParameters[head];
        EXPECT_TRUE(set.Windowed);
        EXPECT_EQ(set.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
        // Each head's back buffer and window take the size of that head's desktop, so the windowed
        // fallback still fills both screens. The size is right minus left because the second
        // window does not start at 0.
        const D3DDISPLAYMODE& desktop = Config().adapters[head].desktopMode;
        EXPECT_EQ(set.BackBufferWidth, desktop.Width);
        RECT bounds{};
        GetWindowRect(set.hDeviceWindow, &bounds);
        EXPECT_EQ(bounds.right - bounds.left, static_cast<LONG>(desktop.Width)) << "head " << head;
        EXPECT_EQ(bounds.bottom - bounds.top, static_cast<LONG>(desktop.Height));
    }
    EXPECT_NE(log.NewText().find("ERROR: Failed to create multihead device D3DERR_NOTAVAILABLE\n"),
              std::string::npos);
}

TEST_F(DeviceCreationTest, OnlyTheGroupsOtherHeadsGetAdditionalSwapChains)
{
    UseMonitors({Monitor(0), Monitor(1280), Monitor(2560)});
    // Only the first two adapters are put into the group. The third monitor is there but belongs
    // to no head, so the additional chains number 2 - 1 = 1.
    for (UINT i = 0; i < 2; ++i) {
        Config().adapters[i].caps.AdapterOrdinalInGroup = i;
        Config().adapters[i].caps.NumberOfAdaptersInGroup = 2;
    }
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE);
    StartupApp& application = NewApp();
    application.m_bMultiHead = TRUE;
    application.windowed = FALSE;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_wNumAdditionalSwapChains, 1) << "the third adapter is no head of the group";
    // Counts the calls as well as the stored chains, so an attempt for the third adapter would
    // show even if it left no chain behind.
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::CreateAdditionalSwapChain), 1u);
}

TEST_F(DeviceCreationTest, ARefusedFullScreenDeviceTriesAWindowThen640x480In16Bits)
{
    // Gives the last fallback a 640x480 R5G6B5 entry to find in the mode table.
    Config().adapters[0].modes.push_back({640, 480, 60, D3DFMT_R5G6B5});
    // The count of 2 refuses the full-screen form and then the windowed one, so the third call is
    // the first to succeed.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE, 2);
    StartupApp& application = NewApp();
    application.windowed = FALSE;
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);

    const std::vector<CreateDeviceCall> calls = CreateDeviceCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(application.m_d3dpp.BackBufferWidth, 640u);
    EXPECT_EQ(application.m_d3dpp.BackBufferHeight, 480u);
    EXPECT_EQ(application.m_d3dpp.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(application.m_d3dpp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_TRUE(application.m_d3dpp.Windowed);
    // The mode table has to follow the fallback too, or dwCurrentMode would still name the mode
    // that was refused.
    const D3DDeviceInfo& device = application.m_Adapters[0].devices[0];
    const D3DModeInfo& mode = device.modes[device.dwCurrentMode];
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    const std::string text = log.NewText();
    EXPECT_NE(text.find("       Trying to create device in windowed mode\n"), std::string::npos);
    EXPECT_NE(text.find("       Trying to create device in 640x480x16 mode\n"), std::string::npos);
}

TEST_F(DeviceCreationTest, WithoutA640x480Mode16BitsTheCurrentModeBecomesTheFirst)
{
    // The same two refusals, but with no 640x480 R5G6B5 entry to point at. Creation still
    // succeeds, and the index ends at 0 so that it names a listed mode.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE, 2);
    StartupApp& application = NewApp();
    application.windowed = FALSE;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_Adapters[0].devices[0].dwCurrentMode, 0u);
}

TEST_F(DeviceCreationTest, TheMultisampleQualityStaysBelowTheDevicesLevels)
{
    // Four levels allow the qualities 0 to 3, so the requested 7 is cut to 4 - 1 = 3.
    Config().adapters[0].multiSampleQualityLevels[D3DMULTISAMPLE_NONMASKABLE] = 4;
    StartupApp& application = NewApp();
    application.m_bAntialiasing = true;
    application.m_dwMultisampleQuality = 7;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_d3dpp.MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);
    EXPECT_EQ(application.m_d3dpp.MultiSampleQuality, 3u);
}

TEST_F(DeviceCreationTest, AnAdapterWithoutQualityLevelsGetsNoMultisampling)
{
    // Levels reported as none, and the check refused outright.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "check refused" : "no levels");
        // Fetched again in each round, because the SetUp at the end of a round may replace the
        // configuration it refers to.
        auto& levels = Config().adapters[0].multiSampleQualityLevels;
        // A missing entry makes the check itself fail, while an entry of 0 lets it succeed and
        // report no levels. Both have to end without multisampling: the quality is unsigned, so 0
        // - 1 would wrap to 4294967295.
        if (refused)
            levels.erase(D3DMULTISAMPLE_NONMASKABLE);
        else
            levels[D3DMULTISAMPLE_NONMASKABLE] = 0;
        StartupApp& application = NewApp();
        application.m_bAntialiasing = true;
        application.m_dwMultisampleQuality = 1;
        ASSERT_EQ(application.Create(nullptr), 0);
        EXPECT_EQ(application.m_d3dpp.MultiSampleType, D3DMULTISAMPLE_NONE);
        EXPECT_EQ(application.m_d3dpp.MultiSampleQuality, 0u);
        EXPECT_EQ(CreateDeviceCalls().size(), 1u) << "the first form is taken";
        // Run by hand so that the second round gets a fresh application and call log, which keeps
        // the expected count at one. The closing SetUp leaves a live fixture for the TearDown that
        // GoogleTest runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(DeviceCreationTest, TheLastResortDropsMultisampling)
{
    Config().adapters[0].modes.push_back({640, 480, 60, D3DFMT_R5G6B5});
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE, 2);
    StartupApp& application = NewApp();
    application.windowed = FALSE;
    application.m_bAntialiasing = true;
    // A quality other than 0 is requested, so the 0 at the end shows that the quality is reset
    // together with the type.
    application.m_dwMultisampleQuality = 2;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(CreateDeviceCalls().size(), 3u);
    EXPECT_EQ(application.m_d3dpp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(application.m_d3dpp.MultiSampleType, D3DMULTISAMPLE_NONE) << "copying refuses multisampling";
    EXPECT_EQ(application.m_d3dpp.MultiSampleQuality, 0u);
}

TEST_F(DeviceCreationTest, TheDescriptionNamesTypeProcessingAndAdapter)
{
    StartupApp& application = NewApp();
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    // Built from the scripted adapter's own description, then used for both the stored text and
    // the log line.
    const std::string expected = std::string("HAL (hw vp): ") + Config().adapters[0].identifier.Description;
    EXPECT_EQ(std::string(application.m_strDeviceStats), expected);
    EXPECT_NE(log.NewText().find("Using device: " + expected + "\n"), std::string::npos);
    // Masked because the creation flags may hold other bits beside the processing mode.
    EXPECT_EQ(application.m_dwCreateFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING,
              D3DCREATE_HARDWARE_VERTEXPROCESSING);
    // The scale is a width over a base of 1024, here 400 / 1024 = 0.390625.
    EXPECT_FLOAT_EQ(application.m_fWidthScale, 400.0f / 1024.0f);
}

TEST_F(DeviceCreationTest, TheMouseIsAcquiredAfterDeviceCreation)
{
    // Clears the shared mouse object and the simulated mouse first, so that an instance acquired
    // in an earlier test cannot make this one pass.
    DirectInputMouse::SetInstance(nullptr);
    Platform::SystemMouse::Reset();
    StartupApp& application = NewApp();
    ASSERT_EQ(application.Create(nullptr), 0);
    DirectInputMouse& mouse = DirectInputMouse::GetInstance();
    Platform::SystemMouse::Move(12, 0);
    EXPECT_EQ(mouse.Update().x, 12) << "only an acquired device reports movement";
    // Cleared again so that later tests do not inherit the acquired mouse.
    DirectInputMouse::SetInstance(nullptr);
}

TEST_F(DeviceCreationTest, AnAnalysisAdapterIsUsedThroughTheReferenceType)
{
    UseMonitors({Monitor(0), Monitor(1280)});
    // Only the description sets adapter 1 apart. It has to win over adapter 0, which would
    // otherwise be used, and it changes the device type as well.
    std::snprintf(Config().adapters[1].identifier.Description, sizeof(D3DADAPTER_IDENTIFIER9::Description),
                  "NVIDIA PerfHUD");
    StartupApp& application = NewApp();
    ASSERT_EQ(application.Create(nullptr), 0);
    const std::vector<CreateDeviceCall> calls = CreateDeviceCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].adapter, 1u);
    EXPECT_EQ(calls[0].type, D3DDEVTYPE_REF);
    // The text ends after the processing mode, without the adapter description that follows it for
    // a HAL device.
    EXPECT_EQ(std::string(application.m_strDeviceStats), "REF (simulated hw vp)");
}

TEST_F(DeviceCreationTest, ALostDeviceIsNeverRetriedAndShowsNoMessage)
{
    StartupApp& application = NewApp();
    application.windowed = FALSE;
    // The steps before device creation are done by hand so that the test sees the result of
    // Initialize3DEnvironment itself. Their order matters: BuildDeviceList fails without a
    // Direct3D object, and the monitor records are enumerated before a window is stored in one.
    application.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(application.BuildDeviceList(), 0);
    application.EnumerateMonitors();
    application.m_hWnd = D3DAppTest::CreateRendererWindow("lost");
    application.m_Monitors[0].hWnd = application.m_hWnd;
    application.m_hWndFocus = application.m_hWnd;
    // Set after BuildDeviceList, which turns m_bWindowed on when the device can render in a
    // window.
    application.m_bWindowed = FALSE;
    // Only one call is refused, so a retry would succeed. The returned error and the single logged
    // call together show that none was made.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_DEVICELOST);
    LogWatch log;
    EXPECT_EQ(application.Initialize3DEnvironment(), D3DERR_DEVICELOST);
    EXPECT_EQ(CreateDeviceCalls().size(), 1u);
    EXPECT_EQ(application.m_pd3dDevice, nullptr);
    EXPECT_NE(log.NewText().find("Can't CreateDevice: D3DERR_DEVICELOST!\n"), std::string::npos);
    EXPECT_TRUE(Platform::RecordedMessageBoxes().empty());
}

TEST_F(DeviceCreationTest, FailedDeviceObjectsReleaseTheDevice)
{
    StartupApp& application = NewApp();
    application.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(application.BuildDeviceList(), 0);
    application.EnumerateMonitors();
    application.m_hWnd = D3DAppTest::CreateRendererWindow("objects");
    application.m_Monitors[0].hWnd = application.m_hWnd;
    application.m_hWndFocus = application.m_hWnd;
    // This test stays windowed, unlike the lost device above, so the client area is recorded
    // before the device is created.
    GetClientRect(application.m_hWnd, &application.m_rcWindowClient);
    // Device creation itself succeeds and only the step after it fails. The error has to come back
    // unchanged, with the new device released and its pointer cleared.
    application.initResult = E_OUTOFMEMORY;
    LogWatch log;
    EXPECT_EQ(application.Initialize3DEnvironment(), E_OUTOFMEMORY);
    EXPECT_EQ(application.m_pd3dDevice, nullptr);
    EXPECT_FALSE(application.m_bActive);
    EXPECT_NE(log.NewText().find("Error: InitDeviceObjects FAILED!\n"), std::string::npos);
}

} // namespace
