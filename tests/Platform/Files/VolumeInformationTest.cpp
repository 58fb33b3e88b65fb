/*
 * Tests which file system name a drive reports and which root paths are accepted. The fixture
 * makes the folder that stands for drive C and resets the names set by a test, as they would
 * otherwise carry over into the next one.
 */
#include "Platform/Files/VolumeInformation.h"
#include "Platform/Files/Paths.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class VolumeInformation : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(Platform::DriveRoot() / "c"); }
    void TearDown() override { Platform::Volumes::Reset(); }

    // A failure is returned as text with its error number, so one comparison covers both the name
    // and the error.
    static std::string FileSystemOf(const char* root)
    {
        char name[32] = {};
        if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, name, sizeof(name)))
            return "error " + std::to_string(GetLastError());
        return name;
    }
};

TEST_F(VolumeInformation, DriveFoldersReportNtfsUnlessATestSetsAnotherName)
{
    EXPECT_EQ(FileSystemOf("C:\\"), "NTFS");
    EXPECT_EQ(FileSystemOf(nullptr), "NTFS");
    Platform::Volumes::SetFileSystemName('C', "FAT32");
    EXPECT_EQ(FileSystemOf("c:\\"), "FAT32");
    // An empty name brings back the default, and the letter's case does not matter when setting or
    // asking.
    Platform::Volumes::SetFileSystemName('c', "");
    EXPECT_EQ(FileSystemOf("C:/"), "NTFS");
}

TEST_F(VolumeInformation, OnlyTheRootOfAnExistingDriveAnswers)
{
    EXPECT_EQ(FileSystemOf("C:\\Windows"), "error " + std::to_string(ERROR_INVALID_NAME));
    EXPECT_EQ(FileSystemOf("C:"), "error " + std::to_string(ERROR_INVALID_NAME));
    // SetUp makes only the folder for C, so Q is a well-formed root without a drive behind it.
    EXPECT_EQ(FileSystemOf("Q:\\"), "error " + std::to_string(ERROR_PATH_NOT_FOUND));
    // "NTFS" needs five bytes with its terminating null, one more than this buffer has.
    char small[4] = {};
    EXPECT_FALSE(GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, nullptr, small, sizeof(small)));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
}

} // namespace
