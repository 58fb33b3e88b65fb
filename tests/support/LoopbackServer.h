// A server on 127.0.0.1 (an ephemeral port) for tests of the network clients. Every
// connection has a thread.
//
// HTTP: plain or TLS with a certificate of a TestCertificateAuthority for the host
// names the test chooses. It records each request's line, headers and body and
// answers "204 No Content" (or, when told to, never answers).
//
// SMTP: greets plainly and offers STARTTLS in its EHLO answer when it has an
// authority, switching to TLS with that certificate on STARTTLS. Each command is
// recorded as a request whose line is the command line (EHLO, STARTTLS, MAIL, RCPT,
// DATA, QUIT, ...); DATA's body is the message as the client meant it (without the
// final "." line and with dot-stuffing undone). Every command is answered as
// accepted; the mail goes nowhere.
#pragma once

#include "support/TestCertificateAuthority.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace TestSupport {

struct RecordedRequest {
    std::string line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Which accepted connection carried it, counted from 0.
    int connection = 0;
    // Whether it arrived over TLS.
    bool secure = false;

    // The value of the first header of that name (any case); nullopt when absent.
    std::optional<std::string> Header(std::string_view name) const;
};

enum class LoopbackProtocol { Http, Smtp };

struct LoopbackServerOptions {
    // TLS with a certificate of this authority for `certificateHosts` when set (SMTP:
    // from STARTTLS on, which is offered only then).
    const TestCertificateAuthority* authority = nullptr;
    std::vector<std::string> certificateHosts;
    // false: requests are recorded and left without an answer.
    bool answer = true;
    LoopbackProtocol protocol = LoopbackProtocol::Http;
};

class LoopbackServer {
public:
    explicit LoopbackServer(LoopbackServerOptions options = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::vector<RecordedRequest> Requests() const;
    // The requests whose line contains `text`.
    std::vector<RecordedRequest> RequestsContaining(std::string_view text) const;
    int Connections() const;
    // Waits until `count` requests whose line contains `text` have arrived.
    bool WaitForRequests(std::string_view text, size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    struct TlsContextFree {
        void operator()(SSL_CTX* context) const;
    };

    void AcceptLoop();
    void Serve(int socket, int connection);
    // LoopbackServerSmtp.cpp
    void ServeSmtp(int socket, int connection);
    void Record(RecordedRequest request);

    LoopbackServerOptions m_options;
    std::unique_ptr<SSL_CTX, TlsContextFree> m_tls;
    int m_listener = -1;
    int m_wakePipe[2] = {-1, -1};
    uint16_t m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    bool m_stopping = false;
    std::vector<RecordedRequest> m_requests;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_connectionThreads;
    std::thread m_acceptThread;
};

// "HOST:PORT:127.0.0.1:SERVER-PORT", an entry of GLIMM_CONNECT_TO.
std::string LoopbackRoute(const std::string& host, uint16_t port, const LoopbackServer& server);

// Sends the network layer's connections by the routes and trusts the authority. The
// layer reads both once, at the process's first request: call this before it.
void RouteHostsToLoopback(const std::vector<std::string>& routes, const TestCertificateAuthority& authority);

} // namespace TestSupport
