// Monitor names from WMI's WmiMonitorID instances, the device-id token that matches
// them, and the display-device helpers the dialog keeps beside its list.
#include "SettingsDlgTestSupport.h"

namespace {

using Platform::Wmi::CharacterCodes;
using Platform::Wmi::ScriptedMonitorId;
using SettingsTest::SettingsDlgFixture;

// Checks how a display device is turned into the name of its monitor. A scripted set of WMI
// instances stands behind the query, which picks an instance by comparing the second part of its
// path with that of the device id, then decodes the name from an array of character codes and a
// stated length. The two ids below differ in everything but that part, DEL4065. Further cases
// cover failing WMI calls, the bit depths of display formats, and the monitor records and adapter
// positions the dialog derives from a configured set of adapters.
constexpr const char* kMonitorDeviceId = "MONITOR\\DEL4065\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
constexpr const char* kMatchingInstance = "DISPLAY\\DEL4065\\5&2f3c4d1a&0&UID4352_0";

// Only the size and the device id are filled in; the other fields stay zero. An id longer than the
// field would be cut, still with its terminator.
DISPLAY_DEVICEA MonitorDevice(const char* deviceId)
{
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    std::snprintf(device.DeviceID, sizeof device.DeviceID, "%s", deviceId);
    return device;
}

std::vector<LONG> Repeated(char c, size_t count)
{
    return CharacterCodes(std::string(count, c));
}

using MonitorFriendlyNameTest = SettingsDlgFixture;

TEST(GetDeviceIdTokenTest, TakesTheSecondNonEmptyPart)
{
    // Empty parts between backslashes are not counted: in the first case the parts are a, an empty
    // one, b and c, which makes b the second. An id with fewer than two non-empty parts gives an
    // empty token.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\a\\\\b\\c", L"b"},
        {L"MONITOR\\DEL4065\\{4d36e96e}\\0001", L"DEL4065"},
        {L"DISPLAY\\DEL4065\\5&2f3c4d1a&0&UID4352_0", L"DEL4065"},
        {L"MONITOR", L""},
        {L"\\\\MONITOR\\\\", L""},
        {L"", L""},
    };
    for (const auto& [id, token] : cases)
        EXPECT_EQ(GetDeviceIdToken(id), token);
}

TEST_F(MonitorFriendlyNameTest, TheMatchingInstanceNamesTheMonitor)
{
    struct Case {
        const char* what;
        std::vector<ScriptedMonitorId> instances;
        std::string expected;
    };
    const std::vector<LONG> dell = CharacterCodes("DELL U2412M");
    const std::vector<LONG> padded = [&] {
        std::vector<LONG> codes = dell;
        // The name has 11 characters, so two zero elements follow it, and the stated length of 11
        // stops before them.
        codes.resize(13, 0);
        return codes;
    }();
    // Only the low byte of each element counts.
    const std::vector<LONG> wideCodes = {0x144, 0x145, 0x14C, 0x14C};
    // An instance consists of its path, its character codes and its length, and either of the last
    // two may be absent, which gives no name. The characters taken are limited by the stated
    // length, by the size of the array and by 64: a length of 40 over four codes gives four
    // characters, and 100 codes give 64. The device part is compared with case, so del4065 does
    // not match.
    const Case cases[] = {
        {"named", {{kMatchingInstance, padded, 11}}, "DELL U2412M"},
        {"no name", {{kMatchingInstance, std::nullopt, 11}}, ""},
        {"no length", {{kMatchingInstance, dell, std::nullopt}}, ""},
        {"length 0", {{kMatchingInstance, dell, 0}}, ""},
        {"another monitor", {{"DISPLAY\\GSM5B7F\\5&1&0&UID1_0", dell, 11}}, ""},
        {"case differs", {{"DISPLAY\\del4065\\5&1&0&UID1_0", dell, 11}}, ""},
        {"length past the array", {{kMatchingInstance, CharacterCodes("DELL"), 40}}, "DELL"},
        {"longer than a name", {{kMatchingInstance, Repeated('x', 100), 100}}, std::string(64, 'x')},
        {"low bytes", {{kMatchingInstance, wideCodes, 4}}, "DELL"},
        {"the later match wins",
         {{kMatchingInstance, CharacterCodes("FIRST"), 5},
          {"DISPLAY\\GSM5B7F\\5&1&0&UID1_0", CharacterCodes("OTHER"), 5},
          {kMatchingInstance, CharacterCodes("SECOND"), 6}},
         "SECOND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::Wmi::ScriptMonitorIds(c.instances);
        EXPECT_EQ(QueryMonitorFriendlyName(MonitorDevice(kMonitorDeviceId)), c.expected);
    }
}

TEST_F(MonitorFriendlyNameTest, WmiFailuresGiveNoName)
{
    Platform::Wmi::ScriptMonitorIds({{kMatchingInstance, CharacterCodes("DELL U2412M"), 11}});
    // The name must be found once without faults; otherwise the empty results below could come
    // from the script and not from the failures.
    ASSERT_EQ(QueryMonitorFriendlyName(MonitorDevice(kMonitorDeviceId)), "DELL U2412M");
    // Pointers to members let the loop switch on one fault by its field.
    bool Platform::Wmi::Faults::*faults[] = {&Platform::Wmi::Faults::noLocator,
                                             &Platform::Wmi::Faults::refuseConnection,
                                             &Platform::Wmi::Faults::failEnumeration};
    for (bool Platform::Wmi::Faults::*fault : faults) {
        // Clearing the set first keeps the previous fault from staying on, so each pass tests a
        // single failure.
        Platform::Wmi::ConfigureFaults() = {};
        Platform::Wmi::ConfigureFaults().*fault = true;
        EXPECT_EQ(QueryMonitorFriendlyName(MonitorDevice(kMonitorDeviceId)), "");
    }
}

TEST_F(MonitorFriendlyNameTest, TheConfiguredMonitorsAnswerThroughTheirDeviceIds)
{
    Platform::ReferenceDeviceConfig config = Adapters(2);
    // Only the second adapter gets a name of its own; the first is compared with whatever name the
    // configuration gives it.
    config.adapters[1].monitorFriendlyName = "DELL U2412M";
    Platform::SetReferenceDeviceConfig(config);
    for (UINT i = 0; i < 2; ++i) {
        DISPLAY_DEVICEA monitor{};
        // EnumDisplayDevicesA requires the caller to set the structure size before the call.
        monitor.cb = sizeof(monitor);
        ASSERT_TRUE(EnumDisplayDevicesA(config.adapters[i].identifier.DeviceName, 0, &monitor, 0));
        EXPECT_EQ(QueryMonitorFriendlyName(monitor), config.adapters[i].monitorFriendlyName);
    }
}

TEST(GetFormatBitsPerPixelTest, KnowsTheDisplayFormats)
{
    // Only formats a display mode can use have a depth here, so A1R5G5B5 and R8G8B8 give 0
    // although their pixels do have a size.
    const std::pair<D3DFORMAT, UINT> cases[] = {
        {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_R5G6B5, 16}, {D3DFMT_X1R5G5B5, 16},
        {D3DFMT_A1R5G5B5, 0},  {D3DFMT_R8G8B8, 0},    {D3DFMT_UNKNOWN, 0},
    };
    for (const auto& [format, bits] : cases)
        EXPECT_EQ(GetFormatBitsPerPixel(format), bits) << format;
}

TEST_F(MonitorFriendlyNameTest, DisplayDevicesGiveMonitorRecordsAndAdapterPositions)
{
    Platform::ReferenceDeviceConfig config = Adapters(4);
    config.adapters[1].mirroring = true;
    config.adapters[2].attachedToDesktop = false;
    config.adapters[3].deviceString = "Second Adapter";
    config.adapters[3].monitorString = "Wide Monitor";
    Platform::SetReferenceDeviceConfig(config);
    // The dialog lists only the first and the last configured adapter, so DISPLAY4 is found at
    // position 1 although its index in the configuration is 3. DISPLAY3 is configured but not
    // listed, and gives -1; the lower-case name fails because case matters.
    m_Dialog->m_Adapters[0].Identifier = config.adapters[0].identifier;
    m_Dialog->m_Adapters[1].Identifier = config.adapters[3].identifier;
    EXPECT_EQ(m_Dialog->FindAdapterByDeviceName("\\\\.\\DISPLAY4"), 1);
    EXPECT_EQ(m_Dialog->FindAdapterByDeviceName("\\\\.\\display4"), -1);
    EXPECT_EQ(m_Dialog->FindAdapterByDeviceName("\\\\.\\DISPLAY3"), -1);

    m_Dialog->ListDisplayDevices();

    // The mirror is skipped; the detached display is described but not counted.
    ASSERT_EQ(m_Dialog->m_MonitorCount, 2u);
    const MonitorRecord& primary = m_Dialog->m_Monitors[0];
    EXPECT_STREQ(primary.MonitorName, "Generic PnP Monitor");
    EXPECT_EQ(primary.AdapterIndex, 0);
    EXPECT_EQ(primary.Monitor, config.adapters[0].monitor);
    EXPECT_EQ(primary.MonitorRect.left, 0);
    const MonitorRecord& second = m_Dialog->m_Monitors[1];
    EXPECT_STREQ(second.AdapterName, "Second Adapter");
    EXPECT_STREQ(second.MonitorName, "Wide Monitor");
    // This is the position in the dialog's own list, whereas the handle and the rectangle below
    // come from configuration index 3. The desktop places that display three monitor widths from
    // the left.
    EXPECT_EQ(second.AdapterIndex, 1);
    EXPECT_EQ(second.Monitor, config.adapters[3].monitor);
    EXPECT_EQ(second.MonitorRect.left, static_cast<LONG>(3 * SettingsTest::kMonitorWidth));
    EXPECT_EQ(second.MonitorRect.right, static_cast<LONG>(4 * SettingsTest::kMonitorWidth));
}

} // namespace
