// The folder shared by the processes of one session: named kernel objects and the
// list of processes that use them.
//
// Environment variable GLIMM_OBJECTS_DIR, else "GlimmWyldra/objects" in the user's
// runtime folder ($XDG_RUNTIME_DIR, else /tmp/glimm-<uid>, which must be a folder of
// this user that nobody else can write to).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

// Empty when the folder cannot be used safely. Created on first use.
std::filesystem::path KernelObjectsFolder();

// Held while the named objects of the session are read or changed: excludes the
// other threads of this process and every other process of the session.
class KernelObjectsLock {
public:
    KernelObjectsLock();
    ~KernelObjectsLock();
    KernelObjectsLock(const KernelObjectsLock&) = delete;
    KernelObjectsLock& operator=(const KernelObjectsLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    std::unique_lock<std::mutex> m_threads;
    int m_fd = -1;
};

struct SessionProcess {
    int pid;
    uint64_t startTime;
    // The program's file name as the process that started it recorded it; empty when
    // the process recorded itself.
    std::string imageName;
};

// Records this process as a member of the session (once per folder).
void RegisterSessionProcess();
// Records a process this one started, before its start call returns: the new process
// may not have reached its program yet, and a snapshot taken at once must list it
// under its program's name.
void RegisterStartedSessionProcess(const SessionProcess& process);
// The processes recorded and still running; records of ended ones go.
std::vector<SessionProcess> RegisteredSessionProcesses();

} // namespace Platform
