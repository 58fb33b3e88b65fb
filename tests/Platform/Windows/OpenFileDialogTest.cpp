// The open-file dialog's answer as the program reads it from its buffer.
#include "Platform/Windows/OpenFileDialog.h"
#include "Platform/Windows/DialogScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Script = Platform::DialogScript;

// Queued answers and the last request live outside the fixture, so they are reset on both sides of
// each test to keep one test's answer from serving the next.
class OpenFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Script::Reset(); }
    void TearDown() override { Script::Reset(); }

    OPENFILENAMEA Dialog(DWORD flags, DWORD size)
    {
        // The filler makes every terminator found later one that the dialog wrote. The returned
        // structure points into this member, so a further call to Dialog invalidates the pointer
        // in an earlier one.
        m_buffer.assign(size, 'x');
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        // Names and patterns alternate, each ended by a null. The literal's own terminator adds
        // the second null that closes the list.
        dialog.lpstrFilter = "Music (*.mp3)\0*.mp3;*.MP3\0All\0*.*\0";
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = m_buffer.data();
        dialog.nMaxFile = size;
        dialog.Flags = flags;
        dialog.lpstrDefExt = "*.*";
        return dialog;
    }

    std::string m_buffer;
};

constexpr DWORD kMultiple = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

TEST_F(OpenFileDialogTest, SeveralFilesAreTheFolderThenTheirNames)
{
    Script::QueueOpenFileAnswer(Platform::OpenFileChoice{"C:\\", {"a.mp3", "b.mp3"}});
    OPENFILENAMEA dialog = Dialog(kMultiple, 64);
    ASSERT_TRUE(GetOpenFileNameA(&dialog));
    // "C:\" takes three characters and its null the fourth, so the first name starts at 4.
    EXPECT_EQ(dialog.nFileOffset, 4);
    // The explicit length keeps the embedded nulls: 3 + 1 + 5 + 1 + 5 + 1, and one more to end the
    // list, make 17.
    EXPECT_EQ(m_buffer.substr(0, 17), std::string("C:\\\0a.mp3\0b.mp3\0\0", 17));
    EXPECT_EQ(m_buffer[dialog.nFileOffset - 1], '\0') << "how the program tells several files from one";
}

TEST_F(OpenFileDialogTest, OneFileIsItsWholePath)
{
    Script::QueueOpenFileAnswer(Platform::OpenFileChoice{"C:\\Music", {"song.ogg"}});
    OPENFILENAMEA dialog = Dialog(kMultiple, 64);
    char title[16] = {};
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof title;
    ASSERT_TRUE(GetOpenFileNameA(&dialog));
    EXPECT_STREQ(m_buffer.c_str(), "C:\\Music\\song.ogg");
    // "C:\Music\" is 9 characters long; "song." adds 5, so the extension starts at 14.
    EXPECT_EQ(dialog.nFileOffset, 9);
    EXPECT_EQ(dialog.nFileExtension, 14);
    EXPECT_STREQ(title, "song.ogg");
}

TEST_F(OpenFileDialogTest, TooSmallABufferFails)
{
    Script::QueueOpenFileAnswer(Platform::OpenFileChoice{"C:\\", {"a.mp3", "b.mp3"}});
    // Ten bytes cannot hold the 17 that this answer needs.
    OPENFILENAMEA dialog = Dialog(kMultiple, 10);
    EXPECT_FALSE(GetOpenFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(static_cast<unsigned char>(m_buffer[0]), 17) << "the size needed";
}

TEST_F(OpenFileDialogTest, CancelOrNoAnswerReturnsFalseWithoutError)
{
    // The first attempt uses up this cancel and the second finds the queue empty; both must look
    // the same to the caller.
    Script::QueueOpenFileAnswer(std::nullopt);
    for (int attempt = 0; attempt < 2; ++attempt) {
        OPENFILENAMEA dialog = Dialog(kMultiple, 64);
        EXPECT_FALSE(GetOpenFileNameA(&dialog)) << attempt;
        EXPECT_EQ(CommDlgExtendedError(), 0u) << attempt;
    }
}

TEST_F(OpenFileDialogTest, RequestIsRecorded)
{
    OPENFILENAMEA dialog = Dialog(kMultiple, 65535);
    // No answer is queued, so the call fails, but the request is recorded all the same.
    GetOpenFileNameA(&dialog);
    const auto request = Script::LastOpenFileRequest();
    ASSERT_TRUE(request);
    ASSERT_EQ(request->filters.size(), 2u);
    EXPECT_EQ(request->filters[0].first, "Music (*.mp3)");
    EXPECT_EQ(request->filters[0].second, "*.mp3;*.MP3");
    EXPECT_EQ(request->filters[1].second, "*.*");
    EXPECT_EQ(request->flags, kMultiple);
    EXPECT_EQ(request->bufferSize, 65535u);
    EXPECT_EQ(request->defaultExtension, "*.*");
}

TEST_F(OpenFileDialogTest, WrongStructureSizeFails)
{
    OPENFILENAMEA dialog = Dialog(kMultiple, 64);
    dialog.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

} // namespace
