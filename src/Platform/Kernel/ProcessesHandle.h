// The handle of a process: waitable, signalled once the process has ended.
#pragma once

#include "Platform/Kernel/Handles.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform {

// A process started by this one: reaped here, so its exit code is known.
class ChildProcess {
public:
    explicit ChildProcess(int pid) : m_pid(pid) {}
    int Pid() const { return m_pid; }
    // Reaps the child when it has ended; the exit code then, else nullopt.
    std::optional<uint32_t> ExitCode();
    void SetTerminationCode(uint32_t code);

private:
    std::mutex m_mutex;
    int m_pid;
    bool m_reaped = false;
    uint32_t m_exitCode = 0;
    std::optional<uint32_t> m_terminationCode;
};

// Registers a child just started; OpenProcess of its id then shares the record.
std::shared_ptr<ChildProcess> AddChildProcess(int pid);
std::shared_ptr<ChildProcess> FindChildProcess(int pid);

class ProcessObject : public WaitableObject {
public:
    ProcessObject(int pid, uint64_t startTime, std::shared_ptr<ChildProcess> child)
        : m_pid(pid), m_startTime(startTime), m_child(std::move(child))
    {
    }

    WaitOutcome TryAcquire() override
    {
        return IsSignalled() ? WaitOutcome::Acquired : WaitOutcome::NotSignalled;
    }
    bool IsSignalled() override { return ExitCode().has_value(); }

    int Pid() const { return m_pid; }
    std::optional<uint32_t> ExitCode();
    bool Terminate(uint32_t code);

private:
    int m_pid;
    uint64_t m_startTime;
    std::shared_ptr<ChildProcess> m_child;
    std::optional<uint32_t> m_terminationCode;
};

} // namespace Platform
