// The objects behind HINTERNET values and the table that hands the values out.
// Internet handles are not kernel handles: CloseHandle does not know them.
#pragma once

#include "Platform/Network/WinINet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Network {

class RequestWorker;

class InternetObject {
public:
    explicit InternetObject(INTERNET_STATUS_CALLBACK callback, DWORD_PTR context)
        : m_callback(callback), m_context(context)
    {
    }
    virtual ~InternetObject() = default;

    INTERNET_STATUS_CALLBACK Callback() const { return m_callback.load(); }
    INTERNET_STATUS_CALLBACK ExchangeCallback(INTERNET_STATUS_CALLBACK callback)
    {
        return m_callback.exchange(callback);
    }
    DWORD_PTR Context() const { return m_context; }

private:
    std::atomic<INTERNET_STATUS_CALLBACK> m_callback;
    const DWORD_PTR m_context;
};

// How a session reaches the network.
struct ProxySetting {
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    std::string proxy;
    std::string bypass;
};

class InternetSession : public InternetObject {
public:
    InternetSession(std::string agent, ProxySetting proxy, bool async)
        : InternetObject(nullptr, 0), m_agent(std::move(agent)), m_proxy(std::move(proxy)), m_async(async)
    {
    }
    ~InternetSession() override;

    const std::string& Agent() const { return m_agent; }
    const ProxySetting& Proxy() const { return m_proxy; }
    bool IsAsync() const { return m_async; }

    // The worker that runs this session's transfers, started on first use.
    std::shared_ptr<RequestWorker> Worker();
    // Lets a running worker notice a closed request.
    void WakeWorker();

private:
    const std::string m_agent;
    const ProxySetting m_proxy;
    const bool m_async;
    std::mutex m_workerMutex;
    std::shared_ptr<RequestWorker> m_worker;
};

class InternetConnection : public InternetObject {
public:
    InternetConnection(std::shared_ptr<InternetSession> session, std::string host, INTERNET_PORT port,
                       DWORD_PTR context)
        : InternetObject(session->Callback(), context), m_session(std::move(session)),
          m_host(std::move(host)), m_port(port)
    {
    }

    const std::shared_ptr<InternetSession>& Session() const { return m_session; }
    const std::string& Host() const { return m_host; }
    INTERNET_PORT Port() const { return m_port; }

private:
    const std::shared_ptr<InternetSession> m_session;
    const std::string m_host;
    const INTERNET_PORT m_port;
};

struct RequestLine {
    std::string verb;
    std::string object;
    std::string referrer;
    std::vector<std::string> acceptTypes;
    DWORD flags = 0;
};

class HttpRequest : public InternetObject {
public:
    HttpRequest(std::shared_ptr<InternetConnection> connection, RequestLine line, DWORD_PTR context)
        : InternetObject(connection->Callback(), context), m_connection(std::move(connection)),
          m_line(std::move(line))
    {
    }

    const std::shared_ptr<InternetConnection>& Connection() const { return m_connection; }
    const RequestLine& Line() const { return m_line; }
    bool IsSecure() const { return (m_line.flags & INTERNET_FLAG_SECURE) != 0; }

    // A request is sent once; false when it was sent before.
    bool MarkSent() { return !m_sent.exchange(true); }
    // Closing the handle cancels a transfer that has not completed.
    void MarkClosed() { m_closed = true; }
    bool IsClosed() const { return m_closed.load(); }

private:
    const std::shared_ptr<InternetConnection> m_connection;
    const RequestLine m_line;
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_closed{false};
};

HINTERNET InsertInternetHandle(std::shared_ptr<InternetObject> object);
std::shared_ptr<InternetObject> LookupInternetHandle(HINTERNET handle);
std::shared_ptr<InternetObject> RemoveInternetHandle(HINTERNET handle);

} // namespace Platform::Network
