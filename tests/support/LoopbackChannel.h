// One accepted connection of a LoopbackServer: the socket, plain or with TLS over
// it from the start or from a point the protocol chooses (SMTP's STARTTLS).
#pragma once

#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace TestSupport {

class LoopbackChannel {
public:
    // TLS from the start when `tls` is given.
    LoopbackChannel(int socket, SSL_CTX* tls);
    ~LoopbackChannel();
    LoopbackChannel(const LoopbackChannel&) = delete;
    LoopbackChannel& operator=(const LoopbackChannel&) = delete;

    bool IsOpen() const { return !m_broken; }
    bool IsSecure() const { return m_ssl != nullptr && !m_broken; }

    // The TLS handshake as the server; false (and the channel is broken) when the
    // client gives up, as one that does not trust the certificate does.
    bool StartTls(SSL_CTX* tls);

    // Appends what arrives; false when the peer has gone.
    bool Read(std::string& into);
    void Write(std::string_view text);

private:
    int m_socket;
    SSL* m_ssl = nullptr;
    bool m_broken = false;
};

} // namespace TestSupport
