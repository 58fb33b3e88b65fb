// Shared pieces of the crash report tests that run children: the dialog's answer a
// child gives, the children's record lines, and the loopback mail exchanger.
#pragma once

#include "D3DApplication/CrashDialogProc.h"
#include "D3DApplication/CrashReportMail.h"
#include "D3DApplication/SendCrashReport.h"
#include "Engine/D3DApplication/SupportAddresses.h"
#include "Platform/ChildProcessHelper.h"
#include "Platform/Crash/CrashTestSupport.h"
#include "Platform/Win32/Locale.h"
#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/Keyboard.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificateAuthority.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace CrashReportTest {

// The variable that tells a child how the user answers dialog 199.
inline constexpr const char* kAnswerVariable = "GLIMM_CRASH_ANSWER";
inline constexpr uint16_t kSmtpPort = 25;
inline constexpr const char* kProductName = "Simple 3D Screensaver";
inline constexpr const char* kReportKey = "Software\\Tarnwick\\Simple 3D Screensaver";

// Scripts the next dialog 199 by the answer the parent named: "send", "dontsend",
// "escape", "close"; anything else leaves nobody in front of it.
inline void ScriptCrashDialogAnswer(std::vector<Platform::DialogScript::Action> first = {})
{
    namespace Script = Platform::DialogScript;
    const std::string answer = ChildProcessTest::Setting(kAnswerVariable);
    const std::map<std::string, Script::Action> answers = {
        {"send", Script::Click(kSendReportButton)},
        {"dontsend", Script::Click(kDontSendButton)},
        {"escape", Script::Key(VK_ESCAPE)},
        {"close", Script::Close()},
    };
    if (const auto found = answers.find(answer); found != answers.end())
        first.push_back(found->second);
    Script::SetScript(kCrashDialogId, std::move(first));
}

// Monotonic nanoseconds: the clock is the machine's, so children compare.
inline long long MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::istringstream text(TestSupport::ReadFile(file));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The first line that starts with `prefix`, waiting up to `wait` for it to appear.
inline std::optional<std::string> WaitForLine(const std::filesystem::path& file, const std::string& prefix,
                                              std::chrono::milliseconds wait)
{
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (std::filesystem::exists(file)) {
            for (const std::string& line : ReadLines(file))
                if (line.starts_with(prefix))
                    return line;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline std::string Today()
{
    char text[16] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "ddMMyy", text, sizeof text);
    return text;
}

// The mail the report sends for these files from the product, as the server must
// receive it.
inline std::string ExpectedMailBody(const std::vector<std::string>& paths)
{
    CrashReportMail mail;
    mail.SetTo(kSupportMailAddress);
    mail.SetFrom(std::string("Simple_3D_Screensaver@") + kSupportMailDomain, kProductName);
    mail.SetSubject(kCrashReportSubject);
    for (const std::string& path : paths)
        mail.AddAttachment(path, CrashReportAttachmentName(path));
    std::string body;
    while (mail.HasMoreLines())
        body += mail.NextLine();
    return body;
}

// A mail exchanger for the support domain on 127.0.0.1, with STARTTLS.
class MailExchanger {
public:
    MailExchanger() : m_server(Options(m_authority)) {}

    // What a child needs to send there.
    std::map<std::string, std::string> ChildVariables() const
    {
        return {
            {"GLIMM_CONNECT_TO", TestSupport::LoopbackRoute(kSupportMailExchangerHost, kSmtpPort, m_server)},
            {"GLIMM_CA_FILE", m_authority.CaFile().string()}};
    }

    // The body of the mail received; nothing when no mail came.
    std::optional<std::string> ReceivedBody() const
    {
        for (const TestSupport::RecordedRequest& command : m_server.Requests())
            if (command.line.starts_with("DATA"))
                return command.body;
        return std::nullopt;
    }

private:
    static TestSupport::LoopbackServerOptions Options(const TestSupport::TestCertificateAuthority& authority)
    {
        TestSupport::LoopbackServerOptions options;
        options.authority = &authority;
        options.certificateHosts = {kSupportMailExchangerHost};
        options.protocol = TestSupport::LoopbackProtocol::Smtp;
        return options;
    }

    TestSupport::TestCertificateAuthority m_authority;
    TestSupport::LoopbackServer m_server;
};

struct ChildEnd {
    DWORD exitCode = 0;
    std::vector<std::string> lines;
    double seconds = 0;
};

// Runs the child body from `program` (the test program unless given) and waits for it.
inline ChildEnd RunChild(const std::string& body, std::map<std::string, std::string> variables,
                         const std::filesystem::path& output, const std::string& arguments = "",
                         const std::filesystem::path& program = ChildProcessTest::TestProgram())
{
    variables["GLIMM_TEST_OUTPUT"] = output.string();
    // The filters run in the signal handler and allocate, as the program's does.
    variables["TSAN_OPTIONS"] = ChildProcessTest::Setting("TSAN_OPTIONS") + " report_signal_unsafe=0";
    const std::string line = "\"" + Platform::WindowsPath(program) + "\" child:" + body + arguments;
    const auto start = std::chrono::steady_clock::now();
    PROCESS_INFORMATION child = ChildProcessTest::StartChild(body, variables, line, {"TSAN_OPTIONS"});
    ChildEnd end;
    end.exitCode = ChildProcessTest::FinishChild(child);
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (std::filesystem::exists(output))
        end.lines = ReadLines(output);
    return end;
}

} // namespace CrashReportTest
