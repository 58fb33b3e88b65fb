// The entry program's command line: the program name skipped, the first switch
// letter picks the action, the number behind it names a window.
#include "settings/ScreensaverCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* line;
    ScreensaverMode mode;
    int window;
};

class ScreensaverCommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ScreensaverCommandLineTest, GivesTheModeAndWindow)
{
    const LineCase& c = GetParam();
    const ScreensaverCommand command = ParseScreensaverCommandLine(c.line);
    EXPECT_EQ(command.mode, c.mode) << c.line;
    EXPECT_EQ(command.window, c.window) << c.line;
}

using enum ScreensaverMode;

INSTANTIATE_TEST_SUITE_P(
    Lines, ScreensaverCommandLineTest,
    testing::Values(
        // No switch: the free-standing settings dialog.
        LineCase{"", Configure, 0}, LineCase{"saver.scr", Configure, 0}, LineCase{"saver.scr ", Configure, 0},
        LineCase{"saver.scr settings please", Configure, 0},
        LineCase{"\"C:\\A-B\\saver.scr\"", Configure, 0} /* a hyphen inside the quoted name */,
        LineCase{"\"C:\\My-Saver\\x.scr\" /p 9", Preview, 9}, LineCase{"x.scr /c:3412", Configure, 3412},
        LineCase{"x.scr /P 3412", Preview, 3412}, LineCase{"x.scr -c3412", Configure, 3412},
        LineCase{"x.scr /c", Configure, 0}, LineCase{"x.scr /p", Preview, 0},
        // Run for S, any other byte and a switch at the very end.
        LineCase{"x.scr /s", Run, 0}, LineCase{"x.scr -S", Run, 0}, LineCase{"x.scr /x 12", Run, 0},
        LineCase{"x.scr /", Run, 0}, LineCase{"x.scr -", Run, 0},
        // Test and Run never read a number; ChangePassword does.
        LineCase{"x.scr /t 5", Test, 0}, LineCase{"x.scr /T", Test, 0},
        LineCase{"x.scr /a 7", ChangePassword, 7}, LineCase{"x.scr -A:8", ChangePassword, 8},
        // The first switch wins.
        LineCase{"x.scr /p 10 /s", Preview, 10}, LineCase{"x.scr -s /p 10", Run, 0},
        // An unquoted name is cut at its first blank, so the search starts inside the path.
        LineCase{"C:\\My Saver\\x-y.scr /p 5", Run, 0},
        // An unterminated quote takes the whole line as the name.
        LineCase{"\"C:\\x.scr /p 5", Configure, 0},
        // Digits beyond the 32-bit range saturate; the first run of digits is the number.
        LineCase{"x.scr /c 99999999999", Configure, 2147483647},
        LineCase{"x.scr /c 2147483647", Configure, 2147483647},
        LineCase{"x.scr /c 2147483648", Configure, 2147483647}, LineCase{"x.scr /p -5", Preview, 5},
        LineCase{"x.scr /p 0012x34", Preview, 12}));

TEST(ScreensaverCommandLine, ANullLineIsTheDialog)
{
    const ScreensaverCommand command = ParseScreensaverCommandLine(nullptr);
    EXPECT_EQ(command.mode, ScreensaverMode::Configure);
    EXPECT_EQ(command.window, 0);
}

} // namespace
