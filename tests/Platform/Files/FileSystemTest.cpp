/*
 * Runs the Win32-style file calls against real files in a temporary folder and compares their
 * return values, GetLastError codes and effect on disk. The fixture sets files up and inspects
 * them through native paths, while the calls under test get the Windows spelling, so a test can
 * create a name in one letter case and ask for it in another. The last error is read straight
 * after the failing call, since a later call may replace it. The current folder, environment
 * variables and file call hook belong to the whole process, so tests that change them put them
 * back or clear them.
 */
#include "Platform/Files/FileSystem.h"

#include "Platform/Files/FileCallHook.h"
#include "Platform/Files/FileTestSupport.h"
#include "Platform/Win32/LastError.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using FileTest::WindowsPathIn;

class FileSystemTest : public testing::Test {
protected:
    // Without an argument this is the folder itself with no trailing backslash.
    std::string Path(const std::string& relative = "") const
    {
        return WindowsPathIn(m_temp.Path(), relative);
    }
    // The native path of `relative`, which may be written with "\" for readability.
    fs::path Native(std::string relative) const
    {
        // On Linux a backslash is an ordinary file name character, so without this "Data\File.txt"
        // would name one odd file instead of a file in a folder.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        // `relative` must not begin with a separator: joining an absolute path would discard the
        // temporary folder.
        return m_temp.Path() / relative;
    }
    // Tests name files in folders they never create, so this relies on WriteFile making the parent
    // folders.
    void Write(const std::string& relative, const std::string& bytes) const
    {
        TestSupport::WriteFile(Native(relative), bytes);
    }
    std::string Read(const std::string& relative) const { return TestSupport::ReadFile(Native(relative)); }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files.
    TestSupport::TempDir m_temp;
};

// --- FindFirstFileA / FindNextFileA / FindClose ----------------------------------

class FindFilesTest : public FileSystemTest {
protected:
    // The mixed case is deliberate data: in byte order "Delta" would come before "alpha2.XML",
    // while ignoring case it falls between "beta.xml" and "gamma.txt". The nested name also
    // creates the folder Delta.
    void SetUp() override
    {
        for (const char* name : {"beta.xml", "Alpha.xml", "gamma.txt", "alpha2.XML", "Delta\\inner.xml"})
            Write(std::string("Effects\\") + name, name);
    }

    // Every name a search reports, or {"error N"} when it finds nothing.
    static std::vector<std::string> Search(const std::string& pattern)
    {
        WIN32_FIND_DATAA data{};
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return {"error " + std::to_string(GetLastError())};
        std::vector<std::string> names;
        // FindFirstFileA has already filled `data` with the first match, so it is stored before
        // the first FindNextFileA.
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        // Checked before FindClose, which could change the last error. These are EXPECT checks
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(find));
        return names;
    }
};

TEST_F(FindFilesTest, ListsDotsFirstThenEveryEntryByNameWithoutCase)
{
    const std::vector<std::string> all = {".",        "..",    "Alpha.xml", "alpha2.XML",
                                          "beta.xml", "Delta", "gamma.txt"};
    EXPECT_EQ(Search(Path("Effects\\*")), all);
    EXPECT_EQ(Search(Path("EFFECTS/*")), all);
    // "*.*" must also list names without a dot, such as Delta.
    EXPECT_EQ(Search(Path("effects\\*.*")), all);
}

TEST_F(FindFilesTest, PatternsMatchWithoutCase)
{
    // Search returns an error as a one-element list, so hits and failures fit the same table. A
    // folder that exists but has no match gives ERROR_FILE_NOT_FOUND; a folder part that is
    // missing, or is really a file, gives ERROR_PATH_NOT_FOUND.
    const std::string notFound = "error " + std::to_string(ERROR_FILE_NOT_FOUND);
    const std::string noFolder = "error " + std::to_string(ERROR_PATH_NOT_FOUND);
    // "?" stands for one character, so "?eta.*" finds beta.xml. "*.xml" does not reach into Delta,
    // so inner.xml is absent from its result. A pattern that ends in a separator leaves no name to
    // match and counts as not found.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Effects\\*.xml", {"Alpha.xml", "alpha2.XML", "beta.xml"}},
        {"effects\\ALPHA*", {"Alpha.xml", "alpha2.XML"}},
        {"Effects\\?eta.*", {"beta.xml"}},
        {"Effects\\*a*.t?t", {"gamma.txt"}},
        {"Effects\\del*", {"Delta"}},
        {"Effects\\delta\\*.XML", {"inner.xml"}},
        {"Effects\\alpha.xml", {"Alpha.xml"}},
        {"EFFECTS\\DELTA", {"Delta"}},
        {"Effects\\*.bin", {notFound}},
        {"Effects\\missing.xml", {notFound}},
        {"Effects\\", {notFound}},
        {"Missing\\*", {noFolder}},
        {"Effects\\gamma.txt\\*", {noFolder}},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(Search(Path(pattern)), expected) << pattern;
}

TEST_F(FindFilesTest, RelativePatternsSearchTheCurrentFolder)
{
    // As a local object this restores the old current folder before the fixture removes the
    // temporary one.
    FileTest::ScopedCurrentFolder inside(Native("Effects"));
    EXPECT_EQ(Search("*.TXT"), std::vector<std::string>{"gamma.txt"});
    EXPECT_EQ(Search("delta\\*.xml"), std::vector<std::string>{"inner.xml"});
}

TEST_F(FindFilesTest, ReportsAttributesSizeAndTimes)
{
    Write("Effects\\sized.bin", std::string(1000, 'x'));
    const std::chrono::sys_seconds newYear2020 = std::chrono::sys_days{std::chrono::year{2020} / 1 / 1};
    // The file clock may count from another epoch than the system clock, so the time is converted
    // rather than assigned directly.
    fs::last_write_time(Native("Effects/sized.bin"), std::chrono::file_clock::from_sys(newYear2020));

    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(Path("effects\\SIZED.BIN").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "sized.bin");
    // The test is for equality, so no other attribute bit may be set.
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.nFileSizeLow, 1000u);
    // 100-ns intervals since 1601-01-01: 2020-01-01 is 132223104000000000.
    const uint64_t written =
        (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    // From 1601-01-01 to 2020-01-01 there are 153036 days of 864000000000 intervals each, which
    // gives this number.
    EXPECT_EQ(written, 132223104000000000ull);
    EXPECT_TRUE(FindClose(find));

    // Without a wildcard a folder's name finds the folder itself, not its contents.
    find = FindFirstFileA(Path("Effects\\Delta").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(find));
}

TEST_F(FindFilesTest, ClosedAndForeignHandlesAreRefused)
{
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(Path("Effects\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(find));
    // No search is opened after the close, so the old handle value cannot have been given to a new
    // search.
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // This is the value a failed FindFirstFileA returns, so closing without checking for failure
    // is refused as well.
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FindFilesTest, SearchesKeepTheirListingWhileFilesChange)
{
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(Path("Effects\\*.xml").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // A caller may delete what it has been shown while it walks on.
    EXPECT_TRUE(DeleteFileA(Path("Effects\\Alpha.xml").c_str()));
    // The new name matches the pattern and would sort before Alpha.xml, yet it must not appear
    // because the search began earlier.
    Write("Effects\\aaa.xml", "new");
    // `data` still holds the first match, whose file has just been deleted.
    std::vector<std::string> names{data.cFileName};
    while (FindNextFileA(find, &data))
        names.push_back(data.cFileName);
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.xml", "alpha2.XML", "beta.xml"}));
}

// --- Attributes, folders, delete, copy, move -----------------------------------

TEST_F(FileSystemTest, GetFileAttributesFindsFilesAndFoldersWithoutCase)
{
    Write("Data\\File.txt", "x");
    Write("Data\\Locked.txt", "x");
    // Taking away the owner's write permission is what makes the file report
    // FILE_ATTRIBUTE_READONLY, which then stands alone without FILE_ATTRIBUTE_NORMAL.
    fs::permissions(Native("Data/Locked.txt"), fs::perms::owner_write, fs::perm_options::remove);

    EXPECT_EQ(GetFileAttributesA(Path("data\\file.TXT").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(Path("DATA").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // A trailing separator after a folder name is accepted.
    EXPECT_EQ(GetFileAttributesA(Path("DATA\\").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(Path("data\\locked.txt").c_str()), FILE_ATTRIBUTE_READONLY);

    // The error tells which part is absent: only the last name here, the folder above it in the
    // next request.
    EXPECT_EQ(GetFileAttributesA(Path("data\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(Path("none\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSystemTest, CreateAndRemoveDirectoryReportWin32Errors)
{
    Write("Data\\File.txt", "x");
    // The existing parent is found as "Data" despite the request's "DATA", while the new folder
    // keeps the spelling it was asked for.
    EXPECT_TRUE(CreateDirectoryA(Path("DATA\\Tangents").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(Native("Data/Tangents")));

    // A plain mkdir on a case-sensitive file system would create a second folder here, so the
    // existing one has to be found without regard to case.
    EXPECT_FALSE(CreateDirectoryA(Path("data\\tangents").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA(Path("none\\x").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // The folder still holds File.txt and Tangents, and a refused removal leaves both in place, as
    // the next removal relies on.
    EXPECT_FALSE(RemoveDirectoryA(Path("data").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(RemoveDirectoryA(Path("data\\TANGENTS").c_str()));
    EXPECT_FALSE(fs::exists(Native("Data/Tangents")));
    EXPECT_FALSE(RemoveDirectoryA(Path("data\\tangents").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, DeleteFileRemovesFilesOnly)
{
    Write("Shots\\Shot 01.jpg", "x");
    EXPECT_TRUE(DeleteFileA(Path("shots\\shot 01.JPG").c_str()));
    EXPECT_FALSE(fs::exists(Native("Shots/Shot 01.jpg")));

    EXPECT_FALSE(DeleteFileA(Path("shots\\shot 01.JPG").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A folder is refused with its own error rather than reported as missing, and it stays on
    // disk.
    EXPECT_FALSE(DeleteFileA(Path("Shots").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(Native("Shots")));
}

TEST_F(FileSystemTest, CopyFileCopiesAndHonoursFailIfExists)
{
    Write("src.txt", "source");
    Write("Old.txt", "old");

    // The last argument is the fail-if-exists flag; TRUE does no harm while the target is absent.
    EXPECT_TRUE(CopyFileA(Path("SRC.txt").c_str(), Path("New.txt").c_str(), TRUE));
    EXPECT_EQ(Read("New.txt"), "source");

    EXPECT_FALSE(CopyFileA(Path("src.txt").c_str(), Path("old.TXT").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read("Old.txt"), "old");

    // Reading through the native name "Old.txt" proves that the existing file was overwritten, not
    // a second file "old.TXT" created beside it.
    EXPECT_TRUE(CopyFileA(Path("src.txt").c_str(), Path("old.TXT").c_str(), FALSE));
    EXPECT_EQ(Read("Old.txt"), "source");

    // A missing source and a missing target folder are told apart by their error codes.
    EXPECT_FALSE(CopyFileA(Path("missing.txt").c_str(), Path("x.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA(Path("src.txt").c_str(), Path("none\\x.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, CopyFileOntoItselfFailsAndKeepsTheContent)
{
    Write("Self.txt", "keep me");
    // Both spellings resolve to one file. A copy that truncated the target before reading the
    // source would lose the content, so the call has to notice this first.
    EXPECT_FALSE(CopyFileA(Path("Self.txt").c_str(), Path("SELF.TXT").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Read("Self.txt"), "keep me");
}

TEST_F(FileSystemTest, MoveFileNeverReplacesTheTarget)
{
    Write("a.txt", "A");
    Write("b.txt", "B");
    // POSIX rename silently replaces an existing file, so the refusal needs a check of its own.
    EXPECT_FALSE(MoveFileA(Path("A.TXT").c_str(), Path("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Read("a.txt"), "A");
    EXPECT_EQ(Read("b.txt"), "B");

    EXPECT_TRUE(MoveFileA(Path("A.TXT").c_str(), Path("c.txt").c_str()));
    EXPECT_FALSE(fs::exists(Native("a.txt")));
    EXPECT_EQ(Read("c.txt"), "A");

    // The target is left empty on purpose: POSIX rename lets a folder replace an empty folder, so
    // this case would succeed without a separate check.
    fs::create_directories(Native("Folder/inner"));
    fs::create_directories(Native("Empty"));
    EXPECT_FALSE(MoveFileA(Path("folder").c_str(), Path("empty").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA(Path("folder").c_str(), Path("Moved").c_str()));
    EXPECT_TRUE(fs::is_directory(Native("Moved/inner")));

    EXPECT_FALSE(MoveFileA(Path("missing").c_str(), Path("x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, MoveFileExReplacesOnlyWhenAskedAndTellsTheFileCallHook)
{
    std::vector<std::string> calls;
    // The hook holds a reference to `calls` and must be cleared before that vector goes out of
    // scope. The checks below are EXPECTs, which do not leave the test early.
    Platform::SetFileCallHook([&calls](const char* function, const char*) { calls.emplace_back(function); });
    Write("new.txt", "new");
    Write("old.txt", "old");
    EXPECT_FALSE(MoveFileExA(Path("new.txt").c_str(), Path("old.txt").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA(Path("NEW.TXT").c_str(), Path("old.txt").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Read("old.txt"), "new");
    EXPECT_FALSE(fs::exists(Native("new.txt")));
    // With no target present the replace flag changes nothing and this is an ordinary move.
    EXPECT_TRUE(MoveFileExA(Path("old.txt").c_str(), Path("fresh.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read("fresh.txt"), "new");

    fs::create_directories(Native("Folder"));
    // The replace flag covers files only; an existing folder is still refused.
    EXPECT_FALSE(MoveFileExA(Path("fresh.txt").c_str(), Path("folder").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA(Path("missing").c_str(), Path("x").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The source exists and the target is free, so the flag alone causes the error.
    EXPECT_FALSE(MoveFileExA(Path("fresh.txt").c_str(), Path("y").c_str(), MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    Platform::SetFileCallHook(nullptr);
    // Six calls were made, four of which failed, so the hook hears of failed calls too, even the
    // one with a refused flag.
    EXPECT_EQ(calls.size(), 6u);
    EXPECT_TRUE(
        std::all_of(calls.begin(), calls.end(), [](const std::string& c) { return c == "MoveFileExA"; }));
}

TEST_F(FileSystemTest, MoveFileCrossesFileSystemsWithoutReplacing)
{
    // /dev/shm is a memory file system on Linux; where it is the same file system
    // as the temporary folder this still checks an ordinary move.
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    TestSupport::TempDir marker;
    // The marker folder's own name is borrowed to get a name unlikely to clash with other files in
    // the shared /dev/shm.
    const fs::path target = fs::path("/dev/shm") / ("glimm-move-" + marker.Path().filename().string());
    struct Cleanup {
        fs::path path;
        // Removing a path that does not exist is no error, so this works whether or not the move
        // left a file there.
        ~Cleanup() { fs::remove(path); }
    } cleanup{target};

    Write("moved.txt", "payload");
    TestSupport::WriteFile(target, "already there");
    // rename cannot cross file systems, so such a move has to copy and then delete. The existing
    // target must be refused on that route as well, with both files unchanged.
    EXPECT_FALSE(MoveFileA(Path("moved.txt").c_str(), target.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(TestSupport::ReadFile(target), "already there");
    EXPECT_EQ(Read("moved.txt"), "payload");

    fs::remove(target);
    EXPECT_TRUE(MoveFileA(Path("moved.txt").c_str(), target.c_str()));
    EXPECT_EQ(TestSupport::ReadFile(target), "payload");
    EXPECT_FALSE(fs::exists(Native("moved.txt")));
}

TEST_F(FileSystemTest, FunctionsWorkOnDriveLetterPaths)
{
    FileTest::DriveFolder folder("FileSystemDrive");
    const std::string sub = folder.WindowsPath() + "\\Sub";
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(folder.NativePath() / "Sub"));
    EXPECT_EQ(GetFileAttributesA("c:/filesystemdrive/sub"), FILE_ATTRIBUTE_DIRECTORY);
    // The drive's root exists because DriveFolder created its folder below it.
    EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
}

// --- Paths handed back ------------------------------------------------------------

TEST(KnownPathsTest, ModuleFileNameIsTheRunningProgramWithBackslashes)
{
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(name).size(), length);
    EXPECT_EQ(std::string(name).find('/'), std::string::npos);
    // Compares the identity of the files rather than their names, since /proc/self/exe is a link.
    EXPECT_TRUE(fs::equivalent(Platform::NativePath(name), "/proc/self/exe"));

    char other[MAX_PATH];
    // A non-null module handle gives the same name as a null one.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x400000), other, MAX_PATH), length);
    EXPECT_STREQ(other, name);

    char small[6];
    // When the name is cut short the result is the buffer size itself: 6 here, for five characters
    // and the terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), sizeof(small));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(name, 5));
}

TEST_F(FileSystemTest, FullPathNameJoinsTheCurrentFolderAndAppliesDots)
{
    Write("Work\\x.txt", "x");
    FileTest::ScopedCurrentFolder inside(Native("Work"));
    const std::string current = Path("Work");
    struct Case {
        std::string request, full, filePart;
    };
    // Dots are resolved by text alone: neither "sub" nor "new.txt" exists. A trailing separator is
    // kept and leaves no file part, the drive letter becomes upper case, and a rooted path without
    // a drive gets none.
    const std::vector<Case> cases = {
        {"x.txt", current + "\\x.txt", "x.txt"},
        {"sub\\..\\new.txt", current + "\\new.txt", "new.txt"},
        {"a/b/", current + "\\a\\b\\", ""},
        {"..\\Work\\.\\x.txt", current + "\\x.txt", "x.txt"},
        {"C:\\Games\\..\\x.y", "C:\\x.y", "x.y"},
        {"c:/a/b", "C:\\a\\b", "b"},
        {"C:\\", "C:\\", ""},
        {"\\usr\\share", "\\usr\\share", "share"},
    };
    for (const Case& c : cases) {
        char buffer[1024];
        // Reset for each case so that a pointer left from the previous one is never read.
        LPSTR filePart = nullptr;
        EXPECT_EQ(GetFullPathNameA(c.request.c_str(), sizeof(buffer), buffer, &filePart), c.full.size())
            << c.request;
        EXPECT_EQ(std::string(buffer), c.full) << c.request;
        // A null pointer and a pointer to an empty string both count as no file part.
        EXPECT_EQ(filePart ? std::string(filePart) : std::string(), c.filePart) << c.request;
    }
}

TEST_F(FileSystemTest, StringResultsFollowTheBufferSizeConvention)
{
    Write("Work\\x.txt", "x");
    FileTest::ScopedCurrentFolder inside(Native("Work"));
    const std::string current = Path("Work");

    // Too small: the size needed including the terminator.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), current.size() + 1);
    // Exactly one character short: the text would fit, but not its terminator.
    std::string buffer(current.size(), '?');
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data()), current.size() + 1);
    buffer.resize(current.size() + 1);
    // Success returns the length without the terminator, so a result smaller than the buffer size
    // means the text fitted.
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data()), current.size());
    // The buffer's last element is the terminator itself, so comparing the whole string object
    // would fail.
    EXPECT_EQ(buffer.c_str(), current);

    const std::string full = current + "\\x.txt";
    // Only the length is checked, so the request's letter case does not matter here.
    EXPECT_EQ(GetFullPathNameA("X.TXT", 4, buffer.data(), nullptr), full.size() + 1);
    // Zero marks a real failure, unlike the needed size returned for a short buffer.
    EXPECT_EQ(GetFullPathNameA("", 4, buffer.data(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileSystemTest, SetCurrentDirectoryAcceptsWindowsPaths)
{
    fs::create_directories(Native("Work/Sub"));
    // Enters the folder it is already in, only to remember it and return there at the end.
    FileTest::ScopedCurrentFolder restore(fs::current_path());
    EXPECT_TRUE(SetCurrentDirectoryA(Path("WORK\\sub").c_str()));
    EXPECT_EQ(fs::current_path(), Native("Work/Sub"));
    char buffer[1024];
    EXPECT_GT(GetCurrentDirectoryA(sizeof(buffer), buffer), 0u);
    // The folder comes back in its spelling on disk, not as "WORK\sub" was requested.
    EXPECT_EQ(std::string(buffer), Path("Work\\Sub"));

    EXPECT_TRUE(SetCurrentDirectoryA(".."));
    EXPECT_EQ(fs::current_path(), Native("Work"));
    // A failed change must leave the current folder where it was.
    EXPECT_FALSE(SetCurrentDirectoryA("missing"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(fs::current_path(), Native("Work"));
}

TEST_F(FileSystemTest, TempPathEndsWithABackslash)
{
    char buffer[1024];
    {
        // The value already ends in a slash, and the result must still end in just one backslash.
        FileTest::ScopedEnvironment temp("TMPDIR", m_temp.Path().string() + "/");
        const std::string expected = Path() + "\\";
        EXPECT_EQ(GetTempPathA(sizeof(buffer), buffer), expected.size());
        EXPECT_EQ(std::string(buffer), expected);
        EXPECT_EQ(GetTempPathA(3, buffer), expected.size() + 1);
    }
    // The inner block has ended, so the original TMPDIR is back and is what this object remembers.
    // Without the variable the result is "\tmp\", five characters long.
    FileTest::ScopedEnvironment noTemp("TMPDIR", std::nullopt);
    EXPECT_EQ(GetTempPathA(sizeof(buffer), buffer), 5u);
    EXPECT_EQ(std::string(buffer), "\\tmp\\");
}

} // namespace
