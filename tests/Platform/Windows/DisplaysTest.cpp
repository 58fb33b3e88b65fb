// The display topology: monitors from GLIMM_MONITORS, display devices, modes and
// monitor handles agreeing with the reference device.
#include "Platform/Windows/Displays.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets GLIMM_MONITORS and the configuration made from it for one test.
class DisplaysTest : public ::testing::Test {
protected:
    void UseMonitors(const char* layout)
    {
        // The environment has to be set first, because the default configuration made on the next
        // line takes its monitors from it.
        setenv("GLIMM_MONITORS", layout, 1);
        Platform::SetReferenceDeviceConfig(Platform::ReferenceDeviceConfig::Default());
    }
    void TearDown() override
    {
        // Both the variable and the configuration belong to the whole process, so both are undone,
        // or later tests would see this layout.
        unsetenv("GLIMM_MONITORS");
        Platform::ResetReferenceDeviceConfig();
    }
};

TEST_F(DisplaysTest, LayoutsParseWithAndWithoutPositions)
{
    // The three entries cover a monitor without a position, one placed explicitly, and one without
    // a position after a placed one. The last lands at 1920 + 1280 = 3200.
    const auto monitors = Platform::ParseMonitorLayout("1920x1080@60,1280x1024@75+1920+0,800x600@50");
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 3u);
    EXPECT_EQ((*monitors)[1].refreshRate, 75u);
    EXPECT_EQ((*monitors)[1].left, 1920);
    EXPECT_EQ((*monitors)[2].left, 3200) << "an unplaced monitor stands right of the others";
    // In order: nothing at all, no rate, an empty rate, a width of zero, one offset without the
    // other, a trailing comma, and letters for numbers. A single bad part makes the whole layout
    // fail.
    for (const char* bad :
         {"", "1920x1080", "1920x1080@", "0x1080@60", "1920x1080@60+5", "1920x1080@60,", "axb@c"})
        EXPECT_FALSE(Platform::ParseMonitorLayout(bad)) << bad;

    // The same parser failure seen through the configuration: it falls back to a single 1280 x 720
    // monitor and does not end up with none.
    UseMonitors("nonsense");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "a bad layout leaves the default monitor";
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
}

TEST_F(DisplaysTest, TwoMonitorsEnumerateWithPositionsAndRates)
{
    UseMonitors("1920x1080@60,1280x1024@75+1920+0");
    struct Expected {
        const char* name;
        DWORD flags;
        LONG left;
        DWORD width, height, frequency;
    };
    // Indexed by device number, so the order must be that of the layout string. The first entry is
    // the primary one.
    const Expected expected[] = {
        {"\\\\.\\DISPLAY1", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE, 0, 1920, 1080,
         60},
        {"\\\\.\\DISPLAY2", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 1920, 1280, 1024, 75},
    };
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    DWORD number = 0;
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    // The enumeration ends with a call that fails, so number finally holds the count of devices,
    // which is checked after the loop.
    for (; EnumDisplayDevicesA(nullptr, number, &device, 0); ++number) {
        // Guards the table access on the next line should a third device turn up.
        ASSERT_LT(number, 2u);
        const Expected& want = expected[number];
        EXPECT_STREQ(device.DeviceName, want.name);
        EXPECT_EQ(device.StateFlags, want.flags);
        EXPECT_STREQ(device.DeviceString, "Glimm Reference Display Adapter");

        DISPLAY_DEVICEA monitor{};
        monitor.cb = sizeof(monitor);
        // With a device name, the call lists the monitors on that device and no longer the
        // devices. Each device here has one, so index 0 succeeds and index 1 fails.
        ASSERT_TRUE(EnumDisplayDevicesA(device.DeviceName, 0, &monitor, 0));
        EXPECT_STREQ(monitor.DeviceString, "Generic PnP Monitor");
        EXPECT_FALSE(EnumDisplayDevicesA(device.DeviceName, 1, &monitor, 0));

        DEVMODEA mode{};
        // The caller states the size of its record before the call, as with cb above.
        mode.dmSize = sizeof(mode);
        ASSERT_TRUE(EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
        EXPECT_EQ(mode.dmPosition.x, want.left);
        EXPECT_EQ(mode.dmPelsWidth, want.width);
        EXPECT_EQ(mode.dmPelsHeight, want.height);
        EXPECT_EQ(mode.dmDisplayFrequency, want.frequency);
        EXPECT_EQ(mode.dmBitsPerPel, 32u);

        // The exact area of the monitor, for the second one from 1920 to 3200.
        // MONITOR_DEFAULTTONULL allows no fallback, so a match means the window side has the
        // monitor in the same place as the Direct3D adapter of the same number.
        const RECT rect{want.left, 0, want.left + static_cast<LONG>(want.width),
                        static_cast<LONG>(want.height)};
        EXPECT_EQ(MonitorFromRect(&rect, MONITOR_DEFAULTTONULL), d3d->GetAdapterMonitor(number));
        D3DADAPTER_IDENTIFIER9 identifier{};
        d3d->GetAdapterIdentifier(number, 0, &identifier);
        // Adapter numbers and display device numbers have to run in step, as programs match the
        // two lists by this name.
        EXPECT_STREQ(identifier.DeviceName, device.DeviceName);
        D3DDISPLAYMODE desktop{};
        d3d->GetAdapterDisplayMode(number, &desktop);
        EXPECT_EQ(desktop.RefreshRate, want.frequency);
    }
    EXPECT_EQ(number, 2u);
    d3d->Release();

    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "the primary monitor";
    // The virtual screen is the box around both monitors: 1920 + 1280 = 3200 wide, and as high as
    // the taller one, 1080 against 1024.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
}

TEST_F(DisplaysTest, MonitorFromRectPicksTheLargestShareOrFallsBack)
{
    UseMonitors("1920x1080@60,1280x1024@75+1920+0");
    const auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    // Of its 600 columns, 120 lie on the left monitor (1800 to 1920) and 480 on the right, so the
    // right one wins although the rectangle begins on the left.
    const RECT mostlyRight{1800, 0, 2400, 100};
    EXPECT_EQ(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL), adapters[1].monitor);
    // Touches neither monitor, so the flag alone decides the answer in the three calls that
    // follow.
    const RECT outside{5000, 5000, 5100, 5100};
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY), adapters[0].monitor);
    // From the right monitor the gap is 1800 across and 3976 down, from the left one 3080 and
    // 3920. The right one is nearer by straight distance, although its lower edge is farther away.
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST), adapters[1].monitor);
    EXPECT_EQ(MonitorFromPoint({100, 100}, MONITOR_DEFAULTTONULL), adapters[0].monitor);
}

TEST_F(DisplaysTest, MirroringAndDetachedDevicesAreListedButHaveNoDesktop)
{
    Platform::ReferenceDeviceConfig config = Platform::ReferenceDeviceConfig::WithMonitors(
        *Platform::ParseMonitorLayout("1024x768@60,1024x768@60"));
    // The configuration is changed as a copy and handed over afterwards, so both changes take
    // effect together.
    config.adapters[1].mirroring = true;
    // Puts the mirroring device exactly over the first monitor, where it would otherwise stand at
    // 1024. The rectangle below then lies on both, and the first must be found because the other
    // is no part of the desktop.
    config.adapters[1].monitorLeft = 0;
    Platform::SetReferenceDeviceConfig(config);
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 1, &device, 0));
    EXPECT_TRUE(device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    const RECT rect{0, 0, 100, 100};
    EXPECT_EQ(MonitorFromRect(&rect, MONITOR_DEFAULTTONULL), config.adapters[0].monitor);
}

TEST_F(DisplaysTest, TheReferenceDeviceSizesAWindowedBackBufferFromTheClientArea)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "Glimm Displays Test";
    RegisterClassA(&windowClass);
    // 500 x 400 is the outer size. Caption and frame make the client area smaller, so a back
    // buffer sized from the whole window would fail the comparison.
    const HWND window = CreateWindowExA(0, "Glimm Displays Test", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400,
                                        nullptr, nullptr, nullptr, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    UINT width = 0;
    UINT height = 0;
    ASSERT_TRUE(Platform::GetReferenceDeviceConfig().windowClientSize(window, width, height));
    EXPECT_EQ(width, static_cast<UINT>(client.right));
    EXPECT_EQ(height, static_cast<UINT>(client.bottom));
    // Without a window there is no client area, and the callback says so by returning false.
    EXPECT_FALSE(Platform::GetReferenceDeviceConfig().windowClientSize(nullptr, width, height));
    DestroyWindow(window);
}

// Two monitors side by side, the second one primary, from a source of the test's own.
class TwoMonitorSource final : public Platform::IDesktopMonitorSource {
public:
    size_t DesktopMonitorCount() const override { return 2; }
    Platform::DesktopMonitor DesktopMonitorAt(size_t index) const override
    {
        Platform::DesktopMonitor monitor;
        // The handles come from the numbers 7 and 8 and not from the index itself; the test below
        // asks for them by these numbers.
        monitor.handle = Platform::DefaultMonitorHandle(static_cast<UINT>(index) + 7);
        // The first monitor lies left of the origin and the second, the primary one, starts at it.
        // Code that took index 0 for the primary monitor would report a width of 800.
        monitor.rect = index == 0 ? RECT{-800, 0, 0, 600} : RECT{0, 0, 1024, 768};
        monitor.primary = index == 1;
        return monitor;
    }
};

TEST_F(DisplaysTest, WindowsAndMetricsReadTheMonitorsFromTheirSource)
{
    // The configuration is read afresh: a change made in place shows at once.
    UseMonitors("1280x720@60,1280x720@60");
    // Moves the second monitor from the right of the primary one to its left, so it covers -1280
    // to 0 and the virtual screen begins at a negative coordinate.
    Platform::GetReferenceDeviceConfig().adapters[1].monitorLeft = -1280;
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(MonitorFromPoint({-10, 10}, MONITOR_DEFAULTTONULL),
              Platform::GetReferenceDeviceConfig().adapters[1].monitor);

    // Only its address is handed over, so it has to live until the previous source is put back
    // below.
    const TwoMonitorSource source;
    const Platform::IDesktopMonitorSource* previous = Platform::Windowing::SetDesktopMonitorSource(&source);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "the primary monitor";
    // From -800 to 1024, which is 800 + 1024 = 1824.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1824);
    EXPECT_EQ(MonitorFromPoint({-10, 10}, MONITOR_DEFAULTTONULL), Platform::DefaultMonitorHandle(7));
    RECT rect{};
    // Number 8 belongs to index 1, the 1024 x 768 monitor.
    EXPECT_TRUE(Platform::Windowing::MonitorRect(Platform::DefaultMonitorHandle(8), rect));
    EXPECT_EQ(rect.right, 1024);
    Platform::Windowing::SetDesktopMonitorSource(previous);
    // Back to the width from the configuration, which shows that nothing of the temporary source
    // was kept.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST_F(DisplaysTest, MonitorInfoNamesTheDisplayDeviceOfTheMonitor)
{
    UseMonitors("1920x1080@60,1280x1024@75+1920+0");
    const auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    ASSERT_EQ(adapters.size(), 2u);

    MONITORINFOEXA info{};
    // The size tells the call which of two records it is given. This longer one has room for the
    // device name; the plain one further down has not.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoA(adapters[1].monitor, &info));
    EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY2");
    EXPECT_EQ(info.rcMonitor.left, 1920);
    EXPECT_EQ(info.rcMonitor.right, 3200);
    EXPECT_EQ(info.rcMonitor.bottom, 1024);
    // The work area equals the whole monitor, as there is no taskbar to subtract.
    EXPECT_EQ(info.rcWork.right, 3200);
    EXPECT_EQ(info.dwFlags, 0u);

    MONITORINFO plain{};
    plain.cbSize = sizeof(plain);
    ASSERT_TRUE(GetMonitorInfoA(adapters[0].monitor, &plain));
    EXPECT_EQ(plain.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(plain.rcMonitor.right, 1920);

    // One byte more fits neither record, so the call must refuse it and not treat the size as a
    // minimum.
    plain.cbSize = sizeof(plain) + 1;
    EXPECT_FALSE(GetMonitorInfoA(adapters[0].monitor, &plain)) << "an unknown record size";
    // The valid size is restored so that the next two calls can fail for nothing but their null
    // arguments.
    plain.cbSize = sizeof(plain);
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &plain));
    EXPECT_FALSE(GetMonitorInfoA(adapters[0].monitor, nullptr));
}

TEST_F(DisplaysTest, MonitorDeviceIdsCarryTheMonitorsHardwareId)
{
    UseMonitors("1920x1080@60,1280x1024@75+1920+0");
    // Changed in the live configuration, without setting it again. The first monitor keeps its
    // default id, which gives the first expected string.
    Platform::GetReferenceDeviceConfig().adapters[1].monitorHardwareId = "DEL4065";
    // The last group is the number of the device, counted from 0000. The hardware id is the part
    // after the first backslash.
    const char* expected[] = {"MONITOR\\GRM0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000",
                              "MONITOR\\DEL4065\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001"};
    for (int i = 0; i < 2; ++i) {
        DISPLAY_DEVICEA monitor{};
        monitor.cb = sizeof(monitor);
        ASSERT_TRUE(EnumDisplayDevicesA(
            Platform::GetReferenceDeviceConfig().adapters[i].identifier.DeviceName, 0, &monitor, 0));
        EXPECT_STREQ(monitor.DeviceID, expected[i]);
        // For a monitor these bits mean active and attached; the desktop and primary flags tested
        // earlier belong to the adapter entries.
        EXPECT_EQ(monitor.StateFlags, DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED);
    }
}

} // namespace
