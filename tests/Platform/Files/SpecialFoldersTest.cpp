// The user's pictures folder: from the environment, from user-dirs.dirs, from the
// home folder; missing folders fail unless asked to be made.
#include "FileTestSupport.h"

#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SpecialFolders.h"
#include "Platform/Win32/SystemInfo.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

namespace {

using FileTest::ScopedEnvironment;
namespace fs = std::filesystem;

constexpr int kCsidlPersonal = 0x0005;

// A failed call becomes nullopt, so tests can tell it from any path that was returned.
std::optional<std::string> PicturesPath(BOOL create = FALSE)
{
    char path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_MYPICTURES, create))
        return std::nullopt;
    return std::string(path);
}

TEST(SpecialFolders, PicturesComeFromTheEnvironmentThenUserDirsThenHome)
{
    TestSupport::TempDir home;
    ScopedEnvironment homeVariable("HOME", home.Path().string());
    // Home and configuration both point into the temporary folder, so the real user's settings
    // cannot change the result.
    ScopedEnvironment config("XDG_CONFIG_HOME", (home.Path() / "config").string());
    fs::create_directories(home.Path() / "Pictures");
    fs::create_directories(home.Path() / "Bilder");
    fs::create_directories(home.Path() / "elsewhere");
    {
        // The Pictures folder already exists in the home folder, so this answer shows that the
        // variable takes precedence.
        ScopedEnvironment variable("XDG_PICTURES_DIR", (home.Path() / "elsewhere").string());
        EXPECT_EQ(PicturesPath(), FileTest::WindowsPathIn(home.Path() / "elsewhere"));
    }
    ScopedEnvironment noVariable("XDG_PICTURES_DIR", std::nullopt);
    EXPECT_EQ(PicturesPath(), FileTest::WindowsPathIn(home.Path() / "Pictures")) << "no user-dirs.dirs";
    // The file holds a comment and another folder's entry, so the right key must be picked and
    // $HOME expanded. Bilder differs from the default Pictures, which shows that the answer came
    // from this file.
    TestSupport::WriteFile(home.Path() / "config" / "user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                                      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                                      "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesPath(), FileTest::WindowsPathIn(home.Path() / "Bilder"));
    EXPECT_EQ(Platform::NativePath(*PicturesPath()), home.Path() / "Bilder") << "the path leads back";
}

TEST(SpecialFolders, AMissingPicturesFolderFailsUnlessItIsToBeMade)
{
    TestSupport::TempDir parent;
    const fs::path missing = parent.Path() / "Pictures";
    ScopedEnvironment variable("XDG_PICTURES_DIR", missing.string());
    // This call must come before the one with TRUE, since that one makes the folder and the
    // failure could no longer be seen.
    EXPECT_EQ(PicturesPath(), std::nullopt);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(PicturesPath(TRUE), FileTest::WindowsPathIn(missing));
    EXPECT_TRUE(fs::is_directory(missing));

    char path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, kCsidlPersonal, FALSE)) << "not a known folder";
    // Without a buffer to fill, the call must report failure.
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, nullptr, CSIDL_MYPICTURES, FALSE));
}

TEST(SpecialFolders, ProgramFilesIsTheFolderOfA32BitProcessAndIsNeverCreated)
{
    BOOL wow64 = FALSE;
    // A handle with all bits set is the pseudo handle Windows uses for the current process.
    ASSERT_TRUE(IsWow64Process(reinterpret_cast<HANDLE>(~uintptr_t{0}), &wow64));
    const std::string expected = wow64 ? "C:\\Program Files (x86)" : "C:\\Program Files";
    for (const BOOL create : {FALSE, TRUE}) {
        char path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAM_FILES, create));
        EXPECT_EQ(std::string(path), expected);
    }
    // Checked after the loop, so the call with create set to TRUE has already run and must have
    // left no folder behind.
    EXPECT_EQ(GetFileAttributesA(expected.c_str()), INVALID_FILE_ATTRIBUTES) << "answered, not made";
}

TEST(SpecialFolders, APathLongerThanTheBufferFails)
{
    TestSupport::TempDir parent;
    // The three names add up to 120 + 120 + 40 = 280 characters, more than MAX_PATH (260) even
    // without the parent. Each single name stays short enough for the file system to accept it.
    const fs::path deep =
        parent.Path() / std::string(120, 'a') / std::string(120, 'b') / std::string(40, 'c');
    // The folder really exists, so the failure can only come from the length of its path.
    fs::create_directories(deep);
    ScopedEnvironment variable("XDG_PICTURES_DIR", deep.string());
    EXPECT_EQ(PicturesPath(), std::nullopt);
}

} // namespace
