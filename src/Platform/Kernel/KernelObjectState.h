// The state of a mutex or an event, shared by the handles that name it.
#pragma once

#include "Platform/Kernel/Handles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class KernelObjectKind { Mutex, Event };

// A thread of some process; the process's start time tells a reused process id apart.
struct ThreadIdentity {
    int pid = 0;
    uint64_t processStart = 0;
    int tid = 0;
    bool operator==(const ThreadIdentity&) const = default;
};

ThreadIdentity CurrentThreadIdentity();

// How many handles one process holds to a named object.
struct HandleRecord {
    int pid = 0;
    uint64_t processStart = 0;
    int count = 0;
};

struct KernelObjectState {
    KernelObjectKind kind = KernelObjectKind::Mutex;
    std::vector<HandleRecord> handles; // named objects only

    // Mutex: the owning thread and how often it took the mutex.
    std::optional<ThreadIdentity> owner;
    unsigned recursion = 0;
    bool abandoned = false; // the last owner ended without releasing it

    // Event.
    bool manualReset = false;
    bool signalled = false;

    // Releases a mutex whose owning thread (or its process) ended: abandoned.
    void ReleaseEndedOwner();
    // Forgets the handles of processes that ended, then ReleaseEndedOwner.
    void ForgetEndedProcesses();

    WaitOutcome TryAcquire(const ThreadIdentity& caller);
    bool IsSignalled(const ThreadIdentity& caller) const;

    void AddHandle(int pid, uint64_t processStart);
    void RemoveHandle(int pid, uint64_t processStart);
};

std::string SerializeKernelObjectState(const KernelObjectState& state);
std::optional<KernelObjectState> ParseKernelObjectState(std::string_view text);

} // namespace Platform
