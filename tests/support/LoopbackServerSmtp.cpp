// The SMTP side of the loopback server: enough of a mail server for a client to
// send one mail, with STARTTLS when the server has a certificate.
#include "support/LoopbackChannel.h"
#include "support/LoopbackServer.h"

#include <algorithm>
#include <cctype>

namespace TestSupport {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kDataEndLine = ".";
constexpr std::string_view kGreeting = "220 loopback ESMTP\r\n";
constexpr std::string_view kHelloWithTls = "250-loopback\r\n250 STARTTLS\r\n";
constexpr std::string_view kHello = "250 loopback\r\n";
constexpr std::string_view kReadyForTls = "220 Ready to start TLS\r\n";
constexpr std::string_view kNoTls = "454 TLS not available\r\n";
constexpr std::string_view kAccepted = "250 OK\r\n";
constexpr std::string_view kSendData = "354 End data with <CR><LF>.<CR><LF>\r\n";
constexpr std::string_view kClosing = "221 Bye\r\n";
constexpr std::string_view kUnknown = "502 Command not implemented\r\n";

// The next line without its CR LF; false when the client has gone first.
bool ReadLine(LoopbackChannel& channel, std::string& received, std::string& line)
{
    size_t end = received.find(kLineEnd);
    while (end == std::string::npos) {
        if (!channel.Read(received))
            return false;
        end = received.find(kLineEnd);
    }
    line = received.substr(0, end);
    received.erase(0, end + kLineEnd.size());
    return true;
}

// The message up to the line holding only ".", with the dot that protects a line
// starting with "." taken off again.
bool ReadMessage(LoopbackChannel& channel, std::string& received, std::string& message)
{
    std::string line;
    while (ReadLine(channel, received, line)) {
        if (line == kDataEndLine)
            return true;
        message += std::string_view(line).substr(line.starts_with("..") ? 1 : 0);
        message += kLineEnd;
    }
    return false;
}

std::string Verb(const std::string& line)
{
    std::string verb = line.substr(0, line.find(' '));
    std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char c) { return std::toupper(c); });
    return verb;
}

} // namespace

void LoopbackServer::ServeSmtp(int socket, int connection)
{
    LoopbackChannel channel(socket, nullptr);
    channel.Write(kGreeting);
    std::string received;
    std::string line;
    while (ReadLine(channel, received, line)) {
        RecordedRequest command;
        command.line = line;
        command.connection = connection;
        command.secure = channel.IsSecure();
        const std::string verb = Verb(line);
        if (verb == "DATA") {
            channel.Write(kSendData);
            if (!ReadMessage(channel, received, command.body))
                return;
        }
        Record(std::move(command));
        const bool tlsOffered = m_tls != nullptr && !channel.IsSecure();
        if (verb == "EHLO") {
            channel.Write(tlsOffered ? kHelloWithTls : kHello);
        } else if (verb == "HELO") {
            channel.Write(kHello);
        } else if (verb == "STARTTLS" && tlsOffered) {
            channel.Write(kReadyForTls);
            // Whatever the client sent ahead in the clear is not part of the session.
            received.clear();
            if (!channel.StartTls(m_tls.get()))
                return;
        } else if (verb == "STARTTLS") {
            channel.Write(kNoTls);
        } else if (verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP" || verb == "DATA") {
            channel.Write(kAccepted);
        } else if (verb == "QUIT") {
            channel.Write(kClosing);
            return;
        } else {
            channel.Write(kUnknown);
        }
    }
}

} // namespace TestSupport
