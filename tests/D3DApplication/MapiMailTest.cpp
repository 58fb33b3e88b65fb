// The Simple MAPI mail sender against a recording "MAPI32.DLL", and without one.
#include "D3DApplication/MapiMail.h"

#include "Engine/D3DApplication/SupportAddresses.h"
#include "Platform/ChildProcessHelper.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/ProfileSettings.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "MAPI32.DLL";

struct SentRecipient {
    ULONG recipientClass;
    std::string name;
    bool operator==(const SentRecipient&) const = default;
};

struct SentFile {
    std::string path;
    // Empty when the sender passed a null pointer, which must stay distinct from an empty name.
    std::optional<std::string> name;
    ULONG position;
    bool operator==(const SentFile&) const = default;
};

// What the recording MAPISendMail was handed, copied while the call lasted.
struct SentMail {
    std::string subject;
    std::string note;
    FLAGS flags = 0;
    std::vector<SentRecipient> recipients;
    std::vector<SentFile> files;
};

// MAPISendMail is a plain function without a context argument for the test, so the recording goes
// into a global that SetUp clears.
std::vector<SentMail> g_sent;
// Not zero, so a test can see that Send hands on the answer of the function instead of reporting
// plain success.
constexpr ULONG kRecordedAnswer = 17;

std::string Text(LPCSTR text)
{
    return text == nullptr ? std::string() : std::string(text);
}

// Copies every text and array entry, because the pointers in the message belong to the sender and
// need not outlive the call.
ULONG RecordingSendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags, ULONG)
{
    SentMail sent{Text(message->lpszSubject), Text(message->lpszNoteText), flags, {}, {}};
    for (ULONG i = 0; i < message->nRecipCount; ++i)
        sent.recipients.push_back({message->lpRecips[i].ulRecipClass, Text(message->lpRecips[i].lpszName)});
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& file = message->lpFiles[i];
        sent.files.push_back(
            {Text(file.lpszPathName),
             file.lpszFileName == nullptr ? std::nullopt : std::optional(Text(file.lpszFileName)),
             file.nPosition});
    }
    g_sent.push_back(std::move(sent));
    return kRecordedAnswer;
}

class MapiMailTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sent.clear();
        // Must come before a MapiMail is built, since the mail loads the module and looks up the
        // function when it is constructed.
        Platform::RegisterModule(kModule, {{"MAPISendMail", Platform::ExportedFunction(&RecordingSendMail)}});
    }
    void TearDown() override { Platform::UnregisterModule(kModule); }
};

} // namespace

TEST_F(MapiMailTest, SendsTheNoteWithABlankPerAttachmentToTheSupportAddress)
{
    MapiMail mail;
    EXPECT_EQ(mail.TakeError(), kMapiNoError);
    mail.SetSubject("Error report");
    mail.SetNoteText("abc");
    mail.AddSupportRecipient();
    mail.AddCcRecipient("jo@example.org");
    mail.AddAttachment("C:\\Temp\\crash.dmp", "");
    mail.AddAttachment("C:\\Temp\\program.log", "Log.txt");
    EXPECT_EQ(mail.Send(), kRecordedAnswer);

    ASSERT_EQ(g_sent.size(), 1u);
    const SentMail& sent = g_sent[0];
    EXPECT_EQ(sent.subject, "Error report");
    // Each attachment adds one blank to the note. In Simple MAPI an attachment takes the place of
    // the character at its position, so the blanks at 3 and 4 are given up and the letters of
    // "abc", at 0 to 2, remain.
    EXPECT_EQ(sent.note, "abc  ");
    EXPECT_EQ(sent.flags, MAPI_LOGON_UI);
    EXPECT_EQ(sent.recipients,
              (std::vector<SentRecipient>{{MAPI_TO, kSupportMailAddress}, {MAPI_CC, "jo@example.org"}}));
    EXPECT_EQ(sent.files, (std::vector<SentFile>{{"C:\\Temp\\crash.dmp", std::nullopt, 3},
                                                 {"C:\\Temp\\program.log", "Log.txt", 4}}));
    // The answer 17 came back from Send alone; it is not stored as an error of the mail.
    EXPECT_EQ(mail.TakeError(), kMapiNoError);
}

TEST_F(MapiMailTest, ASecondSendHasNoRecipientsOrAttachmentsLeft)
{
    MapiMail mail;
    mail.SetNoteText("abc");
    mail.AddSupportRecipient();
    mail.AddAttachment("C:\\Temp\\crash.dmp", "");
    mail.Send();
    // The first send empties both lists but keeps the note together with the blank it had gained.
    mail.Send();

    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_TRUE(g_sent[1].recipients.empty());
    EXPECT_TRUE(g_sent[1].files.empty());
    EXPECT_EQ(g_sent[1].note, "abc ") << "no further blank without an attachment";
}

TEST_F(MapiMailTest, TheModuleIsLoadedOnceAndFreedWithTheLastMail)
{
    auto first = std::make_unique<MapiMail>();
    auto second = std::make_unique<MapiMail>();
    // The mails share one loaded module, which has to stay until the last of them is gone.
    first.reset();
    EXPECT_NE(GetModuleHandleA(kModule), nullptr) << "the second mail still sends through it";
    second->AddSupportRecipient();
    EXPECT_EQ(second->Send(), kRecordedAnswer);
    second.reset();
    EXPECT_EQ(GetModuleHandleA(kModule), nullptr);

    MapiMail third;
    EXPECT_NE(GetModuleHandleA(kModule), nullptr) << "loaded again for a new mail";
    EXPECT_EQ(third.TakeError(), kMapiNoError);
}

TEST_F(MapiMailTest, WithoutTheModuleOrItsFunctionSendFailsWithoutACall)
{
    const struct {
        const char* what;
        bool module;
        int error;
    } cases[] = {
        {"no MAPI32.DLL", false, kMapiLoadFailed},
        {"no MAPISendMail", true, kMapiSendMailMissing},
    };
    for (const auto& [what, module, error] : cases) {
        // Takes away the module that SetUp registered. The second case then registers one with no
        // functions, so loading succeeds and only the lookup fails.
        Platform::UnregisterModule(kModule);
        if (module)
            Platform::RegisterModule(kModule, {});
        MapiMail mail;
        EXPECT_EQ(mail.TakeError(), error) << what;
        // Reading the error also clears it, so a second call finds none. Send still fails
        // afterwards, because clearing the error does not bring the function back.
        EXPECT_EQ(mail.TakeError(), kMapiNoError) << what;
        mail.AddSupportRecipient();
        mail.AddAttachment("C:\\Temp\\crash.dmp", "");
        EXPECT_EQ(mail.Send(), MAPI_E_FAILURE) << what;
    }
    EXPECT_TRUE(g_sent.empty());
}

namespace {

// The system folder's "MAPI32.DLL" as a plain file, removed again at the end.
class SystemFolderModuleFile {
public:
    // The file holds plain text and could not be loaded, which is enough because the tested answer
    // depends only on whether it exists.
    SystemFolderModuleFile()
        : m_path(Platform::NativePath(Platform::SystemFolders::SystemDirectory()) / "mapi32.dll")
    {
        TestSupport::WriteFile(m_path, "stand-in");
    }
    ~SystemFolderModuleFile() { std::filesystem::remove(m_path); }

private:
    std::filesystem::path m_path;
};

// Runs in a child process, because the answer is kept for the life of a process and each case
// needs a fresh one. The exit code carries it back, with 0 for available.
void ExitWithMapiAvailability()
{
    ExitProcess(IsMapiAvailable() ? 0 : 1);
}

// Defined at namespace scope so that it is registered under its name before the tests run, in the
// child as well.
const TestSupport::ChildProcessBody kMapiAvailability("ExitWithMapiAvailability", ExitWithMapiAvailability);

} // namespace

TEST(IsMapiAvailableTest, NeedsTheProfileSwitchAndTheModuleFile)
{
    const struct {
        int profileValue;
        bool file;
        DWORD exitCode;
    } cases[] = {{1, true, 0}, {0, true, 1}, {1, false, 1}};
    for (const auto& [profileValue, file, exitCode] : cases) {
        // Profile sections and keys ignore case, so this is the same entry that the upper-case
        // call after the loop sets back to 0.
        Platform::SetProfileInt("Mail", "mapi", profileValue);
        // Lives for one round of the loop, so the file is gone before the next case begins.
        std::optional<SystemFolderModuleFile> moduleFile;
        if (file)
            moduleFile.emplace();
        PROCESS_INFORMATION child = ChildProcessTest::StartChild("ExitWithMapiAvailability");
        EXPECT_EQ(ChildProcessTest::FinishChild(child), exitCode) << profileValue << ", file " << file;
    }
    Platform::SetProfileInt("MAIL", "MAPI", 0);
}

TEST(IsMapiAvailableTest, IsAnsweredOnceAProcess)
{
    // Whatever this first answer is, the lines below turn the conditions round: a yes loses its
    // profile switch, a no gains both the switch and the file. An answer worked out afresh would
    // then change.
    const bool first = IsMapiAvailable();
    Platform::SetProfileInt("MAIL", "MAPI", first ? 0 : 1);
    std::optional<SystemFolderModuleFile> moduleFile;
    if (!first)
        moduleFile.emplace();
    EXPECT_EQ(IsMapiAvailable(), first);
    Platform::SetProfileInt("MAIL", "MAPI", 0);
}
