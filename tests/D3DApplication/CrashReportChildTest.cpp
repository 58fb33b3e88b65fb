// Crashes of a child set up as the shell's start-up sets up the crash handling: the
// dump, the one report a day, the report process's start (and the report in the
// crashed process when it cannot start), and the watchdog that ends a blocked one.
#include "CrashReportTestSupport.h"

#include "D3DApplication/CrashReportFilter.h"
#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Engine/D3DApplication/ScreensaverApp.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Crash/CrashWatchdog.h"
#include "Platform/Crash/MiniDump.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <iostream>

namespace {

using CrashTest::AppendLine;
using CrashTest::EndedBy;
using namespace CrashReportTest;
namespace fs = std::filesystem;

// Crashes copies of the test program on purpose and judges them from outside, by their exit code,
// the dump file and the lines they append to a record file. Each ChildProcessBody gives a name to
// the code a child runs; a test passes that name to RunChild, together with environment variables
// that the child reads through Setting. The report process is a further start of the same program
// and can outlive the crashed one, so its line is waited for. The stamp in the registry is shared
// by the test and its children and decides whether a report is started.
constexpr auto kReportStartWait = std::chrono::seconds(30);
// How long a report process that should not start is given to show up anyway.
constexpr auto kNoReportWait = std::chrono::milliseconds(1500);
// Has to stay below Platform::Crash::kWatchdogSeconds, or the last test could not tell the
// shortened watchdog from the normal one.
constexpr unsigned kTestWatchdogSeconds = 1;

// Writes the word, a space, the time and then the rest, as in "fault 1500". Nanoseconds reads the
// number after the first space. Times from two processes are subtracted, so the clock has to be
// common to both.
void AppendTimedLine(const std::string& what, const std::string& rest = "")
{
    AppendLine((what + " " + std::to_string(MonotonicNanoseconds()) + rest + "\n").c_str());
}

// What Create's crash-handling step sets up, in the product's name.
void SetUpLikeTheShell()
{
    CrashTest::NoCoreFile();
    SetProductNameForReports(kProductName);
    SetReportSentCallback([] { CScreensaverApp::WriteLastErrorReportTime(); });
    // Without the variable the child runs with no log file. With it, the log is already open when
    // the crash comes, as it would be in a running screensaver.
    if (const std::string log = ChildProcessTest::Setting("GLIMM_TEST_LOG"); !log.empty()) {
        GetProgramLog().Open(log.c_str());
        LogPrintf("the crashed run's log\n");
    }
    // Keeps the system's own fault box away, which would hold the child until somebody answered
    // it.
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&CrashReportFilter);
    SetPostCrashCallback(&CScreensaverApp::OnCrashReport);
}

[[noreturn]] void Crash()
{
    // Recorded before the fault, because afterwards only the crash handling still runs.
    AppendTimedLine("fault");
    *static_cast<volatile char*>(CrashTest::NoAccessPage()) = 1;
    // Reached only if the write above does not fault. The child then ends by SIGABRT, which none
    // of the tests expects.
    std::abort();
}

// The crashed run, or (started again with "/SHOWEXCEPTION") its report process, which
// only says when and how it was started.
const TestSupport::ChildProcessBody kShellCrash("CrashLikeTheShell", [] {
    // This comes before everything else: the report process runs this same body, and without the
    // check it would crash as well instead of reporting its start.
    const std::string commandLine = GetCommandLineA();
    if (commandLine.find("/SHOWEXCEPTION") != std::string::npos) {
        AppendTimedLine("report", " " + commandLine);
        std::_Exit(0);
    }
    // The running child keeps its code when its file's name is removed; only a new start of the
    // program fails.
    if (ChildProcessTest::Setting("GLIMM_REMOVE_PROGRAM") == "1")
        fs::remove(ChildProcessTest::TestProgram());
    // Needed when the report process cannot start, as the dialog then opens in this process.
    ScriptCrashDialogAnswer();
    SetUpLikeTheShell();
    Crash();
});

// The filter alone, with a callback that returns: what the filter answers.
const TestSupport::ChildProcessBody kFilterOnly("CrashReportFilterAlone", [] {
    CrashTest::NoCoreFile();
    // With the export gone the filter finds no function to write a dump with, although the rest of
    // the crash handling is in place.
    if (ChildProcessTest::Setting("GLIMM_NO_DBGHELP") == "1")
        Platform::UnregisterModuleExport("dbghelp.dll", "MiniDumpWriteDump");
    SetPostCrashCallback([] { AppendLine("callback\n"); });
    // Wraps the filter to record its answer and passes it on unchanged. The callback's line
    // therefore stands before the filter's in the record.
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* pointers) {
        const LONG answer = CrashReportFilter(pointers);
        AppendLine(("filter " + std::to_string(answer) + "\n").c_str());
        return answer;
    });
    Crash();
});

// Never returns by itself: it writes until the FIFO is full and the thread is stuck inside
// LogPrintf. A Linux pipe holds 65536 bytes by default, so eight lines of 8193 bytes, written
// whole, are already too many with 65544.
DWORD WriteUntilBlocked(LPVOID)
{
    const std::string chunk(8192, 'x');
    for (;;)
        LogPrintf("%s\n", chunk.c_str());
}

// Another thread holds the log's lock, stuck in a write nobody takes: the callback's
// closing of the log waits for good.
const TestSupport::ChildProcessBody kBlockedCallback("CrashWhileTheLogIsBlocked", [] {
    Platform::Crash::SetWatchdogSecondsForTests(kTestWatchdogSeconds);
    SetUpLikeTheShell();
    CreateThread(nullptr, 0, &WriteUntilBlocked, nullptr, 0, nullptr);
    // Gives the writer time to fill the FIFO and get stuck. If the crash came earlier, the
    // callback could still close the log and the watchdog would have nothing to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Crash();
});

// Keeps the record and logs in one folder and the child's temporary files in another. The stamp is
// deleted after each test because the registry value outlasts it and would keep the next test's
// crash from starting a report.
class CrashReportChild : public testing::Test {
protected:
    void TearDown() override
    {
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kReportKey, "LastErrorReportTime", true);
    }

    std::map<std::string, std::string> TempFolderVariables() const
    {
        // Sends the child's dump into the test's own folder, where Dump() looks for it.
        return {{"TMPDIR", m_temp.Path().string()}};
    }
    fs::path Output() const { return m_folder.Path() / "record.txt"; }
    fs::path Dump() const { return m_temp.Path() / kMiniDumpFileName; }

    TestSupport::TempDir m_folder;
    TestSupport::TempDir m_temp;
};

long long Nanoseconds(const std::string& line)
{
    // stoll stops at the first character that is no digit, so "report 1500 " followed by a command
    // line gives 1500. A line without a number throws.
    return std::stoll(line.substr(line.find(' ') + 1));
}

TEST_F(CrashReportChild, ACrashWritesTheDumpAndStartsTheReportProcessThenEndsWithOne)
{
    const ChildEnd end = RunChild("CrashLikeTheShell", TempFolderVariables(), Output());
    // The callback ends the process itself; a fault passed on to the system would show as a signal
    // instead.
    EXPECT_EQ(end.exitCode, 1u);
    EXPECT_TRUE(fs::exists(Dump()));
    EXPECT_GT(fs::file_size(Dump()), 0u);

    // RunChild returns when the crashed process has ended, and the report process may write its
    // line only later.
    const std::optional<std::string> report = WaitForLine(Output(), "report ", kReportStartWait);
    ASSERT_TRUE(report.has_value()) << "the report process did not start";
    const std::string command =
        "\"" + Platform::WindowsPath(ChildProcessTest::TestProgram()) + "\" /SHOWEXCEPTION";
    EXPECT_TRUE(report->ends_with(" " + command)) << *report;
    // No wait is needed: the crashed child wrote this line before it ended.
    const std::optional<std::string> fault = WaitForLine(Output(), "fault ", std::chrono::milliseconds(0));
    ASSERT_TRUE(fault.has_value());
    const double seconds = static_cast<double>(Nanoseconds(*report) - Nanoseconds(*fault)) / 1e9;
    std::cout << "From the fault to the report process's start: " << seconds << " s\n";
    // The time is only recorded; no expectation limits it.
    RecordProperty("FaultToReportStartMilliseconds", static_cast<int>(seconds * 1000));
}

TEST_F(CrashReportChild, ASecondCrashOnTheDayOfASentReportEndsWithOneAndStartsNothing)
{
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, kReportKey, "LastErrorReportTime", Today(), true),
              S_OK);
    const ChildEnd end = RunChild("CrashLikeTheShell", TempFolderVariables(), Output());
    EXPECT_EQ(end.exitCode, 1u);
    EXPECT_TRUE(fs::exists(Dump())) << "the dump comes before the callback";
    EXPECT_FALSE(WaitForLine(Output(), "report ", kNoReportWait).has_value());

    // Another day's stamp does not count.
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, kReportKey, "LastErrorReportTime", "010100", true),
              S_OK);
    // Children append to the record, so the old one goes first and only the second child's lines
    // are searched.
    fs::remove(Output());
    EXPECT_EQ(RunChild("CrashLikeTheShell", TempFolderVariables(), Output()).exitCode, 1u);
    EXPECT_TRUE(WaitForLine(Output(), "report ", kReportStartWait).has_value());
}

TEST_F(CrashReportChild, WhenTheReportProcessCannotStartTheCrashedProcessReportsWithItsRunningLog)
{
    // The child runs from a link it removes: the program can no longer be started again.
    const fs::path program = ChildProcessTest::TestProgram();
    // A hard link cannot cross file systems, so it is made beside the program. The process id
    // keeps the links of parallel runs apart.
    const fs::path link =
        program.parent_path() / (program.filename().string() + ".crash-" + std::to_string(getpid()));
    fs::create_hard_link(program, link);
    const fs::path log = m_folder.Path() / "Running.log";
    MailExchanger exchanger;
    std::map<std::string, std::string> variables = exchanger.ChildVariables();
    // merge adds only names that are not there yet, so the exchanger's variables win over the
    // folder's.
    variables.merge(TempFolderVariables());
    variables["GLIMM_REMOVE_PROGRAM"] = "1";
    variables["GLIMM_TEST_LOG"] = Platform::WindowsPath(log);
    variables[kAnswerVariable] = "send";

    const ChildEnd end = RunChild("CrashLikeTheShell", variables, Output(), "", link);
    std::error_code ignored;
    // The child has normally removed the link itself. This covers one that ended too early, and
    // the error code keeps a failed removal from throwing.
    fs::remove(link, ignored);
    EXPECT_EQ(end.exitCode, 1u);
    EXPECT_FALSE(WaitForLine(Output(), "report ", std::chrono::milliseconds(0)).has_value());
    const std::optional<std::string> mail = exchanger.ReceivedBody();
    ASSERT_TRUE(mail.has_value()) << "no report was mailed";
    EXPECT_EQ(*mail, ExpectedMailBody({Platform::WindowsPath(log), Platform::WindowsPath(Dump())}));
    // The log is attached under its own name with the ending changed: Running.log becomes
    // Running.txt.
    EXPECT_NE(mail->find("name=\"Running.txt\""), std::string::npos);
    std::string stamp;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kReportKey, "LastErrorReportTime", stamp, true);
    EXPECT_EQ(stamp, Today());
}

TEST_F(CrashReportChild, WithoutDumpTheCallbackStillRunsAndTheFilterAnswersZero)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> variables;
        bool dump;
    } cases[] = {
        {"a dump", {{"TMPDIR", m_temp.Path().string()}}, true},
        {"no MiniDumpWriteDump", {{"TMPDIR", m_temp.Path().string()}, {"GLIMM_NO_DBGHELP", "1"}}, false},
        {"a temporary folder that is not there", {{"TMPDIR", (m_temp.Path() / "gone").string()}}, false},
    };
    for (const auto& c : cases) {
        fs::remove(Output());
        // The first case leaves a dump behind, which would make the later cases look as if they
        // had written one.
        fs::remove(Dump());
        const ChildEnd end = RunChild("CrashReportFilterAlone", c.variables, Output());
        // Both answers, 1 for a written dump and 0 for none, end the child by the fault's own
        // signal, because this callback returns.
        EXPECT_EQ(end.exitCode, EndedBy(SIGSEGV)) << c.what;
        // Stops here on an empty record, as front() and begin() + 1 below need at least one line.
        ASSERT_FALSE(end.lines.empty()) << c.what;
        EXPECT_TRUE(end.lines.front().starts_with("fault ")) << c.what;
        EXPECT_EQ(std::vector<std::string>(end.lines.begin() + 1, end.lines.end()),
                  (std::vector<std::string>{"callback", c.dump ? "filter 1" : "filter 0"}))
            << c.what;
        EXPECT_EQ(fs::exists(Dump()), c.dump) << c.what;
    }
}

TEST_F(CrashReportChild, ACallbackBlockedBeforeItsReportIsEndedByTheWatchdog)
{
    const fs::path log = m_folder.Path() / "blocked.log";
    // Nobody reads from this FIFO, so it fills up and the log's writer blocks.
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    std::map<std::string, std::string> variables = TempFolderVariables();
    variables["GLIMM_TEST_LOG"] = Platform::WindowsPath(log);
    const ChildEnd end = RunChild("CrashWhileTheLogIsBlocked", variables, Output());
    EXPECT_EQ(end.exitCode, EndedBy(SIGALRM));
    // The measured time includes the child's 300 ms sleep and the one second of its watchdog.
    EXPECT_LT(end.seconds, Platform::Crash::kWatchdogSeconds) << "the test's shorter watchdog ended it";
    EXPECT_FALSE(WaitForLine(Output(), "report ", std::chrono::milliseconds(0)).has_value());
}

} // namespace
