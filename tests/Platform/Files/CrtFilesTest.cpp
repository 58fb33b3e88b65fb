/*
 * Exercises C runtime style file calls that accept Windows paths and find files whatever the case
 * of their names. Most tests prepare or inspect files through the native helpers and call the crt
 * functions with a differently spelled path, so each side checks the other. The rest of the
 * contract is errno values, line-end translation, and renames that never replace their target.
 */
#include "Platform/Files/CrtFiles.h"

#include "Platform/Files/FileTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace fs = std::filesystem;

namespace {

class CrtFilesTest : public testing::Test {
protected:
    // The spelling given to the crt functions. Native names the same place for direct access,
    // where case may matter.
    std::string Path(const std::string& relative) const
    {
        return FileTest::WindowsPathIn(m_temp.Path(), relative);
    }
    // The native path of `relative`, which may be written with "\" for readability.
    fs::path Native(std::string relative) const
    {
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return m_temp.Path() / relative;
    }
    // Bypasses the crt functions, so a fault in them can't hide in the test's own setup.
    void Write(const std::string& relative, const std::string& bytes) const
    {
        TestSupport::WriteFile(Native(relative), bytes);
    }
    std::string Read(const std::string& relative) const { return TestSupport::ReadFile(Native(relative)); }

    // The whole content of an open file, which is closed afterwards.
    static std::string ReadAndClose(FILE* file)
    {
        std::string content;
        char buffer[256];
        // fread returns 0 at the end and stops the loop. Each count is used as given, since the
        // last block is usually shorter than the buffer.
        while (size_t count = std::fread(buffer, 1, sizeof(buffer), file))
            content.append(buffer, count);
        std::fclose(file);
        return content;
    }

    TestSupport::TempDir m_temp;
};

TEST_F(CrtFilesTest, FileCreatedWithOneCaseOpensWithAnother)
{
    Write("Dir/NewFont.fnt", "fnt0 glyphs");
    FILE* file = crt::fopen(Path("dir\\newfont.fnt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAndClose(file), "fnt0 glyphs");
}

TEST_F(CrtFilesTest, FopenCreatesNewFilesInExistingFoldersOfAnyCase)
{
    fs::create_directories(Native("Logs"));
    // The folder is matched without regard to case, while the new file keeps the spelling it was
    // given.
    FILE* file = crt::fopen(Path("LOGS\\Run.log").c_str(), "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);
    EXPECT_EQ(Read("Logs/Run.log"), "line\n");

    // Appending under another case has to reach the existing file. A second file would leave the
    // first with one line only.
    file = crt::fopen(Path("logs\\run.LOG").c_str(), "a+b");
    ASSERT_NE(file, nullptr);
    std::fputs("more\n", file);
    std::fclose(file);
    EXPECT_EQ(Read("Logs/Run.log"), "line\nmore\n");
}

TEST_F(CrtFilesTest, TextReadsDeliverCrLfAsLf)
{
    // A lone CR stays, a CR LF split by the reader's buffer still joins.
    const std::string bytes = "a\r\nb\rc\n" + std::string(5000, 'x') + "\r\n\r\nend\r";
    Write("list.m3u", bytes);
    std::string expected = bytes;
    // Erases the CR of each pair until none is left: "a\r\nb\rc\n" becomes "a\nb\rc\n", and the
    // final CR stays because no LF follows it.
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.erase(at, 1);
    // Only the read-only text modes translate. "r+" gives the raw bytes, just as "rb" does.
    const struct {
        const char* mode;
        std::string read;
    } cases[] = {{"r", expected}, {"rt", expected}, {"rb", bytes}, {"r+", bytes}};
    for (const auto& c : cases) {
        FILE* file = crt::fopen(Path("list.m3u").c_str(), c.mode);
        ASSERT_NE(file, nullptr) << c.mode;
        EXPECT_EQ(ReadAndClose(file), c.read) << c.mode;
    }

    FILE* file = crt::fopen(Path("list.m3u").c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "a\n");
    // Seeking to the start must also restart the translation, including anything the reader had
    // buffered.
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "a\n") << "back to the start";
    std::fclose(file);
}

TEST_F(CrtFilesTest, FopenReportsErrorsThroughErrno)
{
    // errno keeps its old value on success, so it is cleared before each call to tie the code to
    // that call.
    errno = 0;
    EXPECT_EQ(crt::fopen(Path("missing.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // The missing parent folder is reported, not created.
    EXPECT_EQ(crt::fopen(Path("none\\new.txt").c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(crt::fopen(Path("x.txt").c_str(), "q"), nullptr);
    EXPECT_EQ(errno, EINVAL);

    // A non-null start shows that fopen_s clears the pointer. The error comes back as the return
    // value.
    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(crt::fopen_s(&file, Path("missing.txt").c_str(), "r"), ENOENT);
    EXPECT_EQ(file, nullptr);
}

TEST_F(CrtFilesTest, RenameOntoAnExistingFileFailsAndLeavesBoth)
{
    Write("values.tmp", "new values");
    Write("values.txt", "old values");
    errno = 0;
    // Neither path matches the stored case, so the existing target has to be recognised despite
    // its spelling.
    EXPECT_EQ(crt::rename(Path("VALUES.TMP").c_str(), Path("Values.Txt").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read("values.tmp"), "new values");
    EXPECT_EQ(Read("values.txt"), "old values");

    // Once the target is gone the same rename succeeds, keeping the given spelling.
    EXPECT_EQ(crt::remove(Path("VALUES.txt").c_str()), 0);
    EXPECT_EQ(crt::rename(Path("VALUES.TMP").c_str(), Path("Values.Txt").c_str()), 0);
    // Checks that the file moved and was not copied.
    EXPECT_FALSE(fs::exists(Native("values.tmp")));
    EXPECT_EQ(Read("Values.Txt"), "new values");
}

TEST_F(CrtFilesTest, RenameNeverReplacesAnEmptyFolderEither)
{
    fs::create_directories(Native("Backup/inner"));
    fs::create_directories(Native("Empty"));
    errno = 0;
    // POSIX rename would silently replace an empty folder, so the target has to be checked before
    // renaming.
    EXPECT_EQ(crt::rename(Path("backup").c_str(), Path("EMPTY").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(fs::is_directory(Native("Backup/inner")));

    errno = 0;
    EXPECT_EQ(crt::rename(Path("missing").c_str(), Path("x").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtFilesTest, StatReportsTypeSizeAndModificationTime)
{
    Write("Data\\Scene.sss", std::string(1234, 's'));
    // Midnight UTC on a fixed day, 1623715200 as Unix time, which is the unit st_mtime is compared
    // in.
    const std::chrono::sys_seconds written = std::chrono::sys_days{std::chrono::year{2021} / 6 / 15};
    // The file clock may count from another epoch, so the time is converted rather than reused as
    // a number.
    fs::last_write_time(Native("Data/Scene.sss"), std::chrono::file_clock::from_sys(written));

    struct crt::_stat status {};
    ASSERT_EQ(crt::_stat(Path("data\\SCENE.SSS").c_str(), &status), 0);
    // The mask keeps the type bits and leaves out the permissions, which may vary.
    EXPECT_EQ(status.st_mode & crt::_S_IFMT, crt::_S_IFREG);
    EXPECT_EQ(status.st_size, 1234);
    EXPECT_EQ(status.st_mtime, written.time_since_epoch().count());

    ASSERT_EQ(crt::_stat(Path("DATA").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & crt::_S_IFMT, crt::_S_IFDIR);

    errno = 0;
    EXPECT_EQ(crt::_stat(Path("data\\missing").c_str(), &status), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtFilesTest, RemoveMkdirAndAccessFollowTheRuntimeLibrary)
{
    Write("Cache\\grass.bin", "x");
    EXPECT_EQ(crt::_access(Path("CACHE\\Grass.BIN").c_str(), 0), 0);
    // Mode 0 asks whether the file exists and 6 asks for reading and writing. Mode 1 is not a
    // valid request here and gives EINVAL.
    EXPECT_EQ(crt::_access(Path("cache\\grass.bin").c_str(), 6), 0);
    errno = 0;
    EXPECT_EQ(crt::_access(Path("cache\\grass.bin").c_str(), 1), -1);
    EXPECT_EQ(errno, EINVAL);

    errno = 0;
    // remove handles files only; a folder is refused and its content stays, as the next removal
    // shows.
    EXPECT_EQ(crt::remove(Path("cache").c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(crt::remove(Path("cache\\GRASS.bin").c_str()), 0);
    errno = 0;
    EXPECT_EQ(crt::_access(Path("cache\\grass.bin").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(crt::remove(Path("cache\\grass.bin").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(crt::_mkdir(Path("CACHE\\Tangents").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(Native("Cache/Tangents")));
    errno = 0;
    // A name that differs only in case counts as taken, so no second folder appears beside the
    // first.
    EXPECT_EQ(crt::_mkdir(Path("cache\\tangents").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
}

TEST_F(CrtFilesTest, StreamsOpenOnWindowsPaths)
{
    fs::create_directories(Native("Cameras"));
    {
        // The block closes the stream, which flushes the bytes before the file is read back.
        std::ofstream out = crt::OpenOfstream(Path("CAMERAS\\States.bin"), std::ios::binary);
        ASSERT_TRUE(out.is_open());
        out << "state";
    }
    EXPECT_EQ(Read("Cameras/States.bin"), "state");
    {
        // Opened without a mode, the stream can write and keeps the content: replacing the first
        // byte turns "state" into "State".
        std::fstream both = crt::OpenFstream(Path("cameras\\states.BIN"));
        ASSERT_TRUE(both.is_open());
        both.seekp(0);
        both << "S";
    }
    std::ifstream in = crt::OpenIfstream(Path("cameras\\STATES.bin"), std::ios::binary);
    ASSERT_TRUE(in.is_open());
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "State");

    // A missing file gives a stream that isn't open, with no exception thrown.
    EXPECT_FALSE(crt::OpenIfstream(Path("cameras\\missing.bin")).is_open());
}

TEST(CrtFilesDriveTest, DriveLetterPathsWork)
{
    // Stands for a folder on drive C, whose real location comes from NativePath.
    FileTest::DriveFolder folder("CrtDrive");
    ASSERT_EQ(crt::_mkdir("C:\\CrtDrive\\Shots"), 0);
    // Mixes a lower-case drive letter, forward slashes, another folder case and a space in the
    // name. The file still has to land in Shots, under the spelling given here.
    FILE* file = crt::fopen("c:/crtdrive/shots/Shot 01.jpg", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(folder.NativePath() / "Shots" / "Shot 01.jpg"));
}

} // namespace
