/*
 * Checks how a Windows path string becomes a native path and how a native path is handed back.
 * Existing components take their spelling on disk whatever case, separators or dots the request
 * uses, and missing ones stay as written. Drive letters map to folders below a drive root that the
 * environment decides. The current folder and the environment belong to the whole process, so
 * tests change them through scoped objects.
 */
#include "Platform/Files/Paths.h"

#include "Platform/Files/FileTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

using FileTest::WindowsPathIn;

class PathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::WriteFile(m_temp.Path() / "Dir" / "NewFont.fnt", "font");
        fs::create_directories(m_temp.Path() / "Dir" / "Sub");
    }
    const fs::path& Root() const { return m_temp.Path(); }

    TestSupport::TempDir m_temp;
};

TEST_F(PathsTest, ResolvesWindowsSpellingsOfAnExistingFile)
{
    // Dots are worked out along with the case: "dir/sub/../../dir" goes down two folders, back up
    // to the root and into Dir again.
    const std::vector<std::string> spellings = {
        "Dir\\NewFont.fnt",
        "dir\\newfont.fnt",
        "DIR/NEWFONT.FNT",
        "dir\\\\newFont.Fnt",
        "Dir\\.\\Sub\\..\\newfont.fnt",
        "dir/sub/../../dir/NewFont.fnt",
    };
    for (const std::string& spelling : spellings)
        EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), spelling)), Root() / "Dir" / "NewFont.fnt")
            << spelling;
}

TEST_F(PathsTest, MissingComponentsKeepTheirSpellingBelowTheResolvedPart)
{
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "DIR\\sub\\New.TXT")),
              Root() / "Dir" / "Sub" / "New.TXT");
    // Once "Missing" is not found the rest is copied as written, so "sub" stays lower case
    // although Dir has a folder "Sub".
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "dir\\Missing\\sub\\x")),
              Root() / "Dir" / "Missing" / "sub" / "x");
    // A file is no folder: nothing below it resolves.
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "dir\\newfont.fnt\\x")),
              Root() / "Dir" / "NewFont.fnt" / "x");
}

TEST_F(PathsTest, PrefersTheExactCaseThenTheFirstNameInByteOrder)
{
    // The three names can exist side by side only on a case-sensitive file system.
    for (const char* name : {"data", "Data", "DATA"})
        fs::create_directories(Root() / "Case" / name);
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "Case\\data")), Root() / "Case" / "data");
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "Case\\Data")), Root() / "Case" / "Data");
    // No name matches exactly, so byte order decides: "DATA" comes before "Data" and "data"
    // because upper-case letters have lower codes.
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "Case\\dATA")), Root() / "Case" / "DATA");
}

TEST_F(PathsTest, TrailingSeparatorsAndDotsAreDropped)
{
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "dir\\")), Root() / "Dir");
    EXPECT_EQ(Platform::NativePath(WindowsPathIn(Root(), "dir\\sub\\.\\")), Root() / "Dir" / "Sub");
    EXPECT_EQ(Platform::NativePath("\\"), fs::path("/"));
    // Going up from the root stays at the root.
    EXPECT_EQ(Platform::NativePath("\\..\\.."), fs::path("/"));
    EXPECT_EQ(Platform::NativePath(""), fs::path());
}

TEST_F(PathsTest, RelativePathsResolveAgainstTheCurrentFolderAndStayRelative)
{
    FileTest::ScopedCurrentFolder inside(Root() / "Dir" / "Sub");
    EXPECT_EQ(Platform::NativePath("..\\NEWFONT.fnt"), fs::path("../NewFont.fnt"));
    EXPECT_EQ(Platform::NativePath("..\\..\\dir"), fs::path("../../Dir"));
    // "x" does not exist, yet "x\.." cancels out, leaving one step up from Sub to Dir.
    EXPECT_EQ(Platform::NativePath("x\\..\\..\\newfont.FNT"), fs::path("../NewFont.fnt"));
    EXPECT_EQ(Platform::NativePath("."), fs::path("."));
    EXPECT_EQ(Platform::NativePath("new.txt"), fs::path("new.txt"));
}

TEST(PathsDriveTest, DriveLettersMapToOneFolderPerDriveUnderTheDriveRoot)
{
    FileTest::DriveFolder games("PathsGames");
    const fs::path driveC = Platform::DriveRoot() / "c";
    // The variable must be set before the run, since a path cannot be built from a null pointer.
    EXPECT_EQ(Platform::DriveRoot(), fs::path(std::getenv("GLIMM_DRIVE_ROOT")));
    EXPECT_EQ(Platform::NativePath("C:\\PathsGames\\x.txt"), driveC / "PathsGames" / "x.txt");
    EXPECT_EQ(Platform::NativePath("c:/pathsgames/x.txt"), driveC / "PathsGames" / "x.txt");
    // With no separator after the colon the path still starts at the drive's root.
    EXPECT_EQ(Platform::NativePath("C:PathsGames"), driveC / "PathsGames");
    EXPECT_EQ(Platform::NativePath("C:\\"), driveC);
    EXPECT_EQ(Platform::NativePath("c:"), driveC);
    // Surplus ".." steps stop at the drive's own folder and do not reach the drive root above it.
    EXPECT_EQ(Platform::NativePath("C:\\..\\..\\PathsGames"), driveC / "PathsGames");
    // The drive's folder exists once it has been named, as a drive does.
    EXPECT_EQ(Platform::NativePath("Q:\\x"), Platform::DriveRoot() / "q" / "x");
    EXPECT_TRUE(fs::is_directory(Platform::DriveRoot() / "q"));
    // Later tests of the same process expect drive Q to be absent.
    fs::remove_all(Platform::DriveRoot() / "q");
}

TEST(PathsDriveTest, DriveRootDefaultsToTheUsersDataFolder)
{
    TestSupport::TempDir home;
    // The explicit root is removed first, because it would take precedence over the defaults
    // tested here.
    FileTest::ScopedEnvironment noRoot("GLIMM_DRIVE_ROOT", std::nullopt);
    FileTest::ScopedEnvironment homeVariable("HOME", home.Path().string());
    {
        FileTest::ScopedEnvironment data("XDG_DATA_HOME", (home.Path() / "data").string());
        EXPECT_EQ(Platform::DriveRoot(), home.Path() / "data" / "GlimmWyldra" / "drives");
    }
    FileTest::ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(Platform::DriveRoot(), home.Path() / ".local" / "share" / "GlimmWyldra" / "drives");
    {
        // An explicit root is used as given, except that its trailing slash is dropped.
        FileTest::ScopedEnvironment root("GLIMM_DRIVE_ROOT", (home.Path() / "drives/").string());
        EXPECT_EQ(Platform::DriveRoot(), home.Path() / "drives");
    }
}

TEST(PathsWindowsPathTest, HandsPathsBackWithBackslashesAndDriveLetters)
{
    const fs::path root = Platform::DriveRoot();
    struct Case {
        fs::path native;
        std::string windows;
    };
    // Only a one-letter folder below the root is a drive, so "cd" keeps its full path. Dots are
    // resolved before a drive letter is given: "d/a/../b" becomes "D:\b", while a path that climbs
    // out of the root is handed back with its dots.
    const std::vector<Case> cases = {
        {"/usr/share/x.txt", "\\usr\\share\\x.txt"},
        {"relative/dir/", "relative\\dir\\"},
        {root / "c", "C:\\"},
        {root / "c" / "Games" / "x.txt", "C:\\Games\\x.txt"},
        {root / "d" / "a" / ".." / "b", "D:\\b"},
        {root / "cd" / "x", (root / "cd" / "x").string()},
        {root / "c" / ".." / ".." / "x", (root / "c" / ".." / ".." / "x").string()},
    };
    for (const Case& c : cases) {
        std::string expected = c.windows;
        // Lets the cases without a drive letter be written in native form.
        std::replace(expected.begin(), expected.end(), '/', '\\');
        EXPECT_EQ(Platform::WindowsPath(c.native), expected) << c.native;
    }
}

TEST_F(PathsTest, WindowsPathRoundTripsThroughNativePath)
{
    FileTest::DriveFolder onDrive("PathsRoundTrip");
    // The paths use the exact spelling on disk, so the round trip must return them unchanged, with
    // or without a drive letter.
    for (const fs::path& native :
         {Root() / "Dir" / "NewFont.fnt", Root() / "Dir" / "Sub", onDrive.NativePath()})
        EXPECT_EQ(Platform::NativePath(Platform::WindowsPath(native)), native);
}

} // namespace
