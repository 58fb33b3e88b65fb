// The crash report as an Internet mail: To, From and Subject lines, then the files
// as Base64 attachments (a multipart body from two files on), sent over SMTP to the
// support domain's mail exchanger on port 25. The session must switch to TLS
// (STARTTLS) with a valid certificate for that host, or nothing is sent: a log and
// a memory dump of the user's machine never cross the network in the clear.
//
// The message is a list of lines, each ending in CR LF, that libcurl pulls through
// ReadCallback while it uploads the mail body.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CrashReportMail {
public:
    // Line length of the attachments' Base64 text, without its CR LF.
    static constexpr size_t kBase64LineLength = 72;
    // The multipart boundary, the same in every mail.
    static constexpr const char* kBoundary = "8f3a6c1e9b2d4f7085e1c3a9d6b0f247";

    // Appends the To line; the address is also the envelope's sender and recipient.
    void SetTo(const std::string& address);
    void SetFrom(const std::string& address, const std::string& displayName);
    void SetSubject(const std::string& text);
    // The file read whole and kept as Base64 lines under `name` (when empty: the
    // path's part after its last backslash). 0 when the file cannot be opened or
    // read whole, and nothing is added; 1 otherwise.
    int AddAttachment(const std::string& path, const std::string& name);

    // Mails the message; what the transfer answered is not looked at.
    void Send();

    // The next line (the body is built at the first request) and moves on.
    std::string NextLine();
    bool HasMoreLines() const;

    // Copies up to `capacity` bytes of the lines not handed out yet into `buffer`:
    // the rest of the current line, or as much of it as fits, so a line longer than
    // the buffer continues at the next call. 0 when every line was handed out.
    size_t HandOut(char* buffer, size_t capacity);

private:
    struct Attachment {
        std::string name;
        std::vector<std::string> lines;
    };

    void Build();
    void AppendAttachmentPart(Attachment& attachment, bool multipart);

    std::string m_recipient;
    std::vector<std::string> m_lines;
    std::vector<Attachment> m_attachments;
    size_t m_nextLine = 0;
    // How much of the next line an earlier HandOut already gave.
    size_t m_lineOffset = 0;
    bool m_built = false;
};

// libcurl's read function for the mail body; `mail` is the CrashReportMail. One line,
// or the part of one that fits size x count bytes, a call.
size_t ReadCallback(char* buffer, size_t size, size_t count, void* mail);
