/*
 * Checks the Win32 layer's version queries against one process-wide record. A test edits the
 * record that Configure() returns and reads it back through GetVersionExA, RtlGetVersion,
 * VerifyVersionInfoW or GetProductInfo. The record outlives a test, so it has to be reset
 * afterwards: the fixture does this in TearDown, and the last test, which has no fixture, calls
 * Reset itself. Each query structure needs its size member filled in before the call.
 */
#include "Platform/Win32/Version.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

class VersionTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a changed version does not reach the next
    // test.
    void TearDown() override { Platform::Version::Reset(); }
};

TEST_F(VersionTest, GetVersionExReportsTheConfiguredSystemInBothRecordSizes)
{
    OSVERSIONINFOEXA extended{};
    // The size tells the call which of the two records it was given; the cast below hides that
    // from the type system.
    extended.dwOSVersionInfoSize = sizeof(extended);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&extended)));
    EXPECT_EQ(extended.dwMajorVersion, 10u);
    EXPECT_EQ(extended.dwMinorVersion, 0u);
    EXPECT_EQ(extended.dwBuildNumber, 19045u);
    EXPECT_EQ(extended.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);

    Platform::Version::Configure() = {6, 1, 7601, VER_PLATFORM_WIN32_NT, 1, 0, VER_NT_WORKSTATION};
    OSVERSIONINFOA shortForm{};
    shortForm.dwOSVersionInfoSize = sizeof(shortForm);
    ASSERT_TRUE(GetVersionExA(&shortForm));
    // 6 * 100 + 1 = 601, so one comparison covers both numbers.
    EXPECT_EQ(shortForm.dwMajorVersion * 100 + shortForm.dwMinorVersion, 601u);

    OSVERSIONINFOA wrongSize{};
    // 12 is the size of neither record, so the call fails without accepting the structure.
    wrongSize.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&wrongSize));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(VersionTest, RtlGetVersionIsFoundByNameInNtdll)
{
    // Only the build number changes; the other members keep their defaults.
    Platform::Version::Configure().build = 26100;
    HMODULE ntdll = LoadLibraryA("ntdll.dll");
    ASSERT_NE(ntdll, nullptr);
    using RtlGetVersionFunction = NTSTATUS (*)(PRTL_OSVERSIONINFOW);
    // GetProcAddress returns an untyped function pointer, so the alias must match the real
    // signature for the call to work.
    auto function = reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(ntdll, "RtlGetVersion"));
    ASSERT_NE(function, nullptr);
    RTL_OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    EXPECT_EQ(function(&info), STATUS_SUCCESS);
    EXPECT_EQ(info.dwBuildNumber, 26100u);
    // 3 bytes cannot hold any version record. The failure comes back as the return value, not
    // through GetLastError.
    info.dwOSVersionInfoSize = 3;
    EXPECT_EQ(function(&info), STATUS_INVALID_PARAMETER);
    FreeLibrary(ntdll);
}

// Whether the reported system is at least major.minor with service pack 0, as a
// program asks for "Windows 8 or later".
bool AtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    ULONGLONG conditions = 0;
    // Each call returns the old mask with one more condition in it, so the result has to be passed
    // on to the next call. A field named in the type mask below needs its condition here.
    conditions = VerSetConditionMask(conditions, VER_MAJORVERSION, VER_GREATER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_GREATER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              conditions) != FALSE;
}

TEST_F(VersionTest, VerifyVersionInfoComparesMajorMinorAndServicePackAsOneVersion)
{
    // 5.9 is the reverse of 10.0: its minor number 9 is above 2, but the lower major number
    // decides. For 6.1 to 6.3 the major numbers are equal and the minor number decides.
    struct Case {
        DWORD major, minor;
        bool atLeast62;
    };
    // 10.0 is above 6.2 although its minor number is smaller.
    for (const Case& c :
         {Case{6, 1, false}, Case{6, 2, true}, Case{6, 3, true}, Case{10, 0, true}, Case{5, 9, false}}) {
        Platform::Version::Configure().major = c.major;
        Platform::Version::Configure().minor = c.minor;
        EXPECT_EQ(AtLeast(6, 2), c.atLeast62) << c.major << "." << c.minor;
    }
    // The loop ends with 5.9 configured, so 6.1 is set again to read the error of a comparison
    // that fails on the minor number alone.
    Platform::Version::Configure().major = 6;
    Platform::Version::Configure().minor = 1;
    EXPECT_FALSE(AtLeast(6, 2));
    EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
}

TEST_F(VersionTest, VerifyVersionInfoRefusesAFieldWithoutCondition)
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwBuildNumber = 100;
    // A condition mask of 0 says nothing about how to compare the build number, so the call
    // reports a bad argument and not an old version.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_BUILDNUMBER, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // With the condition given, the default build 19045 is greater than 100 and the same structure
    // passes.
    EXPECT_TRUE(
        VerifyVersionInfoW(&wanted, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER)));
}

} // namespace

namespace {

using GetProductInfoFunction = BOOL (*)(DWORD, DWORD, DWORD, DWORD, PDWORD);

TEST(VersionReport, ProductSuiteAndServicePackAreReported)
{
    DWORD product = 0;
    // The function has to be reachable both by name from kernel32.dll, as here, and by the direct
    // call below.
    auto getProductInfo = reinterpret_cast<GetProductInfoFunction>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProductInfo"));
    ASSERT_NE(getProductInfo, nullptr);
    ASSERT_TRUE(getProductInfo(10, 0, 0, 0, &product));
    EXPECT_EQ(product, PRODUCT_PROFESSIONAL);
    // There is nowhere to store the product, so the call returns FALSE.
    EXPECT_FALSE(GetProductInfo(10, 0, 0, 0, nullptr));

    Platform::Version::Configure().product = PRODUCT_CORE;
    Platform::Version::Configure().suiteMask = VER_SUITE_PERSONAL | VER_SUITE_SINGLEUSERTS;
    Platform::Version::Configure().servicePack = "Service Pack 3";
    ASSERT_TRUE(getProductInfo(10, 0, 0, 0, &product));
    EXPECT_EQ(product, PRODUCT_CORE);
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)));
    EXPECT_EQ(version.wSuiteMask, VER_SUITE_PERSONAL | VER_SUITE_SINGLEUSERTS);
    EXPECT_STREQ(version.szCSDVersion, "Service Pack 3");
    RTL_OSVERSIONINFOEXW wide{};
    wide.dwOSVersionInfoSize = sizeof(wide);
    ASSERT_EQ(RtlGetVersion(&wide), STATUS_SUCCESS);
    // The service pack is configured once as narrow text; this record has to deliver it widened.
    EXPECT_EQ(std::wstring(wide.szCSDVersion), L"Service Pack 3");
    // This metric is nonzero only on one server release, so it stays 0 here.
    EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
    Platform::Version::Reset();
}

} // namespace
