/*
 * Owns what internet handles and workers share across the process, built on first use and torn
 * down at exit. One mutex guards both the handle table and the worker list, and is let go before a
 * worker is joined. The list keeps a worker alive after its session has gone; workers that have
 * ended are collected when the next one starts.
 */
#include "Platform/Network/NetworkRuntime.h"

#include "Platform/Network/RequestWorker.h"

#include <curl/curl.h>

namespace Platform::Network {

namespace {

// Internet handles count up from here, apart from small numbers, and are not reused.
constexpr uintptr_t kFirstHandle = 0xCC0000;
constexpr uintptr_t kHandleStep = 4;

} // namespace

NetworkRuntime& NetworkRuntime::Instance()
{
    static NetworkRuntime runtime;
    return runtime;
}

NetworkRuntime::NetworkRuntime() : m_nextHandle(kFirstHandle)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

NetworkRuntime::~NetworkRuntime()
{
    std::vector<std::shared_ptr<RequestWorker>> workers;
    {
        std::lock_guard lock(m_mutex);
        // The joins below use this copy without the lock, because a completion running on a worker
        // may still look up a handle.
        workers = m_workers;
    }
    // One deadline for all: three busy workers get 2 seconds together, not 6. They are all told
    // before the first join, so they wind down side by side.
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    for (const std::shared_ptr<RequestWorker>& worker : workers)
        worker->Finish(deadline);
    bool joinedAll = true;
    for (const std::shared_ptr<RequestWorker>& worker : workers) {
        // A completion callback that ends the process runs on its worker's thread.
        if (worker->IsWorkerThread()) {
            // A thread cannot join itself. It may go on using libcurl, so the global cleanup is
            // skipped too.
            worker->Detach();
            joinedAll = false;
        } else {
            worker->Join();
        }
    }
    std::lock_guard lock(m_mutex);
    m_handles.clear();
    if (joinedAll)
        curl_global_cleanup();
}

HINTERNET NetworkRuntime::Insert(std::shared_ptr<InternetObject> object)
{
    std::lock_guard lock(m_mutex);
    // Gives 0xCC0000, then 0xCC0004, 0xCC0008 and so on.
    const uintptr_t value = m_nextHandle;
    m_nextHandle += kHandleStep;
    m_handles.emplace(value, std::move(object));
    return reinterpret_cast<HINTERNET>(value);
}

std::shared_ptr<InternetObject> NetworkRuntime::Lookup(HINTERNET handle)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == m_handles.end() ? nullptr : found->second;
}

std::shared_ptr<InternetObject> NetworkRuntime::Remove(HINTERNET handle)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == m_handles.end())
        return nullptr;
    // Moved out and returned, so that an object losing its last reference is destroyed at the
    // caller, after the lock is released.
    std::shared_ptr<InternetObject> object = std::move(found->second);
    m_handles.erase(found);
    return object;
}

std::shared_ptr<RequestWorker> NetworkRuntime::StartWorker()
{
    // Comes before the lock, because it takes the same non-recursive mutex.
    JoinEndedWorkers();
    auto worker = std::make_shared<RequestWorker>();
    std::lock_guard lock(m_mutex);
    m_workers.push_back(worker);
    return worker;
}

void NetworkRuntime::JoinEndedWorkers()
{
    std::vector<std::shared_ptr<RequestWorker>> ended;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_workers, [&ended](const std::shared_ptr<RequestWorker>& worker) {
            if (!worker->HasEnded())
                return false;
            ended.push_back(worker);
            return true;
        });
    }
    for (const std::shared_ptr<RequestWorker>& worker : ended)
        worker->Join();
}

} // namespace Platform::Network
