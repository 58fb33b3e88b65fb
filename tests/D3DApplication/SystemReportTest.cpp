// The start-up report: processor, Windows description, rights, screensaver, date.
#include "D3DApplication/SystemReport.h"
#include "D3DAppTestSupport.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Win32/Intrinsics.h"
#include "Platform/Win32/PowerInformation.h"
#include "Platform/Win32/SystemInfo.h"
#include "Platform/Windows/SystemParameters.h"

#include <cstdlib>
#include <cstring>

namespace {

using D3DAppTest::LogWatch;
using Platform::Cpuid::Registers;

// Checks the system report by scripting the machine it describes: processor leaves, clock rates,
// Windows version, user rights and screensaver settings. VendorLeaf, AddBrand and Processor build
// the leaf map that goes to Cpuid::Script. A test then makes a LogWatch, runs a report function
// and searches the new log text; the Windows version tests compare returned values instead. The
// scripted state outlives a single test, so the fixture resets the common part around each one,
// and a test that changes anything else puts it back itself.
constexpr unsigned kAllBits = 0xFFFFFFFFu;

// The three registers of a 12-character vendor text, in leaf 0's order EBX, EDX, ECX.
Registers VendorLeaf(unsigned highestBasic, const char* vendor)
{
    unsigned parts[3];
    // Exactly 12 bytes are read, without the terminator. "GenuineIntel" splits into "Genu", "ineI"
    // and "ntel".
    std::memcpy(parts, vendor, 12);
    // Registers are stored as EAX, EBX, ECX, EDX while the text runs EBX, EDX, ECX, so the last
    // two parts change places. EAX carries the highest basic leaf.
    return {highestBasic, parts[0], parts[2], parts[1]};
}

// Leaves 0x80000002..4 of a brand text padded to 48 characters.
void AddBrand(std::map<unsigned, Registers>& leaves, std::string brand)
{
    // Also cuts a longer text to 48 characters, so the three copies below stay inside the string.
    brand.resize(48, ' ');
    for (unsigned i = 0; i < 3; ++i) {
        Registers registers{};
        // Each leaf carries 16 characters in its four registers: for i = 1, characters 16 to 31 go
        // to leaf 0x80000003.
        std::memcpy(registers.data(), brand.data() + i * 16, 16);
        leaves[0x80000002u + i] = registers;
    }
}

std::map<unsigned, Registers> Processor(const char* vendor, unsigned highestExtended, unsigned features = 0)
{
    // The same feature bits go into ECX and EDX of leaf 1 and into EDX of leaf 0x80000001.
    // highestExtended sits in EAX of leaf 0x80000000, where a reader learns which extended leaves
    // exist; the map does not add brand leaves to match it.
    return {{0, VendorLeaf(1, vendor)},
            {1, {0, 0, features, features}},
            {0x80000000u, {highestExtended, 0, 0, 0}},
            {0x80000001u, {0, 0, 0, features}}};
}

class SystemReportTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test, so a test that stops early at an ASSERT leaves nothing
    // scripted for the next. GLIMM_CPU_MHZ, the screensaver settings, the registry and the module
    // exports are not covered here.
    static void Reset()
    {
        Platform::Cpuid::Reset();
        Platform::PowerInformation::Reset();
        Platform::Version::Reset();
        unsetenv("GLIMM_USER_ADMIN");
    }
};

TEST_F(SystemReportTest, ProcessorLineNamesBrandAndVendor)
{
    auto leaves = Processor("GenuineIntel", 0x80000004u);
    AddBrand(leaves, "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
    Platform::Cpuid::Script(leaves);
    LogWatch withBrand;
    LogProcessorReport();
    EXPECT_NE(withBrand.NewText().find("CPU: Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz (GenuineIntel)\n"),
              std::string::npos)
        << withBrand.NewText();

    // The brand text needs leaves up to 0x80000004. With the highest leaf one lower, the report
    // must fall back to the vendor name alone.
    Platform::Cpuid::Script(Processor("GenuineIntel", 0x80000003u));
    LogWatch withoutBrand;
    LogProcessorReport();
    EXPECT_NE(withoutBrand.NewText().find("CPU: GenuineIntel\n"), std::string::npos)
        << withoutBrand.NewText();
}

TEST_F(SystemReportTest, FeaturesFollowTheVendor)
{
    struct Case {
        const char* vendor;
        const char* features;
    };
    const Case cases[] = {
        {"GenuineIntel", " features: FPU MMX SSE SSE2 SSE3 SSSE3 EST HTT \n"},
        {"AuthenticAMD", " features: FPU MMX SSE SSE2 SSE3 HTT 3DNow! Ex3DNow! MmxExt \n"},
        {"CentaurHauls", " features: FPU MMX SSE SSE2 SSE3 HTT \n"},
    };
    for (const Case& c : cases) {
        // All feature bits are set for every vendor, so the differences between the expected lines
        // come from the vendor text alone: SSSE3 and EST appear for the first, the 3DNow! group
        // and MmxExt for the second, and neither for the third.
        Platform::Cpuid::Script(Processor(c.vendor, 0x80000001u, kAllBits));
        LogWatch log;
        LogProcessorReport();
        EXPECT_NE(log.NewText().find(c.features), std::string::npos) << c.vendor << ":\n" << log.NewText();
    }

    // Without feature bits there is no features line.
    Platform::Cpuid::Script(Processor("AuthenticAMD", 0x80000001u, 0));
    LogWatch none;
    LogProcessorReport();
    EXPECT_EQ(none.NewText().find("features"), std::string::npos);
}

TEST_F(SystemReportTest, ClockRatesComeFromThePowerInformation)
{
    Platform::Cpuid::Script(Processor("GenuineIntel", 0x80000001u));
    // One entry stands for one core, current rate first and maximum second, and the report numbers
    // it from 0.
    Platform::PowerInformation::Script(std::vector<Platform::PowerInformation::ProcessorClock>{{2400, 3600}});
    LogWatch log;
    LogProcessorReport();
    EXPECT_NE(log.NewText().find(" core 0 frequency: current 2400 Mhz, maximum 3600 Mhz\n"),
              std::string::npos)
        << log.NewText();
}

TEST_F(SystemReportTest, FailingPowerQueryMeasuresTheClock)
{
    setenv("GLIMM_CPU_MHZ", "2000", 1);
    Platform::Cpuid::Script(Processor("GenuineIntel", 0x80000001u));
    // An empty optional makes the power query fail, which sends the report to its own measurement.
    Platform::PowerInformation::Script(std::nullopt);
    LogWatch log;
    LogProcessorReport();
    // Cleared before the first assertion, because an ASSERT that fails returns at once and the
    // fixture does not reset this variable.
    unsetenv("GLIMM_CPU_MHZ");
    const std::string text = log.NewText();
    EXPECT_NE(text.find("CallNtPowerInformation call failed (error: c0000001).\n"), std::string::npos)
        << text;
    const size_t measured = text.find("CPU ~ ");
    ASSERT_NE(measured, std::string::npos) << text;
    // Skips the six characters of "CPU ~ "; atoi then stops at the blank before "Mhz".
    const int mhz = std::atoi(text.c_str() + measured + 6);
    // The measurement is a 50 ms busy wait on the real clock; preemption only makes it
    // read higher, so only the lower side is firm.
    EXPECT_GE(mhz, 1800);
    EXPECT_NE(text.find(" Mhz.\n", measured), std::string::npos);
}

// ", 64-bit" or ", 32-bit" as the host's native architecture gives it.
std::string BitnessSuffix()
{
    SYSTEM_INFO system{};
    // Unlike GetSystemInfo, this gives the machine's real architecture even to a 32-bit process
    // running on 64-bit Windows.
    GetNativeSystemInfo(&system);
    if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        return ", 64-bit";
    return system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? ", 32-bit" : "";
}

TEST_F(SystemReportTest, WindowsDescriptionByVersionAndEdition)
{
    struct Case {
        Platform::Version::Reported reported;
        std::string description;
    };
    // The version is scripted but the architecture is not, so the expected suffix has to come from
    // the host.
    const std::string bits = BitnessSuffix();
    auto version = [](DWORD major, DWORD minor, DWORD build, BYTE type, DWORD product, WORD suite = 0,
                      std::string servicePack = {}) {
        Platform::Version::Reported reported;
        reported.major = major;
        reported.minor = minor;
        reported.build = build;
        reported.productType = type;
        reported.product = product;
        reported.suiteMask = suite;
        reported.servicePack = std::move(servicePack);
        return reported;
    };
    // Windows 10 and 11 share version 10.0 and are told apart by build, 22000 being 11. Product
    // 200 has no edition text, which leaves two blanks before the bracket. The 5.x rows take their
    // edition from the suite mask, with product 0, and carry no bitness suffix. Version 4.0 is
    // below what is described.
    const Case cases[] = {
        {version(10, 0, 22000, VER_NT_WORKSTATION, PRODUCT_PROFESSIONAL),
         "Microsoft Windows 11 Pro (build 22000)" + bits},
        {version(10, 0, 19045, VER_NT_WORKSTATION, PRODUCT_CORE),
         "Microsoft Windows 10 Home (build 19045)" + bits},
        {version(10, 0, 19045, VER_NT_WORKSTATION, 200), "Microsoft Windows 10  (build 19045)" + bits},
        {version(10, 0, 14393, VER_NT_SERVER, PRODUCT_STANDARD_SERVER),
         "Microsoft Windows Server 2016  (build 14393)" + bits},
        {version(10, 0, 19045, VER_NT_WORKSTATION, PRODUCT_ENTERPRISE_S_N_EVALUATION),
         "Microsoft Windows 10 nterprise 2015 LTSB N Evaluation (build 19045)" + bits},
        {version(6, 1, 7601, VER_NT_WORKSTATION, PRODUCT_ULTIMATE, 0, "Service Pack 1"),
         "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601)" + bits},
        {version(6, 3, 9600, VER_NT_SERVER, PRODUCT_DATACENTER_SERVER),
         "Microsoft Windows Server 2012 R2 Datacenter Edition (build 9600)" + bits},
        {version(5, 1, 2600, VER_NT_WORKSTATION, 0, VER_SUITE_PERSONAL, "Service Pack 3"),
         "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
        {version(5, 0, 2195, VER_NT_SERVER, 0, VER_SUITE_ENTERPRISE),
         "Microsoft Windows 2000 Advanced Server (build 2195)"},
        {version(4, 0, 1381, VER_NT_WORKSTATION, 0), "Unsupported Windows version"},
    };
    for (const Case& c : cases) {
        Platform::Version::Configure() = c.reported;
        EXPECT_EQ(GetWindowsDescription(), c.description);
    }
    Platform::Version::Configure() = version(10, 0, 19045, VER_NT_WORKSTATION, PRODUCT_PROFESSIONAL);
    // The version numbers are ones that get a description, so the platform id alone causes the
    // refusal.
    Platform::Version::Configure().platformId = VER_PLATFORM_WIN32_WINDOWS;
    EXPECT_EQ(GetWindowsDescription(), "Unsupported Windows version");
}

TEST_F(SystemReportTest, ReportWritesRightsAndScreensaverSettings)
{
    setenv("GLIMM_USER_ADMIN", "0", 1);
    LogWatch notAdmin;
    LogSystemReport();
    const std::string text = notAdmin.NewText();
    EXPECT_NE(text.find("User has administrative rights: no\n"), std::string::npos) << text;
    // Nothing is scripted for the screensaver yet, so these two lines show the platform's default
    // answers; the second half of the test replaces them.
    EXPECT_NE(text.find("Screensaver active: yes\n"), std::string::npos);
    EXPECT_NE(text.find("Screensaver timeout: 600\n"), std::string::npos);
    EXPECT_NE(text.find(GetWindowsDescription() + "\n"), std::string::npos);
    // The date must come before the processor line. A missing date would give npos, the largest
    // value, and fail as well.
    EXPECT_LT(text.find("Local date/time: "), text.find("CPU: "));

    setenv("GLIMM_USER_ADMIN", "1", 1);
    Platform::SetScreensaverSettings(false, 0);
    LogWatch admin;
    LogSystemReport();
    // Undone before the checks, since the fixture's Reset leaves these settings alone.
    Platform::ClearScreensaverSettings();
    EXPECT_NE(admin.NewText().find("User has administrative rights: yes\n"), std::string::npos);
    EXPECT_NE(admin.NewText().find("Screensaver active: no\n"), std::string::npos);
    EXPECT_NE(admin.NewText().find("Screensaver timeout: 0\n"), std::string::npos);
}

// Debug-timer mode lasts for the process, so it runs in a child of its own.
TEST(SystemReportDeathTest, TestingModeReportsTheFixedDate)
{
    // The child's exit code carries the result. It is 0 only if the first date line is the fixed
    // one and no line break comes before it, which makes it the first line of the report.
    EXPECT_EXIT(
        {
            SetDebugTimerMode();
            LogWatch log;
            LogSystemReport();
            const std::string text = log.NewText();
            const size_t first = text.find("Local date/time: ");
            const bool found = first != std::string::npos &&
                               first == text.find("Local date/time: 01.08.2022 01 01:35:25\n") &&
                               text.rfind('\n', first) == std::string::npos;
            std::exit(found ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(SystemReportTest, RtlVersionIsNarrowedIntoTheAnsiRecord)
{
    Platform::Version::Configure().major = 6;
    Platform::Version::Configure().minor = 1;
    Platform::Version::Configure().build = 7601;
    Platform::Version::Configure().servicePack = "Service Pack 1";
    OSVERSIONINFOA version{};
    ASSERT_TRUE(GetRtlVersionInfo(version));
    EXPECT_EQ(version.dwOSVersionInfoSize, 156u);
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    EXPECT_EQ(version.dwBuildNumber, 7601u);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_STREQ(version.szCSDVersion, "Service Pack 1");

    // With the export gone, the function cannot be looked up and the call must report failure
    // instead of filling the record.
    Platform::UnregisterModuleExport("ntdll", "RtlGetVersion");
    EXPECT_FALSE(GetRtlVersionInfo(version));
    // Put back for later tests, as the module table is not part of the fixture's reset. The check
    // above is an EXPECT, so this line is reached even when it fails.
    Platform::RegisterModule("ntdll", {{"RtlGetVersion", Platform::ExportedFunction(&RtlGetVersion)}}, true);
}

TEST_F(SystemReportTest, VersionTextPrefersTheRegistryNumbers)
{
    constexpr const char* kKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
    // Removes whatever an earlier user of the key left, so the first answer is the one for a
    // missing key.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    EXPECT_EQ(GetWindowsVersionText(), "Unknown");

    HKEY key = nullptr;
    // KEY_WOW64_64KEY selects the 64-bit view of the registry, so a 32-bit process is not
    // redirected to its own copy of the key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char text[] = "6.3";
    // Length 3 stores the characters without their terminator, so the reader has to end the text
    // itself to return "6.3".
    RegSetValueExA(key, "CurrentVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 3);
    EXPECT_EQ(GetWindowsVersionText(), "6.3");

    const DWORD major = 10;
    const DWORD minor = 0;
    RegSetValueExA(key, "CurrentMajorVersionNumber", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&major), 4);
    EXPECT_EQ(GetWindowsVersionText(), "6.3") << "both numbers are needed";
    RegSetValueExA(key, "CurrentMinorVersionNumber", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&minor), 4);
    // Once both numbers exist they win over the text value, which is still there: 10 and 0 give
    // "10.0", not "6.3".
    EXPECT_EQ(GetWindowsVersionText(), "10.0");
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
}

} // namespace
