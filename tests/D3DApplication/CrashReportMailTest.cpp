// The crash report mail's text: Base64, the attachments' lines, the MIME layout and
// the read function that hands the lines to libcurl.
#include "D3DApplication/CrashReportMail.h"
#include "D3DApplication/Base64.h"

#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/Paths.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares the mail's text line by line with lists put together from these constants and
// PartLines. NextLine hands out each line once and HasMoreLines tells when to stop, so reading a
// mail uses it up; a test that needs the lines twice builds a second mail with the same contents.
// ReadCallback draws on the same lines but cuts them to the caller's buffer. Line ends are part of
// the lines throughout, so a missing CRLF shows as a difference.
constexpr const char* kTo = "To: <support@example.com>\r\n";
constexpr const char* kFrom = "From: Jo Doe <jo@example.com>\r\n";
constexpr const char* kSubject = "Subject: Crash report data\r\n";
// A delimiter line is two hyphens and the boundary, and the boundary includes both pairs of equals
// signs. The closing line has two more hyphens at its end.
const std::string kDelimiter = std::string("--==") + CrashReportMail::kBoundary + "==\r\n";

std::string Encoded(const std::string& bytes)
{
    // The length is passed along, so zero bytes in the data are encoded and do not end it.
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

class CrashReportMailTest : public testing::Test {
protected:
    CrashReportMailTest()
    {
        m_mail.SetTo("support@example.com");
        m_mail.SetFrom("jo@example.com", "Jo Doe");
        m_mail.SetSubject("Crash report data");
    }

    // A file of these bytes in the test's folder, by its Windows path.
    std::string File(const std::string& name, const std::string& bytes)
    {
        TestSupport::WriteFile(m_folder.Path() / name, bytes);
        return Platform::WindowsPath(m_folder.Path() / name);
    }

    std::vector<std::string> AllLines()
    {
        // Takes the first line without asking, since the fixture has set the headers and a line is
        // there.
        std::vector<std::string> lines{m_mail.NextLine()};
        while (m_mail.HasMoreLines())
            lines.push_back(m_mail.NextLine());
        return lines;
    }

    TestSupport::TempDir m_folder;
    CrashReportMail m_mail;
};

// The lines of one attachment. The bare CRLF separates the part's headers from its content, the
// given Base64 lines bring their own CRLF, and the closing double CRLF is a single line that
// follows even an empty file.
std::vector<std::string> PartLines(const std::string& name, const std::vector<std::string>& base64)
{
    std::vector<std::string> lines{"Content-Type: application/x-msdownload; name=\"" + name + "\"\r\n",
                                   "Content-Transfer-Encoding: base64\r\n",
                                   "Content-Disposition: attachment; filename=\"" + name + "\"\r\n", "\r\n"};
    lines.insert(lines.end(), base64.begin(), base64.end());
    lines.push_back("\r\n\r\n");
    return lines;
}

} // namespace

TEST(Base64EncodeTest, EncodesWithTheStandardAlphabetAndPadding)
{
    // One, two and three bytes cover the endings with two, one and no padding signs. FB FF splits
    // into the six-bit values 62, 63 and 60, which are "+", "/" and "8", and so reaches the
    // alphabet's last two signs as well as bytes above 7F. The three zero bytes show that a zero
    // does not end the input.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
        {std::string(3, '\0'), "AAAA"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Encoded(bytes), text) << "of " << bytes.size() << " bytes";
}

TEST_F(CrashReportMailTest, WithoutAttachmentsTheMessageIsTheThreeHeaderLines)
{
    EXPECT_EQ(AllLines(), (std::vector<std::string>{kTo, kFrom, kSubject}));
}

TEST_F(CrashReportMailTest, OneAttachmentIsASinglePartCutIntoLinesOf72)
{
    // 54 bytes are 18 groups of three and give exactly 72 characters, one full line with no empty
    // line after it. The 55th byte starts a second line, "AA==". An empty file has no Base64 line
    // at all.
    const struct {
        size_t bytes;
        std::vector<std::string> base64;
    } cases[] = {
        {0, {}},
        {54, {std::string(72, 'A') + "\r\n"}},
        {55, {std::string(72, 'A') + "\r\n", "AA==\r\n"}},
    };
    for (const auto& [size, base64] : cases) {
        // A fresh mail for each size: attachments add up in a mail, and a second one would turn
        // the message into a multipart.
        CrashReportMail mail;
        mail.SetTo("support@example.com");
        mail.SetFrom("jo@example.com", "Jo Doe");
        mail.SetSubject("Crash report data");
        ASSERT_EQ(mail.AddAttachment(File("zeros.bin", std::string(size, '\0')), "zeros.bin"), 1);
        std::vector<std::string> expected{kTo, kFrom, kSubject};
        const std::vector<std::string> part = PartLines("zeros.bin", base64);
        expected.insert(expected.end(), part.begin(), part.end());
        std::vector<std::string> lines{mail.NextLine()};
        while (mail.HasMoreLines())
            lines.push_back(mail.NextLine());
        EXPECT_EQ(lines, expected) << size << " bytes";
    }
}

TEST_F(CrashReportMailTest, TwoAttachmentsMakeAMultipartBodyNamedByTheCallerOrThePath)
{
    ASSERT_EQ(m_mail.AddAttachment(File("program.log", "foo"), "Log.txt"), 1);
    // The empty name makes the mail use the path's last part, crash.dmp, while the first
    // attachment is called Log.txt although its file is program.log.
    ASSERT_EQ(m_mail.AddAttachment(File("crash.dmp", "foobar"), ""), 1);

    // The boundary contains equals signs, which a MIME parameter may hold only in quotes.
    std::vector<std::string> expected{kTo, kFrom, kSubject,
                                      std::string("Content-Type: multipart/mixed; boundary=\"==") +
                                          CrashReportMail::kBoundary + "==\"\r\n",
                                      "\r\n"};
    for (const auto& part : {PartLines("Log.txt", {"Zm9v\r\n"}), PartLines("crash.dmp", {"Zm9vYmFy\r\n"})}) {
        // Each part follows a delimiter line; the closing delimiter comes once, after the last
        // part.
        expected.push_back(kDelimiter);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.push_back(std::string("--==") + CrashReportMail::kBoundary + "==--\r\n");
    EXPECT_EQ(AllLines(), expected);
    EXPECT_FALSE(m_mail.HasMoreLines());
    EXPECT_EQ(std::string(CrashReportMail::kBoundary).find_first_not_of("0123456789abcdef"),
              std::string::npos);
    EXPECT_EQ(std::string(CrashReportMail::kBoundary).size(), 32u);
}

TEST_F(CrashReportMailTest, AFileThatCannotBeReadWholeAddsNothing)
{
    // A folder opens as a file here, but reading it fails: the short read stops it.
    const std::unique_ptr<FILE, int (*)(FILE*)> folder(
        crt::fopen(Platform::WindowsPath(m_folder.Path()).c_str(), "rb"), &std::fclose);
    // If the folder did not open, its case would only repeat that of the missing file and never
    // reach the short read.
    ASSERT_NE(folder, nullptr) << "the folder case needs a folder that opens";

    for (const std::string& path :
         {Platform::WindowsPath(m_folder.Path() / "missing.dmp"), Platform::WindowsPath(m_folder.Path())}) {
        EXPECT_EQ(m_mail.AddAttachment(path, "x.dmp"), 0) << path;
    }
    // The failed attachments leave neither a part nor a multipart header behind.
    EXPECT_EQ(AllLines(), (std::vector<std::string>{kTo, kFrom, kSubject}));
}

TEST_F(CrashReportMailTest, TheReadFunctionCutsALineLongerThanTheBufferAndContinuesIt)
{
    const std::string path = File("big.bin", std::string(100, '\x7F'));
    ASSERT_EQ(m_mail.AddAttachment(path, "big.bin"), 1);
    std::vector<std::string> lines;
    {
        CrashReportMail same;
        same.SetTo("support@example.com");
        same.SetFrom("jo@example.com", "Jo Doe");
        same.SetSubject("Crash report data");
        same.AddAttachment(path, "big.bin");
        lines.push_back(same.NextLine());
        while (same.HasMoreLines())
            lines.push_back(same.NextLine());
    }
    // Makes sure that the case is there: 100 bytes give 136 characters, cut into 72 and 64, so the
    // first Base64 line has 74 bytes with its CRLF.
    ASSERT_NE(
        std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.size() == 74; }),
        lines.end());

    char buffer[16];
    // A call with no room returns 0 and must not use up any text; otherwise the pieces collected
    // below would lack their beginning.
    EXPECT_EQ(ReadCallback(buffer, 0, sizeof(buffer), &m_mail), 0u);
    EXPECT_EQ(ReadCallback(buffer, 1, 0, &m_mail), 0u);
    // Each line goes out in pieces of at most 10 bytes; a piece never spans two lines.
    constexpr size_t kBufferSize = 10;
    std::vector<std::string> expectedPieces;
    for (const std::string& line : lines) {
        // A line of 74 bytes makes seven pieces of 10 and one of 4. The next line starts a new
        // piece instead of filling up the short one.
        for (size_t at = 0; at < line.size(); at += kBufferSize)
            expectedPieces.push_back(line.substr(at, kBufferSize));
    }
    std::vector<std::string> pieces;
    // A result of 0 is the end of the data for libcurl, so it ends this loop as well.
    while (const size_t got = ReadCallback(buffer, 1, kBufferSize, &m_mail)) {
        ASSERT_LE(got, kBufferSize);
        pieces.emplace_back(buffer, got);
    }
    EXPECT_EQ(pieces, expectedPieces);
    EXPECT_EQ(ReadCallback(buffer, 1, kBufferSize, &m_mail), 0u) << "everything was handed out";
}
