/*
 * Drives the transfers of one worker from a single thread. Other threads leave transfers or flags
 * under the mutex and wake the loop. The loop takes them over, drops cancelled ones, starts those
 * whose connection is free, lets curl work, delivers results and sleeps until there is more to do.
 * The running list belongs to that thread alone and needs no lock. The loop ends when it is
 * retired or has a deadline and nothing is left, or when the deadline passes.
 */
#include "Platform/Network/RequestWorker.h"

#include "Platform/Network/Transfer.h"

#include <algorithm>

namespace Platform::Network {

namespace {

// How long the worker sleeps in curl's poll when nothing wakes it sooner.
constexpr std::chrono::milliseconds kIdlePoll{1000};

// Rounds down and keeps to 0 through 1000: 2.5 s left gives 1000, 40.7 ms gives 40, and a deadline
// in the past gives 0.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kIdlePoll.count()));
}

} // namespace

struct RequestWorker::Multi {
    struct Cleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, Cleanup> handle{curl_multi_init()};
};

RequestWorker::RequestWorker() : m_multi(std::make_unique<Multi>())
{
    // Started in the body, when the members the loop uses have been built.
    m_thread = std::thread([this] { Run(); });
}

RequestWorker::~RequestWorker()
{
    if (m_thread.joinable())
        m_thread.detach();
}

void RequestWorker::Submit(std::unique_ptr<Transfer> transfer)
{
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(transfer));
    }
    Wake();
}

void RequestWorker::Wake()
{
    // curl allows this call from another thread while the worker uses the handle. A wake that
    // comes before the poll makes the next poll return at once, so it is not lost.
    curl_multi_wakeup(m_multi->handle.get());
}

void RequestWorker::Retire()
{
    {
        std::lock_guard lock(m_mutex);
        m_retiring = true;
    }
    Wake();
}

void RequestWorker::Finish(std::chrono::steady_clock::time_point deadline)
{
    {
        std::lock_guard lock(m_mutex);
        m_deadline = deadline;
    }
    Wake();
}

bool RequestWorker::HasEnded()
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

void RequestWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void RequestWorker::Detach()
{
    if (m_thread.joinable())
        m_thread.detach();
}

void RequestWorker::Run()
{
    std::vector<std::unique_ptr<Transfer>> waiting;
    for (;;) {
        const bool ending = TakeIncoming(waiting);
        std::optional<std::chrono::steady_clock::time_point> deadline;
        {
            std::lock_guard lock(m_mutex);
            deadline = m_deadline;
        }
        // Comes before StartReady, so that a request closed while it waited is not started.
        DropClosed(waiting);
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            DropAll(waiting);
            break;
        }
        StartReady(waiting);
        if (ending && waiting.empty() && m_running.empty())
            break;
        int running = 0;
        curl_multi_perform(m_multi->handle.get(), &running);
        // A completion may free a connection for a waiting transfer: start it first.
        if (CompleteFinished() == 0 || waiting.empty())
            Poll();
    }
    std::lock_guard lock(m_mutex);
    m_ended = true;
}

bool RequestWorker::TakeIncoming(std::vector<std::unique_ptr<Transfer>>& waiting)
{
    std::lock_guard lock(m_mutex);
    for (std::unique_ptr<Transfer>& transfer : m_incoming)
        waiting.push_back(std::move(transfer));
    m_incoming.clear();
    // Read under the same lock as the queue, so a transfer submitted before Retire is already in
    // `waiting` when the loop learns that it should end.
    return m_retiring || m_deadline.has_value();
}

void RequestWorker::StartReady(std::vector<std::unique_ptr<Transfer>>& waiting)
{
    // One transfer per connection handle at a time, in the order they were sent.
    for (auto it = waiting.begin(); it != waiting.end();) {
        // With A1, A2 and B1 waiting on connections A and B, A1 and B1 start now and A2 stays
        // until A1 has left m_running.
        const InternetConnection* connection = (*it)->Request().Connection().get();
        const auto busy = [connection](const std::unique_ptr<Transfer>& other) {
            return other->Request().Connection().get() == connection;
        };
        if (std::any_of(m_running.begin(), m_running.end(), busy)) {
            ++it;
            continue;
        }
        curl_multi_add_handle(m_multi->handle.get(), (*it)->Easy());
        m_running.push_back(std::move(*it));
        it = waiting.erase(it);
    }
}

void RequestWorker::DropClosed(std::vector<std::unique_ptr<Transfer>>& waiting)
{
    std::erase_if(waiting, [](const std::unique_ptr<Transfer>& transfer) { return transfer->IsCancelled(); });
    std::erase_if(m_running, [this](const std::unique_ptr<Transfer>& transfer) {
        if (!transfer->IsCancelled())
            return false;
        // Comes off the multi handle while the transfer still exists; erase_if destroys it
        // afterwards.
        curl_multi_remove_handle(m_multi->handle.get(), transfer->Easy());
        return true;
    });
}

void RequestWorker::DropAll(std::vector<std::unique_ptr<Transfer>>& waiting)
{
    waiting.clear();
    for (const std::unique_ptr<Transfer>& transfer : m_running)
        curl_multi_remove_handle(m_multi->handle.get(), transfer->Easy());
    m_running.clear();
    // A dropped transfer may hold the last reference to its session, whose end takes
    // the lock: the transfers go after it is released.
    std::vector<std::unique_ptr<Transfer>> late;
    {
        std::lock_guard lock(m_mutex);
        late.swap(m_incoming);
    }
}

size_t RequestWorker::CompleteFinished()
{
    size_t completed = 0;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi->handle.get(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied now, since the message is no longer valid once the easy handle is removed below.
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        const auto found =
            std::find_if(m_running.begin(), m_running.end(),
                         [easy](const std::unique_ptr<Transfer>& t) { return t->Easy() == easy; });
        if (found == m_running.end())
            continue;
        std::unique_ptr<Transfer> transfer = std::move(*found);
        m_running.erase(found);
        long verifyResult = 0;
        curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        curl_multi_remove_handle(m_multi->handle.get(), easy);
        // Counts cancelled transfers too, since they also free their connection for a waiting one.
        ++completed;
        // The request may have been closed since DropClosed ran.
        if (transfer->IsCancelled())
            continue;
        const DWORD error = WinInetErrorOf(code, verifyResult);
        // The transfer has left m_running and no lock is held, so a completion may submit another
        // request to this worker.
        transfer->Deliver({error == ERROR_SUCCESS, error});
    }
    return completed;
}

void RequestWorker::Poll()
{
    // The shortest limit wins: with 200 ms suggested by curl and 150 ms left to the deadline, the
    // poll lasts at most 150 ms.
    int timeout = static_cast<int>(kIdlePoll.count());
    if (!m_running.empty()) {
        long suggested = -1;
        curl_multi_timeout(m_multi->handle.get(), &suggested);
        // curl gives -1 when it has no timer set; the idle limit then stands.
        if (suggested >= 0)
            timeout = std::min(timeout, static_cast<int>(suggested));
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_deadline)
            timeout = std::min(timeout, MillisecondsUntil(*m_deadline));
    }
    curl_multi_poll(m_multi->handle.get(), nullptr, 0, timeout, nullptr);
}

} // namespace Platform::Network
