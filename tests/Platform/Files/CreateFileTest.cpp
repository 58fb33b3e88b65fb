// Files and devices opened by name.
#include "Platform/Files/CreateFile.h"
#include "Platform/Files/FileTestSupport.h"
#include "Platform/Windows/Power.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CreateFile, WritesAndReadsBackAFileAndHonoursTheDisposition)
{
    TestSupport::TempDir folder;
    // The Windows spelling is for CreateFileA; the last check reads the same file by its native
    // path.
    const std::string path = FileTest::WindowsPathIn(folder.Path(), "report.dmp");

    // OPEN_EXISTING must not create the file, which the CREATE_ALWAYS call below would otherwise
    // find already there.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // Five bytes are written, without a terminating null.
    ASSERT_TRUE(WriteFile(file, "crash", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    EXPECT_TRUE(CloseHandle(file));

    // CREATE_NEW refuses any existing file, so the content is still there for the read below.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    // Asking for 16 bytes succeeds with the 5 available, so the string is built from the returned
    // count.
    EXPECT_EQ(std::string(buffer, read), "crash");
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr)) << "opened for reading only";
    CloseHandle(file);

    file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // CREATE_ALWAYS succeeds on an existing file and still sets this code. It is read before
    // CloseHandle, which could change the last error.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(file);
    // Nothing was written through the last handle, so the empty content comes from opening alone.
    EXPECT_EQ(TestSupport::ReadFile(folder.Path() / "report.dmp"), "") << "CREATE_ALWAYS truncates";
}

TEST(CreateFile, TheMonitorDeviceReportsThePowerState)
{
    Platform::Power::Reset();
    // A device path goes through the same function as a file and gives a handle that must be
    // closed.
    HANDLE monitor =
        CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(monitor, INVALID_HANDLE_VALUE);
    BOOL on = FALSE;
    ASSERT_TRUE(GetDevicePowerState(monitor, &on));
    EXPECT_TRUE(on);
    // The handle stays open across the change, so the second query shows that the state is read
    // live, not stored when the device was opened.
    Platform::Power::SetMonitorOn(false);
    ASSERT_TRUE(GetDevicePowerState(monitor, &on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(CloseHandle(monitor));
    // Once closed, the handle is no longer accepted.
    EXPECT_FALSE(GetDevicePowerState(monitor, &on));

    EXPECT_EQ(CreateFileA("\\\\.\\NOSUCHDEVICE", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // The same name opened earlier, so this failure comes from the setting. The final Reset makes
    // the device available again for other tests.
    Platform::Power::Configure().monitorDeviceAvailable = false;
    EXPECT_EQ(CreateFileA("\\\\.\\LCD", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    Platform::Power::Reset();
}

} // namespace
