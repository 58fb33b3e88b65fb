/*
 * Covers the log from formatting to storage. LogPrintf formats a message, puts a time stamp at
 * each line start and passes the text to a CLogFile, whose Write stores text as given. The log
 * keeps its whole text in memory and copies to a file what arrives while one is open. A line limit
 * can hold messages back until it is lifted. The fixture's test clock stands still, so the stamps
 * are constant, while the thread test runs on real time and parses them.
 */
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/TestClock.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The stamp of the test clock's default start, 2022-08-01 01:35:25.000.
constexpr const char* kStamp = "01:35:25:0000 - ";

std::string Stamped(const std::string& line)
{
    return kStamp + line;
}

class LogTest : public testing::Test {
protected:
    Platform::TestClock::Scope clock;
    TestSupport::TempDir dir;
    // Declared after dir and so destroyed before it, which keeps the log from outliving the folder
    // of its file.
    CLogFile log;

    std::string FileText() const { return TestSupport::ReadFile(dir.Path() / "test.log"); }
    bool OpenFile() { return log.Open((dir / "test.log").c_str()); }
};

TEST_F(LogTest, MessagesWithoutLineBreakJoinIntoOneStampedLine)
{
    // Without a line break the line stays open, so the next message continues it and gets no stamp
    // of its own.
    LogPrintf(&log, "abc");
    EXPECT_FALSE(log.IsAtLineStart());
    LogPrintf(&log, "%s\n", "def");
    EXPECT_TRUE(log.IsAtLineStart());
    EXPECT_EQ(log.GetText(), Stamped("abcdef\n"));
}

TEST_F(LogTest, EveryInnerLineBreakStartsAStampedLine)
{
    LogPrintf(&log, "x\n\n");
    EXPECT_EQ(log.GetText(), Stamped("x\n") + Stamped("\n"));

    std::string text = "a\nb\n";
    // The third field is the day of the week, so this is Monday the 1st at 09:05:07 and 42 ms. The
    // stamp shows milliseconds in four digits.
    Platform::TestClock::Enable(0, SYSTEMTIME{2022, 8, 1, 1, 9, 5, 7, 42});
    // The flag says whether the text begins on a new line, and the result whether it ends on one,
    // ready to be passed to the next call.
    EXPECT_TRUE(StampLogText(text, true));
    EXPECT_EQ(text, "09:05:07:0042 - a\n09:05:07:0042 - b\n");

    text = "tail\nmore";
    EXPECT_FALSE(StampLogText(text, false));
    EXPECT_EQ(text, "tail\n09:05:07:0042 - more");
}

TEST_F(LogTest, LongMessagesAreCutButStampedTextMayGrowBeyondTheBuffer)
{
    LogPrintf(&log, "%s", std::string(20000, 'x').c_str());
    // The limit applies to the message before stamping, so the stored line is longer by the stamp.
    EXPECT_EQ(log.GetText(), Stamped(std::string(kLogFormatLimit, 'x')));

    CLogFile lines;
    std::string manyLines;
    for (int i = 0; i < 3000; ++i)
        manyLines += "ab\n";
    LogPrintf(&lines, "%s", manyLines.c_str());
    const std::string text = lines.GetText();
    // 16 stamp characters and 3 of text make 19 a line, 57000 in all from a message of 9000.
    EXPECT_EQ(text.size(), 3000 * (std::string(kStamp).size() + 3));
    EXPECT_EQ(text.substr(text.size() - 19), Stamped("ab\n"));
}

TEST_F(LogTest, LineLimitHoldsTheLastTenMessagesUntilUnlimited)
{
    ASSERT_TRUE(OpenFile());
    // w1 to w3 are written, then the warning appears once. Of the eleven messages held after it
    // the last ten survive, w5 to w14, and w4 is lost.
    log.SetLineLimit(3);
    for (int i = 1; i <= 14; ++i)
        log.Write(("w" + std::to_string(i) + "\n").c_str());

    std::string expected = "w1\nw2\nw3\n";
    expected += CLogFile::kLimitWarning;
    EXPECT_EQ(log.GetText(), expected);
    EXPECT_EQ(FileText(), expected);

    log.SetLineLimit(CLogFile::kUnlimited);
    for (int i = 5; i <= 14; ++i)
        expected += "w" + std::to_string(i) + "\n";
    EXPECT_EQ(log.GetText(), expected);

    log.Write("after\n");
    // The held messages were written out by the first call, so lifting the limit again adds
    // nothing.
    log.SetLineLimit(CLogFile::kUnlimited);
    expected += "after\n";
    EXPECT_EQ(log.GetText(), expected);
    EXPECT_EQ(FileText(), expected);
}

TEST_F(LogTest, PositiveLimitResumesWritingButKeepsHeldMessages)
{
    log.SetLineLimit(1);
    log.Write("one\n");
    log.Write("held\n");
    // Raising the limit lets new messages through but does not release the held one, which thus
    // ends up after a later message.
    log.SetLineLimit(5);
    log.Write("two\n");
    const std::string resumed = std::string("one\n") + CLogFile::kLimitWarning + "two\n";
    EXPECT_EQ(log.GetText(), resumed);
    log.SetLineLimit(CLogFile::kUnlimited);
    EXPECT_EQ(log.GetText(), resumed + "held\n");
}

TEST_F(LogTest, FileHoldsOnlyWhatWasWrittenWhileOpen)
{
    EXPECT_EQ(log.GetName(), "");
    LogPrintf(&log, "before\n");
    // Opening replaces the old content, and text logged earlier stays in memory without reaching
    // the file.
    TestSupport::WriteFile(dir.Path() / "test.log", "old content\n");
    ASSERT_TRUE(OpenFile());
    const std::string name = log.GetName();
    EXPECT_EQ(name.substr(name.size() - 9), "\\test.log");
    LogPrintf(&log, "while open\n");
    EXPECT_EQ(FileText(), Stamped("while open\n"));

    EXPECT_TRUE(log.Close());
    LogPrintf(&log, "after\n");
    EXPECT_EQ(FileText(), Stamped("while open\n"));
    EXPECT_EQ(log.GetText(), Stamped("before\n") + Stamped("while open\n") + Stamped("after\n"));
}

TEST_F(LogTest, OpenFailureChangesNothing)
{
    EXPECT_FALSE(log.Open((dir / "missing/folder/test.log").c_str()));
    EXPECT_EQ(log.GetName(), "");
    LogPrintf(&log, "kept\n");
    EXPECT_EQ(log.GetText(), Stamped("kept\n"));
}

TEST_F(LogTest, ExternMessagesArePrintedAsPlainText)
{
    CExternLog extern_(&log);
    // The message is data and not a format, so its percent signs come through and no arguments are
    // read for them.
    extern_.Print(1, 2, 3, "100% done %s %n\n");
    EXPECT_EQ(log.GetText(), Stamped("100% done %s %n\n"));
}

TEST_F(LogTest, ProgramLogReceivesFormatOnlyMessages)
{
    CLogFile& program = GetProgramLog();
    EXPECT_EQ(&GetProgramLog(), &program);
    LogPrintf("\n"); // ends a line another user of the program log may have left open
    LogPrintf("program %d\n", 7);
    const std::string text = program.GetText();
    // 26 is the 16 characters of the stamp and the 10 of the message.
    EXPECT_EQ(text.substr(text.size() - 26), Stamped("program 7\n"));
    GetExternLog().Print(0, 0, 0, "extern\n");
    EXPECT_EQ(program.GetText().substr(text.size()), Stamped("extern\n"));
}

TEST(GetLogFormatBuffer, ResultsLastForNineFurtherCalls)
{
    // The results rotate through ten buffers. Nine more calls leave this one intact, and the tenth
    // writes into it, so the same pointer then shows a new text.
    const char* first = GetLogFormatBuffer("first %d", 1);
    for (int i = 0; i < 9; ++i)
        GetLogFormatBuffer("other %d", i);
    EXPECT_STREQ(first, "first 1");
    EXPECT_EQ(GetLogFormatBuffer("reused"), first);
    EXPECT_STREQ(first, "reused");
    EXPECT_EQ(std::string(GetLogFormatBuffer("%s", std::string(20000, 'y').c_str())).size(),
              static_cast<size_t>(kLogFormatLimit));
}

// One line as a writer thread writes it: "T<thread> L<line>".
struct ParsedLine {
    // -1 marks a line that did not parse.
    int thread = -1;
    int line = -1;
};

ParsedLine ParseLine(const std::string& line)
{
    ParsedLine parsed;
    unsigned hour, minute, second, millisecond;
    int consumed = 0;
    // %n stores how much was read without adding to the count, so six values are expected.
    // Comparing it with the line's length rejects anything left over, such as the start of another
    // line.
    if (std::sscanf(line.c_str(), "%2u:%2u:%2u:%4u - T%d L%d%n", &hour, &minute, &second, &millisecond,
                    &parsed.thread, &parsed.line, &consumed) != 6 ||
        static_cast<size_t>(consumed) != line.size())
        return {};
    return parsed;
}

TEST(LogThreads, ConcurrentWritersNeverTearOrLoseLines)
{
    TestSupport::TempDir dir;
    CLogFile log;
    ASSERT_TRUE(log.Open((dir / "threads.log").c_str()));
    constexpr int kThreads = 8;
    constexpr int kLines = 10000;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value because the loop changes it. The log may be
        // captured by reference, as the writers are joined before it goes.
        writers.emplace_back([&log, thread] {
            for (int line = 0; line < kLines; ++line)
                LogPrintf(&log, "T%d L%d\n", thread, line);
        });
    }
    for (std::thread& writer : writers)
        writer.join();

    const std::string text = log.GetText();
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "threads.log"), text);
    // Holds the line number expected next from each thread. Threads may interleave freely, but a
    // lost, repeated or swapped line within one thread breaks its sequence.
    std::vector<int> next(kThreads, 0);
    size_t start = 0;
    int total = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const ParsedLine parsed = ParseLine(text.substr(start, end - start));
        // The range is checked before the number is used as an index into next.
        ASSERT_GE(parsed.thread, 0) << text.substr(start, end - start);
        ASSERT_LT(parsed.thread, kThreads);
        ASSERT_EQ(parsed.line, next[parsed.thread]);
        ++next[parsed.thread];
        ++total;
        start = end + 1;
    }
    EXPECT_EQ(total, kThreads * kLines);
}

} // namespace
