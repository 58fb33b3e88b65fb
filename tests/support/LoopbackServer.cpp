/*
 * Runs a small server on the loopback interface that records the requests it receives so that
 * tests can inspect them. One thread accepts connections and gives each its own thread, which
 * parses requests, records them and answers with 204 or holds the connection open. The mutex
 * guards the recorded requests, the socket list and the stopping flag, and a condition variable
 * wakes tests waiting for a request. Shutdown depends on order: wake the threads, join them, then
 * close the descriptors.
 */
#include "support/LoopbackServer.h"

#include "support/LoopbackChannel.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kNoContentAnswer = "HTTP/1.1 204 No Content\r\n\r\n";
constexpr int kBacklog = 16;

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal takes b's length from a. The casts matter as
    // well: tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Takes the head without its closing blank line, so the last header ends where the text ends. For
// "GET /a HTTP/1.1\r\nHost: x" the line break is found at 15, 17 characters are dropped, and
// "Host: x" is split at its colon. Lines without a colon are skipped.
RecordedRequest ParseHead(std::string_view head, int connection)
{
    RecordedRequest request;
    request.connection = connection;
    size_t lineEnd = head.find("\r\n");
    request.line = std::string(head.substr(0, lineEnd));
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        const std::string_view header = head.substr(0, lineEnd);
        const size_t colon = header.find(':');
        if (colon != std::string_view::npos)
            request.headers.emplace_back(std::string(Trimmed(header.substr(0, colon))),
                                         std::string(Trimmed(header.substr(colon + 1))));
    }
    return request;
}

SSL_CTX* MakeTlsContext(const ServerIdentity& identity)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificateText =
        BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    X509* certificate = PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr);
    BIO* keyText = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr);
    // The checks stop at the first failure, so a null certificate or key is not passed on. The
    // context takes its own references, which is why the local ones are released below on success
    // and failure alike.
    const bool ready = certificate != nullptr && key != nullptr &&
                       SSL_CTX_use_certificate(context, certificate) == 1 &&
                       SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certificateText);
    BIO_free(keyText);
    if (!ready) {
        SSL_CTX_free(context);
        throw std::runtime_error("cannot set up the loopback server's TLS");
    }
    return context;
}

} // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

void LoopbackServer::TlsContextFree::operator()(SSL_CTX* context) const
{
    SSL_CTX_free(context);
}

LoopbackServer::LoopbackServer(LoopbackServerOptions options) : m_options(std::move(options))
{
    // A client that hangs up while the server answers must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Without an authority m_tls stays empty, and Serve then hands its channel a null context,
    // which means plain text.
    if (m_options.authority != nullptr)
        m_tls.reset(MakeTlsContext(m_options.authority->IssueServerCertificate(m_options.certificateHosts)));
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Reachable from this machine only. The port stays 0 from the initializer, so the system picks
    // a free one and getsockname reports which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, kBacklog) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(m_wakePipe, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start the loopback server");
    m_port = ntohs(address.sin_port);
    // Started last, since the thread uses the listener, the pipe and the options from its first
    // moment.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the same lock as the walk over the sockets, so a connection is either shut
        // down here or refused by AcceptLoop. The shutdown wakes threads blocked in a read.
        m_stopping = true;
        for (int socket : m_sockets)
            shutdown(socket, SHUT_RDWR);
    }
    (void)!::write(m_wakePipe[1], "x", 1);
    // Joined before the connection threads because it is the one that adds to their list;
    // afterwards the list no longer changes.
    m_acceptThread.join();
    for (std::thread& thread : m_connectionThreads)
        thread.join();
    // Closed only when no thread is left, as a closed descriptor number could be reused while a
    // thread still held it.
    for (int socket : m_sockets)
        close(socket);
    close(m_listener);
    close(m_wakePipe[0]);
    close(m_wakePipe[1]);
}

void LoopbackServer::AcceptLoop()
{
    for (;;) {
        pollfd watched[] = {{m_listener, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // Waits without a time limit. The byte written to the pipe is the signal to leave the
        // loop.
        if (poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN) != 0)
            return;
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Answers go out at once, as a server's would, not after the client's next ACK.
        const int noDelay = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        std::lock_guard lock(m_mutex);
        // The destructor has already walked the socket list, so a connection that arrives now
        // would miss its shutdown and must be closed here.
        if (m_stopping) {
            close(socket);
            return;
        }
        // Numbers connections from 0 in the order they were accepted.
        const int connection = static_cast<int>(m_sockets.size());
        m_sockets.push_back(socket);
        m_connectionThreads.emplace_back([this, socket, connection] { Serve(socket, connection); });
    }
}

void LoopbackServer::Serve(int socket, int connection)
{
    if (m_options.protocol == LoopbackProtocol::Smtp) {
        ServeSmtp(socket, connection);
        return;
    }
    // Any handshake happens here, on the connection's own thread, so a slow client does not hold
    // up the accept loop.
    LoopbackChannel channel(socket, m_tls.get());
    if (!channel.IsOpen())
        return;
    std::string received;
    // Received bytes carry over between rounds, because one read can deliver the end of one
    // request together with the start of the next.
    for (;;) {
        size_t headEnd = received.find(kHeaderEnd);
        while (headEnd == std::string::npos) {
            if (!channel.Read(received))
                return;
            headEnd = received.find(kHeaderEnd);
        }
        RecordedRequest request = ParseHead(std::string_view(received).substr(0, headEnd), connection);
        request.secure = channel.IsSecure();
        // A request without this header is taken to have no body.
        const size_t bodyLength = std::stoul(request.Header("Content-Length").value_or("0"));
        received.erase(0, headEnd + kHeaderEnd.size());
        while (received.size() < bodyLength) {
            if (!channel.Read(received))
                return;
        }
        request.body = received.substr(0, bodyLength);
        received.erase(0, bodyLength);
        // Recorded before the answer goes out, so a client that has its 204 can rely on the
        // request being in the list.
        Record(std::move(request));
        if (!m_options.answer) {
            // Holds the request until the client or the server goes.
            while (channel.Read(received))
                received.clear();
            return;
        }
        channel.Write(kNoContentAnswer);
    }
}

void LoopbackServer::Record(RecordedRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    m_arrived.notify_all();
}

std::vector<RecordedRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<RecordedRequest> LoopbackServer::RequestsContaining(std::string_view text) const
{
    std::vector<RecordedRequest> found;
    // Requests returns a copy, so moving entries out of it leaves the server's own record intact.
    for (RecordedRequest& request : Requests()) {
        if (request.line.find(text) != std::string::npos)
            found.push_back(std::move(request));
    }
    return found;
}

int LoopbackServer::Connections() const
{
    std::lock_guard lock(m_mutex);
    // Sockets stay in the list until the destructor runs, so this counts connections that have
    // ended or failed their handshake too.
    return static_cast<int>(m_sockets.size());
}

bool LoopbackServer::WaitForRequests(std::string_view text, size_t count,
                                     std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The condition is checked before waiting and again on each wake-up, so requests that came
    // earlier count. The result is false if the time runs out first.
    return m_arrived.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(
                   std::count_if(m_requests.begin(), m_requests.end(), [text](const RecordedRequest& r) {
                       return r.line.find(text) != std::string::npos;
                   })) >= count;
    });
}

std::string LoopbackRoute(const std::string& host, uint16_t port, const LoopbackServer& server)
{
    return host + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(server.Port());
}

void RouteHostsToLoopback(const std::vector<std::string>& routes, const TestCertificateAuthority& authority)
{
    std::string list;
    for (const std::string& route : routes)
        list += (list.empty() ? "" : ",") + route;
    // Replaces any earlier value for the whole process, so a call must list all the routes it
    // needs.
    setenv("GLIMM_CONNECT_TO", list.c_str(), 1);
    setenv("GLIMM_CA_FILE", authority.CaFile().c_str(), 1);
}

} // namespace TestSupport
