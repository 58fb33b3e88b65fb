/*
 * Exercises the Windows process, shell and system folder calls on a POSIX host by running real
 * child processes. Symlinks to the test program stand in for installed programs, and each child
 * runs one of the small bodies registered here, named both in its environment block and by a
 * "child:" argument. Children answer through files, named events and exit codes, so a test first
 * lets a child end and then reads what it left. The parsing tests at the top start no process;
 * they fix the splitting and quoting rules that starting a program from one text line depends on.
 */
#include "Platform/Kernel/Processes.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/ProcessesCommandLine.h"
#include "Platform/Kernel/ProcessesShellExecute.h"
#include "Platform/Kernel/Toolhelp.h"
#include "Platform/Win32/LastError.h"

#include "Platform/ChildProcessHelper.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace {

using Strings = std::vector<std::string>;

// Binary mode keeps the zero bytes of /proc/self/cmdline intact. A file that cannot be opened
// gives an empty string, which the ShellExecute test uses to poll for a file that does not exist
// yet.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of a file written by a child.
Strings Lines(const std::filesystem::path& path)
{
    Strings lines;
    std::ifstream in(path);
    // The newline that ends the last line adds no empty entry, so callers can compare the exact
    // count. A missing file gives an empty list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A link to this test program under another name, as an installed program would be.
std::filesystem::path LinkTestProgram(const std::filesystem::path& link)
{
    // create_symlink does not make parent folders, and it throws if the link exists already, so a
    // test uses each link name once in its folder.
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(ChildProcessTest::TestProgram(), link);
    return link;
}

// --- Command lines ----------------------------------------------------------------

TEST(CommandLine, SplitsAsWindowsProgramsDo)
{
    // Backslashes count only before a quote. In the fourth case c\"d keeps a literal quote, while
    // "e\\"f turns two backslashes into one, closes the quote and joins f, giving e\f. In the
    // fifth, a doubled quote inside quotes stands for one quote. The program name follows a
    // simpler rule: in the case with y.exe the backslash does not escape, so the name ends at the
    // second quote, and the later quote opens a run that keeps the blank and lasts to the end of
    // the line.
    const struct {
        const char* line;
        Strings expected;
    } cases[] = {
        {R"(prog a b)", {"prog", "a", "b"}},
        {R"("C:\Program Files\x.exe" /S)", {R"(C:\Program Files\x.exe)", "/S"}},
        {R"(C:\a\b.exe  "two words"   tail)", {R"(C:\a\b.exe)", "two words", "tail"}},
        {R"(p a\\b c\"d "e\\"f)", {"p", R"(a\\b)", R"(c"d)", R"(e\f)"}},
        {R"(p "a ""quoted"" word" \\\"x)", {"p", R"(a "quoted" word)", R"(\"x)"}},
        {R"(p "" x)", {"p", "", "x"}},
        {"p\ttab\t\"unterminated arg", {"p", "tab", "unterminated arg"}},
        {R"("C:\path with\x\"y.exe" arg)", {R"(C:\path with\x\)", R"(y.exe arg)"}},
        {"", {}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(Platform::SplitCommandLine(testCase.line), testCase.expected) << testCase.line;
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged)
{
    // Each sample attacks a different rule: blanks need quotes, a trailing backslash must not
    // escape the closing quote, and an empty argument must still produce one element instead of
    // none.
    for (const std::string argument : {"plain", "two words", R"(ends\)", R"(a\"b)", "", R"(x\\ "y" \)"}) {
        const Strings split = Platform::SplitArguments(Platform::QuoteArgument(argument));
        EXPECT_EQ(split, Strings{argument}) << argument;
    }
}

TEST(CommandLine, UnquotedProgramCandidatesGrowByBlankSeparatedPrefixes)
{
    // Without quotes the program name may end at any blank, so the candidates go from the shortest
    // prefix to the whole line. Even the blank inside "y z" is a cut, which is why one candidate
    // ends in an open quote.
    const auto candidates = Platform::ProgramCandidates(R"(C:\Program Files\My App\run.exe -x "y z")");
    Strings programs;
    for (const auto& candidate : candidates)
        programs.push_back(candidate.program);
    EXPECT_EQ(programs,
              (Strings{R"(C:\Program)", R"(C:\Program Files\My)", R"(C:\Program Files\My App\run.exe)",
                       R"(C:\Program Files\My App\run.exe -x)", R"(C:\Program Files\My App\run.exe -x "y)",
                       R"(C:\Program Files\My App\run.exe -x "y z")"}));
    // The arguments are the untouched rest of the line, with the leading blank and the quotes
    // kept, so program and arguments joined give the original line.
    EXPECT_EQ(candidates[2].arguments, R"( -x "y z")");
    // A quoted name leaves no doubt about where it ends, so there is just one candidate.
    EXPECT_EQ(Platform::ProgramCandidates(R"("C:\a b\c.exe" x)").size(), 1u);
}

// --- Starting programs ------------------------------------------------------------

const TestSupport::ChildProcessBody kReportArgumentsChild("ReportArguments", [] {
    // Linux stores the arguments here one after another, each ended by a zero byte.
    const std::string commandLine = ReadAll("/proc/self/cmdline");
    std::ofstream out(ChildProcessTest::Setting("GLIMM_TEST_OUTPUT"));
    // The order of the report matters to the tests: entry 0 is the working folder, entry 1 the
    // command line as passed, and the arguments follow from entry 2, starting with the program
    // itself.
    out << std::filesystem::current_path().string() << '\n';
    out << ChildProcessTest::Setting("GLIMM_COMMAND_LINE") << '\n';
    // The loop relies on the zero byte after the last argument too: stepping past it makes start
    // equal the size and ends the loop. An empty argument becomes an empty line.
    for (size_t start = 0; start < commandLine.size();) {
        const size_t end = commandLine.find('\0', start);
        out << commandLine.substr(start, end - start) << '\n';
        start = end + 1;
    }
});

const TestSupport::ChildProcessBody kExitWithCodeChild("ExitWithCode", [] {
    // The parent creates this named event before it starts the child, so the child stays alive
    // until the parent has looked at it. If no such event exists, the child exits at once; the 30
    // second limit keeps it from hanging should the parent fail.
    HANDLE proceed = OpenEventA(SYNCHRONIZE, FALSE, "exit code proceed");
    if (proceed != nullptr)
        WaitForSingleObject(proceed, 30000);
    ExitProcess(static_cast<UINT>(std::stoi(ChildProcessTest::Setting("GLIMM_TEST_EXIT_CODE"))));
});

// The tests end this child with code 9 long before the minute is over. The limit lets a child that
// was left behind end by itself.
const TestSupport::ChildProcessBody kSleepUntilKilledChild("SleepUntilKilled", [] {
    std::this_thread::sleep_for(std::chrono::seconds(60));
});

const TestSupport::ChildProcessBody kTouchFileChild("TouchFile", [] {
    // The temporary stream is closed at the end of the statement, which writes the text out at
    // once.
    std::ofstream(ChildProcessTest::Setting("GLIMM_TEST_OUTPUT")) << "started\n";
});

class Processes : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests can reuse link names such as
    // runner.exe.
    TestSupport::TempDir m_folder;
};

TEST_F(Processes, UnquotedPathWithBlanksStartsTheRightProgramWithItsArguments)
{
    // The line below leaves this path unquoted, so its blanks give several candidates. The prefix
    // ending in "Glimm" matches the folder made next, and "Glimm Tools\Child" matches nothing, so
    // the search has to go on to "Child Runner.exe".
    const auto program = LinkTestProgram(m_folder.Path() / "Glimm Tools" / "Child Runner.exe");
    std::filesystem::create_directories(m_folder.Path() / "Glimm"); // a folder is never taken for the program
    std::filesystem::create_directories(m_folder.Path() / "work folder");
    const auto output = m_folder.Path() / "report.txt";
    const std::string commandLine =
        Platform::WindowsPath(program) + R"( child:ReportArguments first "second arg" third\"quoted)";

    std::string environment =
        ChildProcessTest::EnvironmentBlock("ReportArguments", {{"GLIMM_TEST_OUTPUT", output.string()}});
    // CreateProcessA takes a writable buffer. The const original stays untouched for the
    // comparison with the child's report.
    std::string mutableLine = commandLine;
    const std::string workFolder = Platform::WindowsPath(m_folder.Path() / "work folder");
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                               workFolder.c_str(), &startup, &child))
        << GetLastError();
    // On Linux the main thread's id equals the process id, and the returned structure shows the
    // same.
    EXPECT_EQ(child.dwProcessId, child.dwThreadId);
    // The exit code is known only once the child has ended, so the report is complete when it is
    // read below.
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);

    const Strings report = Lines(output);
    // Two header lines, the program and four arguments make seven. The assertion also guards the
    // indexing that follows.
    ASSERT_EQ(report.size(), 7u);
    // The child reports a resolved path, while the temporary folder may be reached through a link,
    // so both sides are resolved before comparing.
    EXPECT_EQ(std::filesystem::canonical(report[0]),
              std::filesystem::canonical(m_folder.Path() / "work folder"));
    EXPECT_EQ(report[1], commandLine) << "the exact command line reaches the program";
    EXPECT_EQ(std::filesystem::path(report[2]).filename(), "Child Runner.exe");
    EXPECT_EQ(Strings(report.begin() + 3, report.end()),
              (Strings{"child:ReportArguments", "first", "second arg", "third\"quoted"}));
}

TEST_F(Processes, ApplicationNameAndExeSuffixAreHonoured)
{
    const auto program = LinkTestProgram(m_folder.Path() / "runner.exe");
    const auto output = m_folder.Path() / "report.txt";
    std::string environment =
        ChildProcessTest::EnvironmentBlock("ReportArguments", {{"GLIMM_TEST_OUTPUT", output.string()}});
    STARTUPINFOA startup{};
    PROCESS_INFORMATION child{};

    // With an application name given, the first word of the command line is not used to find the
    // program, so "anything" need not exist.
    std::string commandLine = "anything child:ReportArguments x";
    ASSERT_TRUE(CreateProcessA(Platform::WindowsPath(program).c_str(), commandLine.data(), nullptr, nullptr,
                               FALSE, 0, environment.data(), nullptr, &startup, &child));
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);
    EXPECT_EQ(Lines(output).back(), "x");

    // The file is runner.exe but the line names only "runner". The second child truncates and
    // rewrites the same report, so a last line of "y" instead of "x" proves that this run took
    // place.
    commandLine = "\"" + Platform::WindowsPath(m_folder.Path() / "runner") + "\" child:ReportArguments y";
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                               nullptr, &startup, &child));
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);
    EXPECT_EQ(Lines(output).back(), "y") << "\".exe\" is added to a name without extension";
}

TEST_F(Processes, FailuresReportWindowsErrors)
{
    STARTUPINFOA startup{};
    PROCESS_INFORMATION child{};
    std::string missing = "\"" + Platform::WindowsPath(m_folder.Path() / "missing.exe") + "\" x";
    EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &child));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A failed start leaves the zeroed structure without a process handle, so there is nothing to
    // close.
    EXPECT_EQ(child.hProcess, nullptr);

    const auto document = m_folder.Path() / "page.html";
    TestSupport::WriteFile(document, "<html></html>");
    // The execute permission makes sure that the failure comes from the content of the file and
    // not from a missing right to run it.
    std::filesystem::permissions(document, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::string notProgram = "\"" + Platform::WindowsPath(document) + "\"";
    EXPECT_FALSE(CreateProcessA(nullptr, notProgram.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &child));
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);

    const auto program = LinkTestProgram(m_folder.Path() / "runner.exe");
    std::string line = "\"" + Platform::WindowsPath(program) + "\"";
    // The program itself is valid here, so the error must name the working folder and not the
    // file.
    const std::string noFolder = Platform::WindowsPath(m_folder.Path() / "no such folder");
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, noFolder.c_str(),
                                &startup, &child));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // With neither an application name nor a command line there is no program to look for.
    EXPECT_FALSE(
        CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Processes, ExitCodeIsStillActiveUntilTheProcessEnds)
{
    // A manual-reset event, created before the child starts: otherwise the child would not find
    // it, would exit at once, and the STILL_ACTIVE check would depend on timing.
    HANDLE proceed = CreateEventA(nullptr, TRUE, FALSE, "exit code proceed");
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("ExitWithCode", {{"GLIMM_TEST_EXIT_CODE", "3"}});
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &exitCode));
    EXPECT_EQ(exitCode, STILL_ACTIVE);
    // A zero timeout only asks for the state, so the primary thread's handle must be unsignalled
    // while the child is held.
    EXPECT_EQ(WaitForSingleObject(child.hThread, 0), WAIT_TIMEOUT);
    SetEvent(proceed);
    EXPECT_EQ(WaitForSingleObject(child.hThread, 60000), WAIT_OBJECT_0) << "the primary thread ends with it";
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 3u);
    CloseHandle(proceed);
}

TEST_F(Processes, SnapshotListsSessionProcessesByFileNameAndOpenProcessCanEndThem)
{
    const auto program = LinkTestProgram(m_folder.Path() / "Fake Screensaver.exe");
    std::string environment = ChildProcessTest::EnvironmentBlock("SleepUntilKilled", {});
    std::string commandLine = "\"" + Platform::WindowsPath(program) + "\" child:SleepUntilKilled";
    STARTUPINFOA startup{};
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                               nullptr, &startup, &child));

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
    ASSERT_NE(snapshot, nullptr);
    PROCESSENTRY32 entry{};
    // The entry is all zeros here, so its dwSize is 0 and the call must refuse it. The walk below
    // works only after the size is filled in.
    EXPECT_FALSE(Process32First(snapshot, &entry)) << "dwSize must be set";
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    entry.dwSize = sizeof(entry);
    bool sawChild = false, sawSelf = false, sawInit = false;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == child.dwProcessId) {
            sawChild = true;
            // The listed name is that of the link, not of the test program it points to.
            EXPECT_STREQ(entry.szExeFile, "Fake Screensaver.exe");
            EXPECT_EQ(entry.th32ParentProcessID, GetCurrentProcessId());
        }
        sawSelf = sawSelf || entry.th32ProcessID == GetCurrentProcessId();
        sawInit = sawInit || entry.th32ProcessID == 1;
    }
    // The loop ends when Process32Next returns FALSE, and nothing runs between that call and this
    // check, so the error is the one that ended the walk.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(sawChild);
    EXPECT_TRUE(sawSelf);
    EXPECT_FALSE(sawInit) << "processes outside the session are not listed";
    EXPECT_TRUE(CloseHandle(snapshot));

    // Process 1 exists on the host but lies outside the session, so opening it fails like an
    // unknown id.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // This handle is separate from child.hProcess. Closing it leaves the child's own handles
    // usable, and the exit code 9 can be read through them afterwards.
    HANDLE opened = OpenProcess(PROCESS_TERMINATE, FALSE, child.dwProcessId);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(TerminateProcess(opened, 9));
    EXPECT_EQ(WaitForSingleObject(opened, 30000), WAIT_OBJECT_0);
    CloseHandle(opened);
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 9u);
}

// The entry a snapshot taken now lists for `pid`, if any.
std::optional<PROCESSENTRY32> SnapshotEntry(DWORD pid)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // Without the size Process32First fails, and the function would report each process as
    // missing.
    entry.dwSize = sizeof(entry);
    std::optional<PROCESSENTRY32> found;
    // The step to the next entry still runs once after a match and overwrites entry, which does no
    // harm because found holds a copy.
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == pid)
            found = entry;
    }
    CloseHandle(snapshot);
    return found;
}

// A process is listed under its image name from the moment CreateProcessA returns,
// though it may still be loading its program then.
TEST_F(Processes, SnapshotTakenAsCreateProcessReturnsListsTheChildUnderItsImageName)
{
    const auto program = LinkTestProgram(m_folder.Path() / "Fake Screensaver.exe");
    std::string environment = ChildProcessTest::EnvironmentBlock("SleepUntilKilled", {});
    // The moment between the start and the loading of the program is short, so one try could miss
    // it; fifty make a wrong name likely to show.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string commandLine = "\"" + Platform::WindowsPath(program) + "\" child:SleepUntilKilled";
        STARTUPINFOA startup{};
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   environment.data(), nullptr, &startup, &child));
        // The snapshot comes directly after the start, because anything in between would give the
        // child time to load.
        const std::optional<PROCESSENTRY32> entry = SnapshotEntry(child.dwProcessId);
        // The child is ended before the entry is asserted, so a failed assertion does not leave it
        // sleeping.
        EXPECT_TRUE(TerminateProcess(child.hProcess, 9));
        EXPECT_EQ(ChildProcessTest::FinishChild(child), 9u);
        ASSERT_TRUE(entry) << "attempt " << attempt;
        EXPECT_STREQ(entry->szExeFile, "Fake Screensaver.exe") << "attempt " << attempt;
        EXPECT_EQ(entry->th32ParentProcessID, GetCurrentProcessId());
    }
}

// --- Shell ------------------------------------------------------------------------

INT_PTR ShellCode(HINSTANCE result)
{
    // ShellExecuteA returns a number in the shape of a handle: values above 32 mean success, lower
    // ones are error codes such as SE_ERR_FNF.
    return reinterpret_cast<INT_PTR>(result);
}

TEST_F(Processes, ShellExecuteRecordsDocumentsAndStartsPrograms)
{
    // The record outlives single calls, so it is emptied first to make the counts below exact.
    Platform::ShellTestHooks::ClearRecordedDocuments();
    const auto page = m_folder.Path() / "Glimm Wyldra 3D Screensaver.html";
    TestSupport::WriteFile(page, "<html></html>");
    EXPECT_GT(
        ShellCode(ShellExecuteA(nullptr, "open", Platform::WindowsPath(page).c_str(), nullptr, nullptr, 1)),
        32);
    EXPECT_GT(ShellCode(ShellExecuteA(nullptr, nullptr, "https://example.com/help", nullptr, nullptr, 1)),
              32);
    EXPECT_EQ(
        ShellCode(ShellExecuteA(nullptr, "open", Platform::WindowsPath(m_folder.Path() / "none.html").c_str(),
                                nullptr, nullptr, 1)),
        SE_ERR_FNF);
    // The missing page failed and left no record, so two of the three requests remain. The address
    // was opened with a null verb, which is recorded as "open".
    const auto documents = Platform::ShellTestHooks::RecordedDocuments();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].file, Platform::WindowsPath(page));
    EXPECT_EQ(documents[1].verb, "open");
    EXPECT_EQ(documents[1].file, "https://example.com/help");
    const std::string log = ReadAll(TestSupport::SandboxRoot() / "objects" / "shell-requests.log");
    EXPECT_NE(log.find("https://example.com/help"), std::string::npos);

    const auto program = LinkTestProgram(m_folder.Path() / "tool.exe");
    const auto output = m_folder.Path() / "started.txt";
    // ShellExecuteA has no environment parameter, so the child takes these variables from this
    // process. They are removed right after the call so that later children do not inherit them.
    setenv("GLIMM_TEST_CHILD", "TouchFile", 1);
    setenv("GLIMM_TEST_OUTPUT", output.c_str(), 1);
    const INT_PTR started = ShellCode(ShellExecuteA(nullptr, "open", Platform::WindowsPath(program).c_str(),
                                                    "child:TouchFile", nullptr, 1));
    unsetenv("GLIMM_TEST_CHILD");
    unsetenv("GLIMM_TEST_OUTPUT");
    EXPECT_GT(started, 32);
    // No process handle comes back to wait on, so the test polls for the file: 3000 rounds of 10
    // ms, about 30 seconds at most.
    for (int i = 0; i < 3000 && ReadAll(output).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadAll(output), "started\n");
    EXPECT_EQ(Platform::ShellTestHooks::RecordedDocuments().size(), 2u) << "a program is not a document";
}

// --- System folders ---------------------------------------------------------------

TEST(SystemFolders, FoldersAnswerWithTheWindowsBufferRules)
{
    // On success the result is the length without the terminator, 19 for the system folder. If the
    // buffer is too small, the result is the size needed with the terminator, 20, so a caller can
    // tell the cases apart by comparing it with the buffer size.
    char buffer[64];
    EXPECT_EQ(GetSystemDirectoryA(buffer, sizeof(buffer)), std::strlen("C:\\Windows\\System32"));
    EXPECT_STREQ(buffer, "C:\\Windows\\System32");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof(buffer)), std::strlen("C:\\Windows"));
    EXPECT_STREQ(buffer, "C:\\Windows");
    EXPECT_EQ(GetSystemDirectoryA(buffer, 5), std::strlen("C:\\Windows\\System32") + 1) << "the size needed";
    EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), std::strlen("C:\\Windows") + 1);
}

TEST(SystemFolders, InstalledProgramIsFoundUnderItsWindowsName)
{
    const std::filesystem::path driveRoot = ChildProcessTest::Setting("GLIMM_DRIVE_ROOT");
    const std::filesystem::path system = Platform::NativePath(Platform::SystemFolders::SystemDirectory());
    // rfind from position 0 tests for a prefix. The check comes before the install, so nothing is
    // placed in a folder outside the drive root.
    if (system.string().rfind(driveRoot.string(), 0) != 0)
        GTEST_SKIP() << "drive letters are not mapped under GLIMM_DRIVE_ROOT by this NativePath";
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(),
                                                        "Glimm Wyldra 3D Screensaver.scr"));
    char folder[64];
    GetSystemDirectoryA(folder, sizeof(folder));
    const auto installed = Platform::NativePath(std::string(folder) + "\\Glimm Wyldra 3D Screensaver.scr");
    EXPECT_TRUE(std::filesystem::exists(installed));
    // Both paths resolve to the same file, which holds for a link to the test program but not for
    // a copy.
    EXPECT_EQ(std::filesystem::canonical(installed),
              std::filesystem::canonical(ChildProcessTest::TestProgram()));
}

} // namespace
