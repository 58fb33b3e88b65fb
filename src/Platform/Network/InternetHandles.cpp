/*
 * Passes the work of the handle table to the process-wide runtime and ties a worker to each
 * session: the first call for it starts it, and the session's end retires it, which lets its
 * queued transfers finish.
 */
#include "Platform/Network/InternetHandles.h"

#include "Platform/Network/NetworkRuntime.h"
#include "Platform/Network/RequestWorker.h"

namespace Platform::Network {

HINTERNET InsertInternetHandle(std::shared_ptr<InternetObject> object)
{
    return NetworkRuntime::Instance().Insert(std::move(object));
}

std::shared_ptr<InternetObject> LookupInternetHandle(HINTERNET handle)
{
    return NetworkRuntime::Instance().Lookup(handle);
}

std::shared_ptr<InternetObject> RemoveInternetHandle(HINTERNET handle)
{
    return NetworkRuntime::Instance().Remove(handle);
}

InternetSession::~InternetSession()
{
    if (m_worker != nullptr)
        m_worker->Retire();
}

std::shared_ptr<RequestWorker> InternetSession::Worker()
{
    // Held through the start, so that two threads asking at once share one worker.
    std::lock_guard lock(m_workerMutex);
    if (m_worker == nullptr)
        m_worker = NetworkRuntime::Instance().StartWorker();
    return m_worker;
}

void InternetSession::WakeWorker()
{
    std::lock_guard lock(m_workerMutex);
    if (m_worker != nullptr)
        m_worker->Wake();
}

} // namespace Platform::Network
