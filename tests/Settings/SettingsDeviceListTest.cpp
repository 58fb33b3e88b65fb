// The dialog's device list over configured adapters: which modes are kept and in what
// order, the 16-bit fallback, vertex processing and depth formats, the chosen mode
// and monitor, the table capacities, and the monitors' names.
#include "SettingsDlgTestSupport.h"

#include <algorithm>
#include <tuple>

namespace {

using SettingsTest::SettingsDlgFixture;

// Describes adapters, modes and capabilities in a reference device configuration, lets
// CSettingsDlg::BuildDeviceList read it, and checks the adapter, device, mode and monitor tables
// that result. The configuration and the stored settings must be in place before that call,
// because it also picks the current mode and corrects the stored monitor number. ModesOf reduces a
// device's modes to Size values without the refresh rate, so that whole lists can be compared. The
// last test checks the ordering function on its own.
struct Size {
    UINT width;
    UINT height;
    D3DFORMAT format;
};

bool operator==(const Size& a, const Size& b)
{
    return std::tie(a.width, a.height, a.format) == std::tie(b.width, b.height, b.format);
}

// GoogleTest finds this overload through the namespace of Size, so it has to stay beside the type;
// failures then read like 800x600 and the format number instead of raw bytes.
void PrintTo(const Size& size, std::ostream* out)
{
    *out << size.width << "x" << size.height << "/" << size.format;
}

std::vector<Size> ModesOf(const CSettingsDlg& dialog, UINT adapter)
{
    std::vector<Size> sizes;
    // Takes the position in the dialog's table, which differs from the adapter's own number once
    // an earlier adapter has been left out.
    const DeviceRecord& device = dialog.m_Adapters[adapter].Devices[0];
    // The mode table has a fixed size; entries from ModeCount on are not part of the list.
    for (UINT i = 0; i < device.ModeCount; ++i)
        sizes.push_back({device.Modes[i].Width, device.Modes[i].Height, device.Modes[i].Format});
    return sizes;
}

class SettingsDeviceListTest : public SettingsDlgFixture {
protected:
    // One adapter offering these modes; its desktop stays at the first.
    static void UseModes(const std::vector<D3DDISPLAYMODE>& modes)
    {
        Platform::ReferenceDeviceConfig config = Adapters(1);
        config.adapters[0].modes = modes;
        Platform::SetReferenceDeviceConfig(config);
    }
};

TEST_F(SettingsDeviceListTest, KeepsEachSizeOnceAndSortsWiderThenTaller)
{
    // Eight modes go in and four come out. The two 1024x768 entries differ only in refresh rate
    // and become one; 600x800 is too narrow and 800x400 too low; the 16-bit 1600x1200 is left out
    // because large enough true-color modes exist.
    UseModes({{1024, 768, 60, D3DFMT_X8R8G8B8},
              {1024, 768, 75, D3DFMT_X8R8G8B8},
              {1920, 1080, 60, D3DFMT_X8R8G8B8},
              {1920, 1200, 60, D3DFMT_X8R8G8B8},
              {1280, 1024, 60, D3DFMT_X8R8G8B8},
              {600, 800, 60, D3DFMT_X8R8G8B8},
              {800, 400, 60, D3DFMT_X8R8G8B8},
              {1600, 1200, 60, D3DFMT_R5G6B5}});

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    ASSERT_EQ(m_Dialog->m_AdapterCount, 1u);
    const AdapterRecord& adapter = m_Dialog->m_Adapters[0];
    EXPECT_EQ(adapter.DeviceCount, 1u);
    EXPECT_EQ(adapter.Devices[0].DeviceType, D3DDEVTYPE_HAL);
    EXPECT_STREQ(adapter.Devices[0].Description, "HAL");
    EXPECT_TRUE(adapter.Devices[0].CanDoWindowed);
    EXPECT_TRUE(adapter.Devices[0].Windowed);
    const std::vector<Size> expected = {{1920, 1200, D3DFMT_X8R8G8B8},
                                        {1920, 1080, D3DFMT_X8R8G8B8},
                                        {1280, 1024, D3DFMT_X8R8G8B8},
                                        {1024, 768, D3DFMT_X8R8G8B8}};
    EXPECT_EQ(ModesOf(*m_Dialog, 0), expected);
}

TEST_F(SettingsDeviceListTest, SmallTrueColorModesGiveWayToTheHighColorOnes)
{
    // Each true-color mode is too small, 1280x400 by its height alone, so none remains and the
    // 16-bit modes are listed, again with the widest first.
    UseModes({{512, 384, 60, D3DFMT_X8R8G8B8},
              {1280, 400, 60, D3DFMT_X8R8G8B8},
              {640, 480, 60, D3DFMT_R5G6B5},
              {800, 600, 60, D3DFMT_R5G6B5}});

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    const std::vector<Size> expected = {{800, 600, D3DFMT_R5G6B5}, {640, 480, D3DFMT_R5G6B5}};
    EXPECT_EQ(ModesOf(*m_Dialog, 0), expected);
}

TEST_F(SettingsDeviceListTest, VertexProcessingFollowsHardwareTransformAndLighting)
{
    for (const bool hardware : {true, false}) {
        SCOPED_TRACE(hardware ? "hardware transform" : "no hardware transform");
        Platform::ReferenceDeviceConfig config = Adapters(1);
        // A reference into the local configuration: the change counts only because it is made
        // before the configuration is handed over below.
        DWORD& devCaps = config.adapters[0].caps.DevCaps;
        // Changes this one capability bit and keeps the adapter's other ones.
        devCaps =
            hardware ? devCaps | D3DDEVCAPS_HWTRANSFORMANDLIGHT : devCaps & ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        Platform::SetReferenceDeviceConfig(config);
        // A new dialog for each round, so no records of the previous configuration are left in its
        // tables.
        auto dialog = std::make_unique<CSettingsDlg>();

        ASSERT_EQ(dialog->BuildDeviceList(), S_OK);

        const DeviceRecord& device = dialog->m_Adapters[0].Devices[0];
        // Needed because all_of is true for an empty range: without modes the check below would
        // pass and prove nothing.
        ASSERT_GT(device.ModeCount, 0u);
        const DWORD expected =
            hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        EXPECT_TRUE(std::all_of(device.Modes, device.Modes + device.ModeCount,
                                [&](const ModeRecord& mode) { return mode.Behavior == expected; }));
    }
}

TEST_F(SettingsDeviceListTest, DepthFormatIsTheFirstTheDeviceTakes)
{
    Platform::ReferenceDeviceConfig config = Adapters(1);
    // With D32 and D24X8 refused, D24S8 has to come ahead of whatever other depth formats the
    // adapter takes by default.
    config.adapters[0].formats[D3DFMT_D32].depthStencil = false;
    config.adapters[0].formats[D3DFMT_D24X8].depthStencil = false;
    config.adapters[0].formats[D3DFMT_D24S8].depthStencil = true;
    Platform::SetReferenceDeviceConfig(config);

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    const DeviceRecord& device = m_Dialog->m_Adapters[0].Devices[0];
    ASSERT_GT(device.ModeCount, 0u);
    EXPECT_EQ(device.Modes[0].DepthStencilFormat, D3DFMT_D24S8);
}

TEST_F(SettingsDeviceListTest, AnAdapterWithoutADepthFormatIsNotListed)
{
    Platform::ReferenceDeviceConfig config = Adapters(2);
    for (const D3DFORMAT depth : {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16})
        config.adapters[0].formats[depth].depthStencil = false;
    Platform::SetReferenceDeviceConfig(config);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    // Called directly to show the failure that drops the adapter: the result is false and the
    // format is still unknown.
    EXPECT_FALSE(m_Dialog->FindDepthStencilFormat(d3d, 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &depth));
    EXPECT_EQ(depth, D3DFMT_UNKNOWN);
    // Gives back the reference from Direct3DCreate9; BuildDeviceList is called without this
    // object.
    d3d->Release();

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    // The second adapter takes the first records.
    EXPECT_EQ(m_Dialog->m_AdapterCount, 1u);
    EXPECT_EQ(m_Dialog->m_MonitorCount, 1u);
    // Record 0 now describes adapter 1, so a place in the tables equals the adapter number only
    // while no adapter before it is skipped.
    EXPECT_EQ(m_Dialog->m_Monitors[0].Monitor, Platform::GetReferenceDeviceConfig().adapters[1].monitor);
}

TEST_F(SettingsDeviceListTest, TheStoredModeIsChosenOnTheStoredMonitorOnly)
{
    Platform::SetReferenceDeviceConfig(Adapters(2));
    // Monitor and mode are stored separately; the width, height and format apply only to the
    // monitor named here.
    m_Dialog->m_Settings.Get("CurMonitor") = NodeValue(1);
    m_Dialog->m_Settings.Get("ModeWidth") = NodeValue(1024);
    m_Dialog->m_Settings.Get("ModeHeight") = NodeValue(768);
    m_Dialog->m_Settings.Get("ModeFormat") = NodeValue(static_cast<int>(D3DFMT_X8R8G8B8));

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    ASSERT_EQ(m_Dialog->m_AdapterCount, 2u);
    const UINT expected = m_Dialog->FindModeIndex(1, 1024, 768, D3DFMT_X8R8G8B8);
    // 0 is also the answer for "not found", so the stored mode must sit elsewhere in the list for
    // this test to tell a match from the fallback.
    ASSERT_NE(expected, 0u);
    const ModeRecord& chosen = m_Dialog->m_Adapters[1].Devices[0].Modes[expected];
    EXPECT_EQ(chosen.Width, 1024u);
    EXPECT_EQ(chosen.Height, 768u);
    EXPECT_EQ(m_Dialog->m_Adapters[1].Devices[0].CurrentMode, expected);
    // The other monitor keeps its first mode whatever size is stored.
    EXPECT_EQ(m_Dialog->m_Adapters[0].Devices[0].CurrentMode, 0u);
    EXPECT_EQ(m_Dialog->m_Settings.Get("CurMonitor").GetInt(), 1);
    // Outside the table, or a size the adapter lacks: the first mode.
    EXPECT_EQ(m_Dialog->FindModeIndex(-1, 1024, 768, D3DFMT_X8R8G8B8), 0u);
    // The first index past the adapter table, which has to be caught before the table is read.
    EXPECT_EQ(m_Dialog->FindModeIndex(kMaxAdapters, 1024, 768, D3DFMT_X8R8G8B8), 0u);
    // The size alone is not enough: the same 1024x768 in another format is no match.
    EXPECT_EQ(m_Dialog->FindModeIndex(1, 1024, 768, D3DFMT_R5G6B5), 0u);
}

TEST_F(SettingsDeviceListTest, AStoredMonitorBeyondTheListBecomesTheFirst)
{
    struct Case {
        int stored;
        int expected;
    };
    // Two adapters make 0 and 1 the valid numbers. The stored 2 equals the count and is already
    // out of range, -1 lies below it, and 1 is kept.
    for (const Case& c : {Case{3, 0}, Case{2, 0}, Case{-1, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.stored);
        Platform::SetReferenceDeviceConfig(Adapters(2));
        auto dialog = std::make_unique<CSettingsDlg>();
        dialog->m_Settings.Get("CurMonitor") = NodeValue(c.stored);

        ASSERT_EQ(dialog->BuildDeviceList(), S_OK);

        EXPECT_EQ(dialog->m_Settings.Get("CurMonitor").GetInt(), c.expected);
    }
}

TEST_F(SettingsDeviceListTest, WithoutAdaptersNothingIsListedAndTheStoredMonitorStays)
{
    Platform::SetReferenceDeviceConfig(Adapters(0));
    m_Dialog->m_Settings.Get("CurMonitor") = NodeValue(3);

    // The build fails before the stored monitor is corrected: 3 stays, although with two adapters
    // it would have become 0.
    EXPECT_EQ(m_Dialog->BuildDeviceList(), E_FAIL);

    EXPECT_EQ(m_Dialog->m_AdapterCount, 0u);
    EXPECT_EQ(m_Dialog->m_MonitorCount, 0u);
    EXPECT_EQ(m_Dialog->m_Settings.Get("CurMonitor").GetInt(), 3);
}

TEST_F(SettingsDeviceListTest, TablesStopAtTheirCapacities)
{
    // More adapters than the monitor table holds, so the monitor limit ends the listing.
    Platform::ReferenceDeviceConfig config = Adapters(12);
    // More distinct sizes than an adapter keeps.
    config.adapters[0].modes.clear();
    for (UINT i = 0; i < 2 * kMaxKeptModesPerAdapter; ++i)
        config.adapters[0].modes.push_back({640 + i, 480, 60, D3DFMT_X8R8G8B8});
    // The mode list was replaced, so the desktop is set to a mode that the new list contains.
    config.adapters[0].desktopMode = config.adapters[0].modes[0];
    Platform::SetReferenceDeviceConfig(config);

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    EXPECT_EQ(m_Dialog->m_AdapterCount, static_cast<UINT>(kMaxMonitors));
    EXPECT_EQ(m_Dialog->m_MonitorCount, static_cast<UINT>(kMaxMonitors));
    const DeviceRecord& device = m_Dialog->m_Adapters[0].Devices[0];
    ASSERT_EQ(device.ModeCount, kMaxKeptModesPerAdapter);
    // The first sizes enumerated are kept, widest first.
    EXPECT_EQ(device.Modes[0].Width, 640 + kMaxKeptModesPerAdapter - 1);
    EXPECT_EQ(device.Modes[kMaxKeptModesPerAdapter - 1].Width, 640u);
    for (UINT k = 0; k < m_Dialog->m_MonitorCount; ++k) {
        // Monitor k stays adapter k.
        EXPECT_EQ(m_Dialog->m_Monitors[k].Monitor, config.adapters[k].monitor) << k;
        EXPECT_STREQ(m_Dialog->m_Adapters[k].Identifier.DeviceName, config.adapters[k].identifier.DeviceName)
            << k;
    }
    // The record just past the last one used must still be empty, which shows that the listing
    // stopped and did not merely cap its count.
    EXPECT_EQ(m_Dialog->m_Adapters[kMaxMonitors].DeviceCount, 0u);
}

TEST_F(SettingsDeviceListTest, MonitorRecordsNameTheMonitorAndPlaceIt)
{
    Platform::ReferenceDeviceConfig config = Adapters(3);
    config.adapters[0].monitorFriendlyName = "DELL U2412M";
    // Without a friendly name the monitor's plain device string is shown instead.
    config.adapters[1].monitorFriendlyName.clear();
    config.adapters[1].monitorString = "Generic PnP Monitor";
    config.adapters[2].monitorFriendlyName = "LG ULTRAWIDE";
    Platform::SetReferenceDeviceConfig(config);

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    ASSERT_EQ(m_Dialog->m_MonitorCount, 3u);
    const char* expectedNames[] = {"DELL U2412M", "Generic PnP Monitor", "LG ULTRAWIDE"};
    for (UINT k = 0; k < 3; ++k) {
        const MonitorRecord& monitor = m_Dialog->m_Monitors[k];
        EXPECT_STREQ(monitor.MonitorName, expectedNames[k]);
        EXPECT_STREQ(monitor.AdapterName, config.adapters[k].identifier.Description);
        // The field does not hold the adapter's number after the build; the position k is what
        // ties the record to its adapter.
        EXPECT_EQ(monitor.AdapterIndex, -1);
        EXPECT_EQ(monitor.Monitor, config.adapters[k].monitor);
        // The monitors stand side by side: the third one, k = 2, spans from two to three monitor
        // widths.
        const LONG left = static_cast<LONG>(k * SettingsTest::kMonitorWidth);
        EXPECT_EQ(monitor.MonitorRect.left, left);
        EXPECT_EQ(monitor.MonitorRect.right, left + static_cast<LONG>(SettingsTest::kMonitorWidth));
        EXPECT_EQ(monitor.MonitorRect.bottom, static_cast<LONG>(SettingsTest::kMonitorHeight));
    }
}

TEST_F(SettingsDeviceListTest, AMonitorWithoutWmiShowsItsDeviceString)
{
    Platform::SetReferenceDeviceConfig(Adapters(1));
    // With the connection refused no friendly name can be queried, so the name has to come from
    // the device string, and the build must still succeed.
    Platform::Wmi::ConfigureFaults().refuseConnection = true;

    ASSERT_EQ(m_Dialog->BuildDeviceList(), S_OK);

    EXPECT_STREQ(m_Dialog->m_Monitors[0].MonitorName, "Generic PnP Monitor");
}

TEST(CompareDisplayModesTest, OrdersByWidthHeightThenFormat)
{
    // -1 puts the first mode ahead, so bigger sizes sort to the front. The refresh rate does not
    // count: 75 against 60 gives 0, which makes the two modes duplicates.
    struct Case {
        D3DDISPLAYMODE a;
        D3DDISPLAYMODE b;
        int expected;
    };
    const Case cases[] = {
        {{1920, 1080, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_X8R8G8B8}, -1},
        {{1920, 1080, 60, D3DFMT_X8R8G8B8}, {1920, 1200, 60, D3DFMT_X8R8G8B8}, 1},
        {{800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}, 1},
        {{800, 600, 75, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, 0},
        // Unsigned: a width with the top bit set is the widest.
        {{0x80000000u, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareDisplayModes(&c.a, &c.b), c.expected) << c.a.Width << "x" << c.a.Height;
        // Swapping the arguments must flip the sign, since a sort relies on both directions
        // agreeing; 0 stays 0.
        EXPECT_EQ(CompareDisplayModes(&c.b, &c.a), -c.expected) << c.a.Width << "x" << c.a.Height;
    }
}

} // namespace
