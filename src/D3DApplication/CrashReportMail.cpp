#include "CrashReportMail.h"

#include "Base64.h"

#include "Platform/Files/CrtFiles.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kReadPiece = size_t{1} << 20;
// The empty line after a part, its delimiter, the next part's headers.
constexpr size_t kLinesAfterPart = 6;

struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The whole file; false when it cannot be opened or reads short. The size the seek
// reports is not taken on trust: a folder opens here and claims an enormous size, so
// the bytes are read a piece at a time and held only as they arrive.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::unique_ptr<FILE, FileClose> file(crt::fopen(path.c_str(), "rb"));
    if (file == nullptr || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    const size_t wanted = static_cast<size_t>(size);
    while (bytes.size() < wanted) {
        const size_t before = bytes.size();
        const size_t piece = std::min(kReadPiece, wanted - before);
        bytes.resize(before + piece);
        if (std::fread(bytes.data() + before, 1, piece, file.get()) != piece)
            return false;
        // The first piece arrived, so the size is a real file's: room for all of it.
        if (before == 0)
            bytes.reserve(wanted);
    }
    return true;
}

std::string FileNameOf(const std::string& path)
{
    const size_t separator = path.find_last_of('\\');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string DelimiterLine()
{
    return std::string("--==") + CrashReportMail::kBoundary + "==" + kLineEnd;
}

} // namespace

void CrashReportMail::SetTo(const std::string& address)
{
    m_lines.push_back("To: <" + address + ">" + kLineEnd);
    m_recipient = address;
}

void CrashReportMail::SetFrom(const std::string& address, const std::string& displayName)
{
    m_lines.push_back("From: " + displayName + " <" + address + ">" + kLineEnd);
}

void CrashReportMail::SetSubject(const std::string& text)
{
    m_lines.push_back("Subject: " + text + kLineEnd);
}

int CrashReportMail::AddAttachment(const std::string& path, const std::string& name)
{
    std::string text;
    try {
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(path, bytes))
            return 0;
        text = Base64Encode(bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        // Too large to hold: left out like a file that cannot be read.
        return 0;
    }
    Attachment attachment{name.empty() ? FileNameOf(path) : name, {}};
    attachment.lines.reserve((text.size() + kBase64LineLength - 1) / kBase64LineLength);
    for (size_t at = 0; at < text.size(); at += kBase64LineLength) {
        std::string& line = attachment.lines.emplace_back();
        line.reserve(kBase64LineLength + std::strlen(kLineEnd));
        line.append(text, at, kBase64LineLength).append(kLineEnd);
    }
    m_attachments.push_back(std::move(attachment));
    return 1;
}

void CrashReportMail::Build()
{
    m_built = true;
    const bool multipart = m_attachments.size() >= 2;
    if (multipart) {
        m_lines.push_back(std::string("Content-Type: multipart/mixed; boundary=\"==") + kBoundary + "==\"" +
                          kLineEnd);
        m_lines.push_back(kLineEnd);
    }
    for (Attachment& attachment : m_attachments)
        AppendAttachmentPart(attachment, multipart);
    if (multipart)
        m_lines.push_back(std::string("--==") + kBoundary + "==--" + kLineEnd);
}

void CrashReportMail::AppendAttachmentPart(Attachment& attachment, bool multipart)
{
    if (multipart)
        m_lines.push_back(DelimiterLine());
    m_lines.push_back("Content-Type: application/x-msdownload; name=\"" + attachment.name + "\"" + kLineEnd);
    m_lines.push_back(std::string("Content-Transfer-Encoding: base64") + kLineEnd);
    m_lines.push_back("Content-Disposition: attachment; filename=\"" + attachment.name + "\"" + kLineEnd);
    m_lines.push_back(kLineEnd);
    // The lines move over: the body is built once, and a dump is held only once more.
    m_lines.reserve(m_lines.size() + attachment.lines.size() + kLinesAfterPart);
    m_lines.insert(m_lines.end(), std::make_move_iterator(attachment.lines.begin()),
                   std::make_move_iterator(attachment.lines.end()));
    attachment.lines.clear();
    attachment.lines.shrink_to_fit();
    m_lines.push_back(std::string(kLineEnd) + kLineEnd);
}

std::string CrashReportMail::NextLine()
{
    if (!m_built)
        Build();
    if (!HasMoreLines())
        return {};
    m_lineOffset = 0;
    return m_lines[m_nextLine++];
}

bool CrashReportMail::HasMoreLines() const
{
    return m_nextLine < m_lines.size();
}

size_t CrashReportMail::HandOut(char* buffer, size_t capacity)
{
    if (!m_built)
        Build();
    if (capacity == 0 || !HasMoreLines())
        return 0;
    const std::string& line = m_lines[m_nextLine];
    const size_t copied = std::min(capacity, line.size() - m_lineOffset);
    std::memcpy(buffer, line.data() + m_lineOffset, copied);
    m_lineOffset += copied;
    if (m_lineOffset == line.size()) {
        m_lineOffset = 0;
        ++m_nextLine;
    }
    return copied;
}

size_t ReadCallback(char* buffer, size_t size, size_t count, void* mail)
{
    if (size == 0 || count == 0 || mail == nullptr)
        return 0;
    // size x count cannot be trusted not to wrap; what libcurl offers is far below.
    const size_t capacity =
        count > std::numeric_limits<size_t>::max() / size ? std::numeric_limits<size_t>::max() : size * count;
    return static_cast<CrashReportMail*>(mail)->HandOut(buffer, capacity);
}
