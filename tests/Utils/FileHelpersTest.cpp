/*
 * Checks file sizes on disk, found regardless of case, and the cutting of a path down to its
 * folder, with the program's own path as a real example.
 */
#include "Engine/Utils/System/FileHelpers.h"
#include "Platform/Files/FileSystem.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileHelpers, DiskFileSizeReportsWhetherTheFileExists)
{
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path() / "seven.bin", "1234567");
    bool exists = false;
    EXPECT_EQ(GetDiskFileSize((dir / "SEVEN.BIN").c_str(), &exists), 7);
    EXPECT_TRUE(exists);
    EXPECT_EQ(GetDiskFileSize((dir / "none.bin").c_str(), &exists), 0);
    EXPECT_FALSE(exists);
    // The exists pointer is optional.
    EXPECT_EQ(GetDiskFileSize((dir / "seven.bin").c_str(), nullptr), 7);
}

TEST(FileHelpers, FolderKeepsItsTrailingBackslash)
{
    char path[] = "C:\\Games\\app.exe";
    CutToFolder(path);
    EXPECT_STREQ(path, "C:\\Games\\");
    // Without a backslash there is no folder part, so nothing remains.
    char bare[] = "app.exe";
    CutToFolder(bare);
    EXPECT_STREQ(bare, "");

    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder, MAX_PATH);
    const std::string programPath = program;
    // The + 1 keeps the last backslash in the expected folder.
    EXPECT_EQ(folder, programPath.substr(0, programPath.rfind('\\') + 1));
    EXPECT_EQ(std::string(folder).back(), '\\');
}

} // namespace
