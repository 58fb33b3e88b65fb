// The loopback servers of the network tests, started once per test process before its
// first request (the layer reads the routes once), and a recorder of status callbacks.
// Test host names end in ".invalid", so without the routes they never resolve.
#pragma once

#include "Platform/Network/WinINet.h"

#include "support/LoopbackServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace NetworkTest {

inline const std::string kTestHost = "hits.glimm.invalid";
// Served with a certificate for another name.
inline const std::string kStrangerHost = "stranger.glimm.invalid";
// Served with a certificate of an authority the tests do not trust.
inline const std::string kUntrustedHost = "untrusted.glimm.invalid";
// Takes requests and never answers.
inline const std::string kSilentHost = "silent.glimm.invalid";

struct Servers {
    TestSupport::TestCertificateAuthority authority;
    TestSupport::LoopbackServer tls{{&authority, {kTestHost}, true}};
    TestSupport::LoopbackServer plain;
    TestSupport::LoopbackServer stranger{{&authority, {"elsewhere.glimm.invalid"}, true}};
    TestSupport::LoopbackServer silent{{nullptr, {}, false}};
    TestSupport::TestCertificateAuthority unknownAuthority;
    TestSupport::LoopbackServer untrusted{{&unknownAuthority, {kUntrustedHost}, true}};

    Servers()
    {
        using TestSupport::LoopbackRoute;
        TestSupport::RouteHostsToLoopback(
            {LoopbackRoute(kTestHost, INTERNET_DEFAULT_HTTPS_PORT, tls),
             LoopbackRoute(kTestHost, INTERNET_DEFAULT_HTTP_PORT, plain),
             LoopbackRoute(kStrangerHost, INTERNET_DEFAULT_HTTPS_PORT, stranger),
             LoopbackRoute(kSilentHost, INTERNET_DEFAULT_HTTP_PORT, silent),
             LoopbackRoute(kUntrustedHost, INTERNET_DEFAULT_HTTPS_PORT, untrusted)},
            authority);
    }
};

inline Servers& GetServers()
{
    static Servers servers;
    return servers;
}

struct StatusEvent {
    HINTERNET handle;
    DWORD_PTR context;
    DWORD status;
    INTERNET_ASYNC_RESULT result;
    std::thread::id thread;
};

// Every status callback of the process, kept by context value.
class StatusRecorder {
public:
    static StatusRecorder& Get()
    {
        static StatusRecorder recorder;
        return recorder;
    }

    static void Callback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
    {
        StatusEvent event{handle, context, status, {}, std::this_thread::get_id()};
        if (status == INTERNET_STATUS_REQUEST_COMPLETE && length == sizeof(INTERNET_ASYNC_RESULT))
            event.result = *static_cast<INTERNET_ASYNC_RESULT*>(information);
        StatusRecorder& recorder = Get();
        {
            std::lock_guard lock(recorder.m_mutex);
            recorder.m_events.push_back(event);
        }
        recorder.m_changed.notify_all();
    }

    std::vector<StatusEvent> EventsOf(DWORD_PTR context)
    {
        std::lock_guard lock(m_mutex);
        std::vector<StatusEvent> found;
        for (const StatusEvent& event : m_events) {
            if (event.context == context)
                found.push_back(event);
        }
        return found;
    }

    // Waits until `count` callbacks of the context have come.
    std::vector<StatusEvent> WaitFor(DWORD_PTR context, size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] {
            size_t seen = 0;
            for (const StatusEvent& event : m_events)
                seen += event.context == context ? 1 : 0;
            return seen >= count;
        });
        lock.unlock();
        return EventsOf(context);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<StatusEvent> m_events;
};

} // namespace NetworkTest
