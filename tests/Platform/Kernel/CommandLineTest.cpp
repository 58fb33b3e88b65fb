/*
 * Tests the command line in three ways: as a child process sees it, as it is joined from separate
 * arguments, and as it is split after the program name. The child writes its line to a file named
 * in its environment, and the parent compares that file once the child has ended.
 */
#include "Platform/Kernel/CommandLine.h"
#include "Platform/ChildProcessHelper.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

const TestSupport::ChildProcessBody kReportCommandLineChild("ReportCommandLine", [] {
    std::ofstream(ChildProcessTest::Setting("GLIMM_TEST_OUTPUT")) << GetCommandLineA();
});

TEST(CommandLine, AStartedProgramSeesTheExactLineItWasStartedWith)
{
    TestSupport::TempDir folder;
    const std::string output = (folder.Path() / "line.txt").string();
    // The uneven blanks matter: a line split into arguments and joined again would lose them.
    const std::string line =
        "\"" + Platform::WindowsPath(ChildProcessTest::TestProgram()) + "\"  child:x /w   \"two words\" /a";
    PROCESS_INFORMATION child =
        ChildProcessTest::StartChild("ReportCommandLine", {{"GLIMM_TEST_OUTPUT", output}}, line);
    // Waiting for the child first ensures that its output is complete before it is read.
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
    std::ifstream file(output);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), line);
}

TEST(CommandLine, OwnArgumentsAreQuotedAsWindowsWritesThem)
{
    // Quotes are added only for blanks, tabs, inner quotes or an empty argument, which would
    // otherwise vanish from the line.
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"/usr/bin/renderer", "/w"}, "/usr/bin/renderer /w"},
        {{"/opt/My Programs/renderer", "/a"}, "\"/opt/My Programs/renderer\" /a"},
        {{"p", "say \"hi\"", ""}, "p \"say \\\"hi\\\"\" \"\""},
        {{"p", "tab\there"}, "p \"tab\there\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::JoinCommandLine(c.arguments), c.line);
}

TEST(CommandLine, TheTailStartsAfterTheProgramNameAndItsBlanks)
{
    // Blanks inside quotes belong to the program name. If the closing quote is missing, the name
    // takes the rest of the line and the tail is empty.
    const struct {
        const char* line;
        const char* tail;
    } cases[] = {
        {"\"C:\\My Saver\\x.scr\" /p 9", "/p 9"},
        {"C:\\x.exe\t /w", "/w"},
        {"x.exe", ""},
        {"\"unterminated /s", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // CommandLineTail gets a writable buffer, and this copy stays alive while the returned
        // tail is compared.
        std::string line = c.line;
        EXPECT_STREQ(Platform::CommandLineTail(line.data()), c.tail) << c.line;
    }
}

} // namespace
