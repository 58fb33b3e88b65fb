/*
 * Moves bytes over one accepted socket, through OpenSSL once a handshake has been started and
 * directly otherwise. A failed handshake marks the channel broken, after which reads and writes do
 * nothing.
 */
#include "support/LoopbackChannel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <unistd.h>

namespace TestSupport {

namespace {

constexpr size_t kReadChunk = 16384;

} // namespace

LoopbackChannel::LoopbackChannel(int socket, SSL_CTX* tls) : m_socket(socket)
{
    if (tls != nullptr)
        StartTls(tls);
}

LoopbackChannel::~LoopbackChannel()
{
    // Frees only the TLS state: SSL_set_fd leaves the descriptor open, and the socket's owner
    // closes it.
    if (m_ssl != nullptr)
        SSL_free(m_ssl);
    // OpenSSL keeps errors per thread, so leftovers could confuse later calls on this one.
    ERR_clear_error();
}

bool LoopbackChannel::StartTls(SSL_CTX* tls)
{
    m_ssl = SSL_new(tls);
    SSL_set_fd(m_ssl, m_socket);
    if (SSL_accept(m_ssl) != 1)
        m_broken = true;
    return !m_broken;
}

bool LoopbackChannel::Read(std::string& into)
{
    if (m_broken)
        return false;
    char chunk[kReadChunk];
    const long got =
        m_ssl != nullptr ? SSL_read(m_ssl, chunk, sizeof(chunk)) : ::read(m_socket, chunk, sizeof(chunk));
    // Covers both an orderly close and an error.
    if (got <= 0)
        return false;
    into.append(chunk, static_cast<size_t>(got));
    return true;
}

void LoopbackChannel::Write(std::string_view text)
{
    if (m_broken)
        return;
    if (m_ssl != nullptr)
        SSL_write(m_ssl, text.data(), static_cast<int>(text.size()));
    else
        (void)!::write(m_socket, text.data(), text.size());
}

} // namespace TestSupport
