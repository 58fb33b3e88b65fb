// Requests over one kept connection to a loopback TLS server: the WinINet stand-in's
// cost per request (request handle, send, worker, completion), blocking and
// asynchronous as the HTTP client sends them.
#include "Platform/Network/WinINet.h"

#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kHost = "bench.glimm.invalid";
constexpr DWORD kFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;

// The authority must be declared before the server: the server's initializer takes its address,
// and members are built in order and destroyed in reverse, so it outlives the server.
struct BenchServer {
    TestSupport::TestCertificateAuthority authority;
    TestSupport::LoopbackServer server{{&authority, {kHost}, true}};

    BenchServer()
    {
        setenv("GLIMM_TEST_HOOKS", "1", 1);
        TestSupport::RouteHostsToLoopback(
            {TestSupport::LoopbackRoute(kHost, INTERNET_DEFAULT_HTTPS_PORT, server)}, authority);
    }
};

// Built on the first call and kept until the process ends, so both benchmarks, and every rerun
// with more iterations, share one server and its running connection count.
BenchServer& Server()
{
    static BenchServer server;
    return server;
}

struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    long completed = 0;

    // Statuses other than completion are ignored. Closing the handle here means the sending loop
    // must not close a request that went pending.
    static void Callback(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID, DWORD)
    {
        if (status != INTERNET_STATUS_REQUEST_COMPLETE)
            return;
        InternetCloseHandle(request);
        auto* completion = reinterpret_cast<Completion*>(context);
        {
            // The count changes under the mutex so that the waiter cannot miss it between testing
            // its condition and going to sleep.
            std::lock_guard lock(completion->mutex);
            ++completion->completed;
        }
        completion->done.notify_one();
    }
};

// One request is in flight at a time. A send that returns TRUE is finished and its handle is
// closed in the loop; one that reports ERROR_IO_PENDING is waited for, and the callback closes it.
void RunRequests(benchmark::State& state, DWORD openFlags)
{
    // Starts the server and its routes before the session is opened, and keeps that cost out of
    // the timed loop.
    Server();
    HINTERNET internet = InternetOpenA("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, openFlags);
    InternetSetStatusCallback(internet, Completion::Callback);
    HINTERNET connection = InternetConnectA(internet, kHost, INTERNET_DEFAULT_HTTPS_PORT, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    Completion completion;
    long sent = 0;
    const int connectionsBefore = Server().server.Connections();
    for (auto _ : state) {
        HINTERNET request = HttpOpenRequestA(connection, "POST", "/g/collect?v=2", nullptr, "Application",
                                             nullptr, kFlags, reinterpret_cast<DWORD_PTR>(&completion));
        const BOOL done = HttpSendRequestA(request, nullptr, 0, const_cast<char*>(""), 0);
        ++sent;
        if (done) {
            InternetCloseHandle(request);
            continue;
        }
        if (GetLastError() != ERROR_IO_PENDING) {
            state.SkipWithError("the request failed");
            break;
        }
        std::unique_lock lock(completion.mutex);
        // The condition also covers a completion that came before the wait: after the third
        // pending send, a count already at 3 returns at once.
        completion.done.wait(lock, [&] { return completion.completed == sent; });
    }
    state.SetItemsProcessed(state.iterations());
    // 1 when every request of the run went over the one kept connection.
    state.counters["connections"] = Server().server.Connections() - connectionsBefore;
    InternetCloseHandle(connection);
    InternetCloseHandle(internet);
}

void BM_BlockingRequestsOverOneConnection(benchmark::State& state)
{
    RunRequests(state, 0);
}
BENCHMARK(BM_BlockingRequestsOverOneConnection)->UseRealTime();

void BM_AsynchronousRequestsOverOneConnection(benchmark::State& state)
{
    RunRequests(state, INTERNET_FLAG_ASYNC);
}
BENCHMARK(BM_AsynchronousRequestsOverOneConnection)->UseRealTime();

} // namespace
