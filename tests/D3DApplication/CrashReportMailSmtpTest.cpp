// The crash report mail through a loopback SMTP server. The network layer's test
// overrides are read once a process, so each mail is sent by a child process that
// the test points at its own server.
#include "D3DApplication/CrashReportMail.h"

#include "Engine/D3DApplication/SupportAddresses.h"
#include "Platform/ChildProcessHelper.h"
#include "support/LoopbackServer.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Has a child process mail a report to a local server and compares the commands and the body that
// the server recorded. Child and test build the message with the same ComposeTestMail, so the test
// can work out the expected body without sending anything; the attachment's path reaches the child
// through kAttachmentVariable. The fixture's authority issues the server's certificate, and its CA
// file goes to the child so that the two can agree on TLS.
constexpr uint16_t kSmtpPort = 25;
constexpr const char* kAttachmentVariable = "GLIMM_MAIL_TEST_ATTACHMENT";

// Attaches one file twice under different names, which is enough for a multipart message. Child
// and test have to pass the same path, or the bodies differ.
void ComposeTestMail(CrashReportMail& mail, const std::string& attachment)
{
    mail.SetTo(kSupportMailAddress);
    mail.SetFrom(std::string("jo@") + kSupportMailDomain, "Jo Doe");
    mail.SetSubject("Crash report data");
    mail.AddAttachment(attachment, "Log.txt");
    mail.AddAttachment(attachment, "crash.dmp");
}

void SendTestMail()
{
    CrashReportMail mail;
    ComposeTestMail(mail, ChildProcessTest::Setting(kAttachmentVariable));
    // The outcome does not reach the exit code: the child ends with 0 even when no mail goes out.
    // The tests judge by the server's record instead.
    mail.Send();
}

const TestSupport::ChildProcessBody kSendTestMail("SendCrashReportMail", SendTestMail);

std::string ExpectedBody(const std::string& attachment)
{
    CrashReportMail mail;
    ComposeTestMail(mail, attachment);
    std::string body = mail.NextLine();
    while (mail.HasMoreLines())
        body += mail.NextLine();
    return body;
}

class CrashReportMailSmtpTest : public testing::Test {
protected:
    CrashReportMailSmtpTest()
    {
        // 200 bytes take more than one Base64 line: three lines of 54 bytes each, then 38 bytes as
        // 52 characters.
        TestSupport::WriteFile(m_folder.Path() / "report.log", std::string(200, 'L'));
        m_attachment = Platform::WindowsPath(m_folder.Path() / "report.log");
    }

    // Sends the test mail from a child process to `server` as the mail exchanger.
    void SendTo(const TestSupport::LoopbackServer& server)
    {
        PROCESS_INFORMATION child = ChildProcessTest::StartChild(
            "SendCrashReportMail",
            {{"GLIMM_CONNECT_TO", TestSupport::LoopbackRoute(kSupportMailExchangerHost, kSmtpPort, server)},
             {"GLIMM_CA_FILE", m_authority.CaFile().string()},
             {kAttachmentVariable, m_attachment}});
        // Waits for the child's end, so the server's record can be read afterwards as a whole.
        EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
    }

    // Returns the first command that starts with the verb, or nothing. Of the two EHLO commands in
    // a TLS session it finds the one before STARTTLS.
    static std::optional<TestSupport::RecordedRequest> Command(const TestSupport::LoopbackServer& server,
                                                               const std::string& verb)
    {
        for (const TestSupport::RecordedRequest& command : server.Requests()) {
            if (command.line.starts_with(verb))
                return command;
        }
        return std::nullopt;
    }

    TestSupport::TempDir m_folder;
    std::string m_attachment;
    TestSupport::TestCertificateAuthority m_authority;
};

// A null authority makes a server that does not offer STARTTLS; otherwise the certificate is made
// out to the given hosts.
TestSupport::LoopbackServerOptions SmtpOptions(const TestSupport::TestCertificateAuthority* authority,
                                               std::vector<std::string> certificateHosts)
{
    TestSupport::LoopbackServerOptions options;
    options.authority = authority;
    options.certificateHosts = std::move(certificateHosts);
    options.protocol = TestSupport::LoopbackProtocol::Smtp;
    return options;
}

} // namespace

TEST_F(CrashReportMailSmtpTest, SendsTheBuiltLinesToTheSupportAddressAfterStartTls)
{
    TestSupport::LoopbackServer server(SmtpOptions(&m_authority, {kSupportMailExchangerHost}));
    SendTo(server);

    // Keeps the first word of each command. For "DATA", which has no space, find gives npos and
    // substr takes the whole line.
    std::vector<std::string> verbs;
    for (const TestSupport::RecordedRequest& command : server.Requests())
        verbs.push_back(command.line.substr(0, command.line.find(' ')));
    // SMTP starts afresh once TLS is on, hence the second EHLO. The address commands may come only
    // after it.
    EXPECT_EQ(verbs, (std::vector<std::string>{"EHLO", "STARTTLS", "EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
    const std::string address = std::string("<") + kSupportMailAddress + ">";
    const auto mailFrom = Command(server, "MAIL FROM:");
    const auto rcptTo = Command(server, "RCPT TO:");
    const auto data = Command(server, "DATA");
    ASSERT_TRUE(mailFrom && rcptTo && data);
    // The envelope's sender is the support address too; the address given to SetFrom appears only
    // in the message's header.
    EXPECT_EQ(mailFrom->line, "MAIL FROM:" + address);
    EXPECT_EQ(rcptTo->line, "RCPT TO:" + address);
    EXPECT_EQ(data->body, ExpectedBody(m_attachment));
    for (const auto& command : {*mailFrom, *rcptTo, *data})
        EXPECT_TRUE(command.secure) << command.line << " went out in the clear";
}

TEST_F(CrashReportMailSmtpTest, AServerWithoutTlsOrWithAnotherHostsCertificateReceivesNoMail)
{
    const struct {
        const char* what;
        bool tls;
        std::string certificateHost;
    } cases[] = {
        {"no STARTTLS offered", false, ""},
        {"a certificate for another host", true, "mail.other.example.net"},
    };
    for (const auto& [what, tls, host] : cases) {
        TestSupport::LoopbackServer server(SmtpOptions(
            tls ? &m_authority : nullptr, tls ? std::vector<std::string>{host} : std::vector<std::string>{}));
        SendTo(server);
        // Shows that the child did reach the server, so the missing MAIL and DATA mean that it
        // gave up and not that the connection failed.
        EXPECT_TRUE(Command(server, "EHLO")) << what;
        EXPECT_FALSE(Command(server, "MAIL").has_value()) << what;
        EXPECT_FALSE(Command(server, "DATA").has_value()) << what;
    }
}
