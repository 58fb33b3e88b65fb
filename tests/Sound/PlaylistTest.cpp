/*
 * Feeds CPlaylist lists made in a temporary folder and checks which lines become entries, in what
 * form they are kept and how they are written back. A line counts only if its file can be found,
 * so the cases create the sound files first. Relative lines also depend on the process's working
 * folder, which WorkingFolder changes and restores.
 */
#include "Engine/Sound/Playlist.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class PlaylistTest : public ::testing::Test {
protected:
    // A Windows-style path inside the temporary folder: "<folder>\relative".
    std::string Path(const std::string& relative) const { return folder.Path().string() + "\\" + relative; }
    // The few bytes only make the file exist; these cases never play it.
    void Touch(const std::filesystem::path& path) { TestSupport::WriteFile(path, "ID3"); }

    TestSupport::TempDir folder;
    TestSupport::TempDir working;
};

// Runs with the working folder set to `folder` for the scope.
class WorkingFolder {
public:
    // The old folder is stored before the body changes it. As a local of the test, the object is
    // destroyed before the fixture's temporary folders, so the process has left them by the time
    // they are removed.
    explicit WorkingFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

TEST_F(PlaylistTest, RelativeLinesTryTheListsFolderThenTheWorkingFolder)
{
    WorkingFolder cwd(working.Path());
    TestSupport::WriteFile(folder.Path() / "my.m3u", "songs\\a.mp3\n");
    // With both files present the list's folder wins and the entry gets the full path; from the
    // working folder the entry stays as written.
    const struct {
        bool inListFolder;
        bool inWorkingFolder;
        std::string expected; // empty: no entry
    } cases[] = {
        {true, true, Path("songs\\a.mp3")},
        {false, true, "songs\\a.mp3"},
        {false, false, ""},
    };
    for (const auto& c : cases) {
        // Both folders are emptied first, so a file from the previous case cannot satisfy this
        // one.
        std::filesystem::remove_all(folder.Path() / "songs");
        std::filesystem::remove_all(working.Path() / "songs");
        if (c.inListFolder)
            Touch(folder.Path() / "songs/a.mp3");
        if (c.inWorkingFolder)
            Touch(working.Path() / "songs/a.mp3");
        CPlaylist list;
        // Load answers whether the list holds an entry, so the case without a file gives false.
        EXPECT_EQ(list.Load(Path("my.m3u").c_str()), !c.expected.empty()) << c.expected;
        ASSERT_EQ(list.GetCount(), c.expected.empty() ? 0u : 1u) << c.expected;
        if (!c.expected.empty())
            EXPECT_EQ(list.GetItem(0), c.expected);
    }
}

TEST_F(PlaylistTest, AbsoluteCommentAndEmptyLines)
{
    const std::string absolute = folder / "b.wma";
    Touch(absolute);
    CPlaylist list;
    // The header, the comment and the empty lines are skipped without ending the reading.
    EXPECT_TRUE(list.Parse(Path(""), "#EXTM3U\n\n#EXTINF:1,b\n" + absolute + "\n\n"));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0), absolute) << "entered as written";
}

TEST_F(PlaylistTest, ForwardSlashesOnlyGiveNoFolder)
{
    Touch(folder.Path() / "a.mp3");
    TestSupport::WriteFile(folder.Path() / "list.m3u", "a.mp3\n");
    WorkingFolder cwd(working.Path());
    CPlaylist list;
    // The list's path holds no backslash here, so a.mp3 is not sought beside the list, although it
    // lies there.
    EXPECT_FALSE(list.Load((folder / "list.m3u").c_str())) << "a.mp3 is tried as written only";
}

TEST_F(PlaylistTest, TwoEntriesWrittenBackAsText)
{
    const std::string first = folder / "one.ogg", second = folder / "two.mp3";
    Touch(first);
    Touch(second);
    CPlaylist list;
    // The second line has no line end and still counts.
    EXPECT_TRUE(list.Parse("", first + "\n" + second));
    std::string text = "kept:";
    list.ToText(text);
    // ToText appends to the text it is given and ends each entry, the last one too, with a line
    // feed.
    EXPECT_EQ(text, "kept:" + first + "\n" + second + "\n");
    EXPECT_TRUE(list.Parse("", "missing.mp3\n")) << "entries held already";
    EXPECT_EQ(list.GetCount(), 2u);

    list.Save((folder / "out.m3u").c_str());
    CPlaylist again;
    EXPECT_TRUE(again.Load((folder / "out.m3u").c_str()));
    EXPECT_EQ(again.GetCount(), 2u);
    // Removing an entry moves the later ones down by one.
    list.Remove(0);
    EXPECT_EQ(list.GetItem(0), second);
}

TEST_F(PlaylistTest, ALineTooLongEndsTheReading)
{
    const std::string first = folder / "one.ogg", second = folder / "two.mp3";
    Touch(first);
    Touch(second);
    const struct {
        size_t thirdLength;
        // One character over the limit ends the reading, so the valid fourth line is lost as well
        // and two entries remain. At exactly the limit all four are kept, repeated files included.
        size_t entries;
    } cases[] = {{3000, 2}, {CPlaylist::kMaxLineLength + 1, 2}, {CPlaylist::kMaxLineLength, 4}};
    for (const auto& c : cases) {
        // The third line names the first file again, padded with "./" to its length.
        const std::string base = folder.Path().string() + "/";
        // Each "./" adds two characters without changing the file meant, and an odd rest adds one
        // more slash: a padding of 5 gives "././" and "/". The length must exceed the folder and
        // name together, or the unsigned subtraction wraps.
        const size_t padding = c.thirdLength - base.size() - std::string("one.ogg").size();
        std::string third = base;
        for (size_t i = 0; i < padding / 2; ++i)
            third += "./";
        third += (padding % 2 != 0 ? "/" : "") + std::string("one.ogg");
        ASSERT_EQ(third.size(), c.thirdLength);
        TestSupport::WriteFile(folder.Path() / "long.m3u",
                               first + "\n" + second + "\n" + third + "\n" + second + "\n");
        CPlaylist list;
        list.Load((folder / "long.m3u").c_str());
        EXPECT_EQ(list.GetCount(), c.entries) << c.thirdLength;
    }
}

TEST_F(PlaylistTest, CrLfAndLfFilesGiveTheSameEntries)
{
    const std::string first = folder / "one.ogg", second = folder / "two.mp3";
    Touch(first);
    Touch(second);
    TestSupport::WriteFile(folder.Path() / "lf.m3u", first + "\n" + second + "\n");
    // A carriage return left at the end of a line would become part of the file name and show up
    // in the text compared below.
    TestSupport::WriteFile(folder.Path() / "crlf.m3u", first + "\r\n" + second + "\r\n");
    CPlaylist lf, crlf;
    ASSERT_TRUE(lf.Load((folder / "lf.m3u").c_str()));
    ASSERT_TRUE(crlf.Load((folder / "crlf.m3u").c_str()));
    std::string lfText, crlfText;
    lf.ToText(lfText);
    crlf.ToText(crlfText);
    EXPECT_EQ(crlfText, lfText);
    EXPECT_EQ(crlf.GetCount(), 2u);
}

} // namespace
