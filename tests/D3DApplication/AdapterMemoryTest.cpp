// The adapter memory: WMI's controller of the current monitor, DxDiag's display
// memory, and the DirectDraw fallback of the application.
#include "D3DApplication/Shared/AdapterMemory.h"
#include "StartupTestSupport.h"

#include "Platform/DirectDraw/DirectDraw.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Wmi/Wbem.h"

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::Monitor;

// Sets up adapters with known ids and sizes, asks for their memory through WMI, DxDiag or the
// application, and compares the DWORD that comes back. The WMI route turns a monitor into a device
// id and takes the first video controller whose id contains it. When that gives nothing, the
// application turns to DirectDraw. The scripted adapters, controllers and faults are shared state,
// so the fixture resets WMI and DirectDraw around each test.
constexpr ULONGLONG kMegabyte = 1024 * 1024;
constexpr ULONGLONG kGigabyte = 1024 * kMegabyte;
// The largest DWORD, one byte short of 4 GB, stands for a size that does not fit.
constexpr DWORD kLargest = 0xFFFFFFFFu;
constexpr const char* kFirstId = "PCI\\VEN_10DE&DEV_1C82&SUBSYS_11BF1458&REV_A1";
constexpr const char* kSecondId = "PCI\\VEN_1002&DEV_67DF&SUBSYS_E3531DA2&REV_E7";

class AdapterMemoryTest : public D3DAppTest::StartupFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the WMI and DirectDraw resets
        // run while it is in place.
        StartupFixture::SetUp();
        Platform::Wmi::Reset();
        Platform::DirectDraw::Reset();
    }
    void TearDown() override
    {
        Platform::Wmi::Reset();
        Platform::DirectDraw::Reset();
        StartupFixture::TearDown();
    }

    // Two monitors side by side on adapters with their own ids and memory.
    static void UseTwoAdapters(ULONGLONG firstMemory, ULONGLONG secondMemory)
    {
        // This comes first because adapters[1] is indexed below without a check and needs the
        // second monitor's entry.
        UseMonitors({Monitor(0), Monitor(1280)});
        auto& adapters = Config().adapters;
        adapters[0].pnpDeviceId = kFirstId;
        adapters[0].videoMemory = firstMemory;
        adapters[1].pnpDeviceId = kSecondId;
        adapters[1].videoMemory = secondMemory;
    }

    // The index is the position in the current adapter list, so inserting an adapter in front
    // shifts it.
    static HMONITOR MonitorOf(size_t adapter) { return Config().adapters[adapter].monitor; }
};

TEST_F(AdapterMemoryTest, WmiAnswersTheAdapterOfTheMonitor)
{
    UseTwoAdapters(1 * kGigabyte, 2 * kGigabyte);
    DWORD memory = 1;
    EXPECT_EQ(QueryAdapterRamWmi(MonitorOf(1), memory), S_OK);
    EXPECT_EQ(memory, 2 * kGigabyte);
    EXPECT_EQ(QueryAdapterRamWmi(MonitorOf(0), memory), S_OK);
    EXPECT_EQ(memory, 1 * kGigabyte);

    // The start-up asks for the current monitor's adapter.
    auto& application = NewApp();
    // Set before Create, which makes the query: monitor 1 must give 2 GB, where monitor 0 would
    // give 1 GB.
    application.m_dwCurrentMonitor = 1;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_TRUE(application.m_bVideoMemoryAsked);
    EXPECT_EQ(application.m_nVideoMemory, 2 * kGigabyte);
    EXPECT_EQ(application.GetVideoMemory(), 2 * kGigabyte);
}

TEST_F(AdapterMemoryTest, EveryFailingStepGivesZeroAndTheApplicationFallsBackToDirectDraw)
{
    struct Case {
        const char* what;
        Platform::Wmi::Faults faults;
        bool noController;
    };
    const Case cases[] = {
        {"no locator", {true, false, false}, false},
        {"refused connection", {false, true, false}, false},
        {"no enumeration", {false, false, true}, false},
        {"no matching controller", {}, true},
    };
    for (const Case& c : cases) {
        UseTwoAdapters(1 * kGigabyte, 2 * kGigabyte);
        // Without this, controllers or faults from the case before could decide the result of this
        // one.
        Platform::Wmi::Reset();
        Platform::Wmi::ConfigureFaults() = c.faults;
        if (c.noController)
            Platform::Wmi::ScriptVideoControllers({{"PCI\\VEN_8086&DEV_0412", 256 * kMegabyte}});
        // Starting from 1 shows that a failing query writes 0 and does not just leave the variable
        // alone.
        DWORD memory = 1;
        EXPECT_EQ(QueryAdapterRamWmi(MonitorOf(1), memory), E_FAIL) << c.what;
        EXPECT_EQ(memory, 0u) << c.what;
    }

    // A WMI answer of 0 and no answer at all both take DirectDraw's total of adapter 0.
    UseTwoAdapters(1 * kGigabyte, 2 * kGigabyte);
    auto& application = NewApp();
    // The two members are set by hand and Create is not called, so each path into the fallback is
    // tried by itself.
    application.m_bVideoMemoryAsked = true;
    application.m_nVideoMemory = 0;
    EXPECT_EQ(application.GetVideoMemory(), 1 * kGigabyte);
    application.m_bVideoMemoryAsked = false;
    EXPECT_EQ(application.GetVideoMemory(), 1 * kGigabyte);
    Platform::DirectDraw::ConfigureFaults().failVideoMemory = true;
    EXPECT_EQ(application.GetVideoMemory(), 0u);
    // Assigning the whole struct sets both flags at once, so nothing remains of the fault set
    // above.
    Platform::DirectDraw::ConfigureFaults() = {true, false};
    EXPECT_EQ(application.GetVideoMemory(), 0u);
}

TEST_F(AdapterMemoryTest, DeviceIdComesFromTheAttachedDriverOfTheMonitor)
{
    UseTwoAdapters(1 * kGigabyte, 2 * kGigabyte);
    // A mirroring driver of the same device name comes first; it is passed over.
    Platform::ReferenceAdapterConfig mirror = Config().adapters[1];
    mirror.mirroring = true;
    mirror.primary = false;
    mirror.monitor = nullptr;
    mirror.pnpDeviceId = "ROOT\\MIRRORDRIVER";
    // A size of its own makes a wrong choice visible: 64 MB instead of 2 GB.
    mirror.videoMemory = 64 * kMegabyte;
    // The two real adapters move to positions 1 and 2, so MonitorOf(2) below is the one with
    // kSecondId.
    Config().adapters.insert(Config().adapters.begin(), mirror);

    wchar_t deviceId[512]{};
    ASSERT_EQ(GetDeviceIdFromMonitor(MonitorOf(2), deviceId), S_OK);
    EXPECT_EQ(std::wstring(deviceId), std::wstring(kSecondId, kSecondId + std::strlen(kSecondId)));
    DWORD memory = 0;
    EXPECT_EQ(QueryAdapterRamWmi(MonitorOf(2), memory), S_OK);
    EXPECT_EQ(memory, 2 * kGigabyte);

    // A monitor no driver has, or a library without the enumeration, gives nothing.
    EXPECT_EQ(GetDeviceIdFromMonitor(reinterpret_cast<HMONITOR>(0x5150), deviceId), E_FAIL);
    // Done last, because the device id lookup fails for every monitor once the export is gone.
    Platform::UnregisterModuleExport("ddraw", "DirectDrawEnumerateExA");
    EXPECT_EQ(GetDeviceIdFromMonitor(MonitorOf(2), deviceId), E_FAIL);
}

TEST_F(AdapterMemoryTest, ControllerMatchIsACaseSensitiveSubstring)
{
    UseTwoAdapters(1 * kGigabyte, 2 * kGigabyte);
    // Apart from its suffix, this id differs from kSecondId only in letter case, so a comparison
    // that ignored case would find it.
    const std::string lowerCase = "pci\\ven_1002&dev_67df&subsys_e3531da2&rev_e7\\4&1A2B3C4D&0&0008";
    Platform::Wmi::ScriptVideoControllers({{lowerCase, 3 * kGigabyte}});
    DWORD memory = 1;
    EXPECT_EQ(QueryAdapterRamWmi(MonitorOf(1), memory), E_FAIL);
    EXPECT_EQ(memory, 0u);

    // WMI's id is longer than the display device's: it contains it.
    Platform::Wmi::ScriptVideoControllers({{std::string(kFirstId) + "\\4&2&0&0008", 512 * kMegabyte},
                                           {std::string(kSecondId) + "\\4&1A2B3C4D&0&0008", 3 * kGigabyte},
                                           {std::string(kSecondId) + "\\5", 4 * kMegabyte}});
    // The first controller lacks kSecondId and is passed over. The other two both contain it, and
    // the earlier one gives 3 GB, not 4 MB.
    EXPECT_EQ(QueryAdapterRamWmi(MonitorOf(1), memory), S_OK);
    EXPECT_EQ(memory, 3 * kGigabyte) << "the first matching controller decides";
}

TEST_F(AdapterMemoryTest, DxDiagReadsTheDisplayMemoryInMegabytesWithoutWrapping)
{
    struct Case {
        ULONGLONG memory;
        DWORD expected;
    };
    // 2048 MB is 0x80000000, which would be negative as a signed number. 4095 MB is 0xFFF00000,
    // the last whole megabyte count that fits. 4096 MB is 2^32 bytes and 24 GB a multiple of it,
    // so both would wrap to 0 and must give kLargest.
    const Case cases[] = {
        {2048 * kMegabyte, static_cast<DWORD>(2048 * kMegabyte)},
        {4095 * kMegabyte, static_cast<DWORD>(4095 * kMegabyte)},
        {4096 * kMegabyte, kLargest},
        {24 * kGigabyte, kLargest},
    };
    for (const Case& c : cases) {
        UseTwoAdapters(1 * kGigabyte, c.memory);
        DWORD memory = 0;
        EXPECT_EQ(QueryAdapterRamDxDiag(MonitorOf(1), memory), S_OK) << c.memory;
        EXPECT_EQ(memory, c.expected) << c.memory;
    }
    DWORD memory = 1;
    EXPECT_EQ(QueryAdapterRamDxDiag(reinterpret_cast<HMONITOR>(0x5150), memory), E_FAIL);
    EXPECT_EQ(memory, 0u);
}

TEST_F(AdapterMemoryTest, AnAnswerOfFourGigabytesOrMoreIsKept)
{
    UseMonitors({Monitor(0)});
    Config().adapters[0].videoMemory = 6 * kGigabyte; // WMI reports 0xFFFFFFFF
    // With DirectDraw failing, a second query would give 0, so getting kLargest below proves that
    // the first answer was kept.
    Platform::DirectDraw::ConfigureFaults().failCreate = true;
    auto& application = NewApp();
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_nVideoMemory, kLargest);
    EXPECT_EQ(application.GetVideoMemory(), kLargest) << "asked DirectDraw again";
    // 0xFFFFFFFF bytes are just under 4096 MB. Cutting off the fraction would log 4095MB, so the
    // expected line also fixes the rounding.
    EXPECT_NE(log.NewText().find("Free video memory: 4096MB\n"), std::string::npos) << log.NewText();
}

} // namespace
