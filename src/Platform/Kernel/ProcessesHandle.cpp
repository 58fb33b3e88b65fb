/*
 * Tracks processes and their exit codes. A child has one ChildProcess record, kept in a table by
 * id and shared by the handles that refer to it, because waitpid yields a status only once.
 * ProcessObject asks that record when it has one, and otherwise looks in /proc.
 */
#include "Platform/Kernel/ProcessesHandle.h"

#include "Platform/Kernel/ProcessesProcFs.h"

#include <csignal>
#include <map>
#include <sys/wait.h>

namespace Platform {

namespace {

struct ChildTable {
    std::mutex mutex;
    std::map<int, std::shared_ptr<ChildProcess>> children;
};

ChildTable& Children()
{
    // Never deleted, so the table stays usable while static objects are destroyed at exit.
    static ChildTable* table = new ChildTable;
    return *table;
}

} // namespace

std::optional<uint32_t> ChildProcess::ExitCode()
{
    std::lock_guard guard(m_mutex);
    if (!m_reaped) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return std::nullopt;
        m_reaped = true;
        // A code given to Terminate wins over the status, which would read 128 + 9 = 137 after
        // SIGKILL.
        if (m_terminationCode)
            m_exitCode = *m_terminationCode;
        else if (WIFEXITED(status))
            m_exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
        else
            m_exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status)); // ended by a signal
    }
    return m_exitCode;
}

void ChildProcess::SetTerminationCode(uint32_t code)
{
    std::lock_guard guard(m_mutex);
    // The first code stays, and none is taken once the child has been reaped.
    if (!m_reaped && !m_terminationCode)
        m_terminationCode = code;
}

std::shared_ptr<ChildProcess> AddChildProcess(int pid)
{
    ChildTable& table = Children();
    // Held during the sweep too, so FindChildProcess cannot hand out a record whose use count was
    // just seen as 1.
    std::lock_guard guard(table.mutex);
    // Reap the children whose handles were closed before they ended.
    std::erase_if(table.children,
                  [](auto& entry) { return entry.second.use_count() == 1 && entry.second->ExitCode(); });
    auto child = std::make_shared<ChildProcess>(pid);
    table.children[pid] = child;
    return child;
}

std::shared_ptr<ChildProcess> FindChildProcess(int pid)
{
    ChildTable& table = Children();
    std::lock_guard guard(table.mutex);
    const auto found = table.children.find(pid);
    return found == table.children.end() ? nullptr : found->second;
}

std::optional<uint32_t> ProcessObject::ExitCode()
{
    if (m_child)
        return m_child->ExitCode();
    if (ProcFs::IsRunning(m_pid, m_startTime))
        return std::nullopt;
    // The status of a process that is not a child cannot be collected, so the code is the one set
    // through this object, else 0.
    return m_terminationCode.value_or(0);
}

bool ProcessObject::Terminate(uint32_t code)
{
    if (ExitCode())
        return true; // already ended: nothing to do
    if (m_child)
        m_child->SetTerminationCode(code);
    else
        m_terminationCode = code;
    return kill(m_pid, SIGKILL) == 0;
}

} // namespace Platform
