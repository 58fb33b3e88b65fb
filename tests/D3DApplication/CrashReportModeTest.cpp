// The report mode of "/SHOWEXCEPTION": the dialog, the stamp and the mail of the
// crashed run's log and dump, run while another renderer holds the instance mutex;
// and the MAPI variant of the report.
#include "CrashReportTestSupport.h"
#include "ShellTestSupport.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/SimpleMapi.h"

#include <filesystem>

namespace {

using CrashTest::AppendLine;
using namespace CrashReportTest;
namespace fs = std::filesystem;

ShellTest::TestShell* g_Shell = nullptr;

// The renderer started in report mode. Create must not return.
const TestSupport::ChildProcessBody kReportMode("ShellReportMode", [] {
    ShellTest::TestShell shell;
    g_Shell = &shell;
    ScriptCrashDialogAnswer({Platform::DialogScript::Run([](HWND) {
        // Looked at while the dialog is open, so it shows that Create reached the report before it
        // made a window or opened the log.
        const bool alone = g_Shell->m_hWnd == nullptr && GetProgramLog().GetName().empty();
        AppendLine(alone ? "no window, no log\n" : "a window or a log\n");
    })});
    shell.Create(nullptr);
    // Reached only if Create returns. 7 differs from the expected 1, so the exit code tells the
    // two apart.
    ExitProcess(7);
});

class CrashReportMode : public ShellTest::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        m_systemLog = std::string(system) + "\\Simple.log";
        fs::create_directories(Platform::NativePath(system));
        // Log and dump get known texts, so that the mail can be compared with them and a change to
        // the log would show.
        TestSupport::WriteFile(Platform::NativePath(m_systemLog), "the crashed run's log\n");
        TestSupport::WriteFile(Dump(), "MDMP of the crashed run");
        // The test process owns the mutex while the children run, so to them another renderer is
        // active. The report must come up all the same.
        m_otherInstance = CreateMutexA(nullptr, TRUE, CScreensaverApp::kScreensaverMutex);
    }

    void TearDown() override
    {
        CloseHandle(m_otherInstance);
        // The stamp would otherwise stay in the registry and be found by later tests.
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kReportKey, "LastErrorReportTime", true);
        ShellFixture::TearDown();
    }

    ChildEnd RunReportMode(const std::string& answer) { return RunReportMode(answer, m_exchanger); }
    ChildEnd RunReportMode(const std::string& answer, const MailExchanger& exchanger)
    {
        std::map<std::string, std::string> variables = exchanger.ChildVariables();
        variables["TMPDIR"] = m_temp.Path().string();
        variables[kAnswerVariable] = answer;
        // Children append to the record, and some tests start several of them; each run must begin
        // with an empty one.
        fs::remove(Output());
        return RunChild("ShellReportMode", variables, Output(), " /SHOWEXCEPTION");
    }

    // Reads the day of the last sent report. With no value in the registry the string stays empty,
    // which is what the test of the unsent reports expects.
    static std::string Stamp()
    {
        std::string stamp;
        ReadRegistryString(HKEY_LOCAL_MACHINE, kReportKey, "LastErrorReportTime", stamp, true);
        return stamp;
    }

    fs::path Output() const { return m_folder.Path() / "record.txt"; }
    fs::path Dump() const { return m_temp.Path() / "minidump.dmp"; }
    std::string DumpPath() const { return Platform::WindowsPath(Dump()); }

    TestSupport::TempDir m_folder;
    TestSupport::TempDir m_temp;
    std::string m_systemLog;
    HANDLE m_otherInstance = nullptr;
    MailExchanger m_exchanger;
};

TEST_F(CrashReportMode, EscapeClosingOrDontSendEndWithOneAndMailNothing)
{
    // All four can share one exchanger, because none of them may send anything.
    for (const char* answer : {"dontsend", "escape", "close", "nobody"}) {
        const ChildEnd end = RunReportMode(answer);
        EXPECT_EQ(end.exitCode, 1u) << answer;
        EXPECT_EQ(end.lines, std::vector<std::string>{"no window, no log"}) << answer;
        EXPECT_FALSE(m_exchanger.ReceivedBody().has_value()) << answer;
        EXPECT_EQ(Stamp(), "") << answer;
    }
}

TEST_F(CrashReportMode, SendStampsTodayAndMailsTheSystemFoldersLogAndTheDump)
{
    const ChildEnd end = RunReportMode("send");
    EXPECT_EQ(end.exitCode, 1u);
    EXPECT_EQ(end.lines, std::vector<std::string>{"no window, no log"});
    EXPECT_EQ(Stamp(), Today());
    const std::optional<std::string> mail = m_exchanger.ReceivedBody();
    ASSERT_TRUE(mail.has_value());
    // The order of the files counts: first the log, then the dump.
    EXPECT_EQ(*mail, ExpectedMailBody({m_systemLog, DumpPath()}));
    // The product's name serves twice: as it is for the display name, and with underscores for its
    // spaces in the address.
    EXPECT_NE(mail->find("From: Simple 3D Screensaver <Simple_3D_Screensaver@" +
                         std::string(kSupportMailDomain) + ">\r\n"),
              std::string::npos);
    EXPECT_NE(mail->find("Subject: Crash report data\r\n"), std::string::npos);
    // The log is renamed from Simple.log to Simple.txt, while the dump keeps its name.
    EXPECT_NE(mail->find("filename=\"Simple.txt\""), std::string::npos);
    EXPECT_NE(mail->find("filename=\"minidump.dmp\""), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFile(Platform::NativePath(m_systemLog)), "the crashed run's log\n")
        << "report mode writes no log";
}

TEST_F(CrashReportMode, TheLogComesFromTheLogFolderAndNotAtAllWithLoggingOff)
{
    const fs::path logs = m_folder.Path() / "logs";
    fs::create_directories(logs);
    TestSupport::WriteFile(logs / "Simple.log", "the log folder's log\n");
    // The system folder's log from SetUp is still there, so the comparison below also shows that
    // the configured folder goes first.
    SetMakerFlag("LogsRootDir", Platform::WindowsPath(logs));
    EXPECT_EQ(RunReportMode("send").exitCode, 1u);
    std::optional<std::string> mail = m_exchanger.ReceivedBody();
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(*mail, ExpectedMailBody({Platform::WindowsPath(logs / "Simple.log"), DumpPath()}));

    // LogsRootDir stays set and both logs still exist, so only this flag can keep the log out of
    // the mail.
    SetMakerFlag("DisableLogging", "1");
    // A new exchanger, so that the first report's mail cannot be taken for the second's.
    const MailExchanger second;
    EXPECT_EQ(RunReportMode("send", second).exitCode, 1u);
    mail = second.ReceivedBody();
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(*mail, ExpectedMailBody({DumpPath()})) << "only the dump";
}

// ---- The report through Simple MAPI ----

std::string Text(LPCSTR text)
{
    // The fields of a MAPI message may be null, and a std::string must not be made from a null
    // pointer.
    return text == nullptr ? std::string() : std::string(text);
}

// Stands in for the mail program and writes subject, note, flags, number of files and then each
// recipient as class:name, separated by bars. MAPI_LOGON_UI and MAPI_TO are both 1, so the test's
// mail reads "mail|Error report|The screensaver stopped.|1|0|1:" and the support address.
ULONG RecordingSendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags, ULONG)
{
    std::string line = "mail|" + Text(message->lpszSubject) + "|" + Text(message->lpszNoteText) + "|" +
                       std::to_string(flags) + "|" + std::to_string(message->nFileCount);
    for (ULONG i = 0; i < message->nRecipCount; ++i)
        line += "|" + std::to_string(message->lpRecips[i].ulRecipClass) + ":" +
                Text(message->lpRecips[i].lpszName);
    AppendLine((line + "\n").c_str());
    return SUCCESS_SUCCESS;
}

const TestSupport::ChildProcessBody kMapiReport("CrashReportThroughMapi", [] {
    // Without this registration there is no MAPISendMail to call, which is the case of a computer
    // without a mail program.
    if (ChildProcessTest::Setting("GLIMM_NO_MAPI") != "1")
        Platform::RegisterModule("MAPI32.DLL",
                                 {{"MAPISendMail", Platform::ExportedFunction(&RecordingSendMail)}});
    SetReportSentCallback([] { AppendLine("sent\n"); });
    ScriptCrashDialogAnswer();
    // The call has to end the process itself with 1, whatever the answer.
    SendCrashReportMapi("The screensaver stopped.");
});

TEST(CrashReportMapi, SendHandsTheNoteToTheMailProgramAndEveryWayEndsWithOne)
{
    // The 0 is the number of files: this kind of report carries only the note, without log or
    // dump.
    const std::string mail = std::string("mail|Error report|The screensaver stopped.|") +
                             std::to_string(MAPI_LOGON_UI) + "|0|" + std::to_string(MAPI_TO) + ":" +
                             kSupportMailAddress;
    const struct {
        const char* answer;
        bool mapi;
        // "sent" stands before the mail because the callback runs before the mail function is
        // called. That is also why it is recorded when there is no MAPI at all.
        std::vector<std::string> lines;
    } cases[] = {
        {"send", true, {"sent", mail}},
        {"dontsend", true, {}},
        {"escape", true, {}},
        {"send", false, {"sent"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so its record holds the lines of one child only.
        TestSupport::TempDir folder;
        std::map<std::string, std::string> variables{{kAnswerVariable, c.answer}};
        if (!c.mapi)
            variables["GLIMM_NO_MAPI"] = "1";
        const ChildEnd end = RunChild("CrashReportThroughMapi", variables, folder.Path() / "record.txt");
        EXPECT_EQ(end.exitCode, 1u) << c.answer << (c.mapi ? "" : " without MAPI");
        EXPECT_EQ(end.lines, c.lines) << c.answer << (c.mapi ? "" : " without MAPI");
    }
}

} // namespace
