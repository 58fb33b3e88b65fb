// The process's share of the WinINet stand-in: libcurl's global state, the table of
// internet handles and the workers that run transfers. At process end it gives the
// workers two seconds to finish what they run, then drops the rest.
#pragma once

#include "Platform/Network/InternetHandles.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Network {

class NetworkRuntime {
public:
    // How long the process's end waits for requests still running.
    static constexpr std::chrono::seconds kExitGrace{2};

    static NetworkRuntime& Instance();

    NetworkRuntime();
    ~NetworkRuntime();
    NetworkRuntime(const NetworkRuntime&) = delete;
    NetworkRuntime& operator=(const NetworkRuntime&) = delete;

    HINTERNET Insert(std::shared_ptr<InternetObject> object);
    std::shared_ptr<InternetObject> Lookup(HINTERNET handle);
    std::shared_ptr<InternetObject> Remove(HINTERNET handle);

    std::shared_ptr<RequestWorker> StartWorker();

private:
    void JoinEndedWorkers();

    std::mutex m_mutex;
    std::map<uintptr_t, std::shared_ptr<InternetObject>> m_handles;
    uintptr_t m_nextHandle;
    std::vector<std::shared_ptr<RequestWorker>> m_workers;
};

} // namespace Platform::Network
