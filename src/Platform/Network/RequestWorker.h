// The thread of an asynchronous (or blocking) session: runs its transfers on one curl
// multi handle, whose connection cache lets requests to the same host reuse a
// connection. The requests of one connection handle run one after another.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Platform::Network {

class Transfer;

class RequestWorker {
public:
    RequestWorker();
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Queues a transfer; its completion is delivered on the worker's thread.
    void Submit(std::unique_ptr<Transfer> transfer);
    // A request handle was closed: its transfer goes without a completion.
    void Wake();
    // The session is gone: the thread ends once its transfers are done.
    void Retire();
    // The process ends: transfers still running at the deadline are dropped.
    void Finish(std::chrono::steady_clock::time_point deadline);

    bool HasEnded();
    bool IsWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    void Join();
    void Detach();

private:
    struct Multi;

    void Run();
    bool TakeIncoming(std::vector<std::unique_ptr<Transfer>>& waiting);
    void StartReady(std::vector<std::unique_ptr<Transfer>>& waiting);
    void DropClosed(std::vector<std::unique_ptr<Transfer>>& waiting);
    void DropAll(std::vector<std::unique_ptr<Transfer>>& waiting);
    size_t CompleteFinished();
    void Poll();

    std::unique_ptr<Multi> m_multi;
    std::vector<std::unique_ptr<Transfer>> m_running; // the worker thread's own
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    bool m_retiring = false;
    bool m_ended = false;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::thread m_thread;
};

} // namespace Platform::Network
