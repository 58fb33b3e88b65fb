#include "Platform/Kernel/ProcessesSession.h"

#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Kernel/ProcessesProcFs.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>

namespace Platform {

namespace {

std::optional<std::string> OwnSessionVariable()
{
    const char* value = std::getenv("GLIMM_OBJECTS_DIR");
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

bool StartedInSession(int pid, const std::optional<std::string>& session)
{
    const auto environment = ProcFs::ReadStartEnvironment(pid);
    if (!environment)
        return false;
    return ProcFs::FindVariable(*environment, "GLIMM_OBJECTS_DIR") == session;
}

bool IsLive(int pid)
{
    const std::optional<ProcFs::ProcessStat> stat = ProcFs::ReadStat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

} // namespace

std::vector<int> SessionProcessIds()
{
    RegisterSessionProcess();
    std::set<int> ids{getpid()};
    for (const SessionProcess& process : RegisteredSessionProcesses())
        ids.insert(process.pid);
    const std::optional<std::string> session = OwnSessionVariable();
    for (const int pid : ProcFs::ListProcessIds()) {
        if (!ids.contains(pid) && StartedInSession(pid, session) && IsLive(pid))
            ids.insert(pid);
    }
    return std::vector<int>(ids.begin(), ids.end());
}

bool IsSessionProcess(int pid)
{
    if (pid == getpid())
        return true;
    if (!IsLive(pid))
        return false;
    const std::vector<SessionProcess> registered = RegisteredSessionProcesses();
    if (std::any_of(registered.begin(), registered.end(),
                    [&](const SessionProcess& p) { return p.pid == pid; }))
        return true;
    return StartedInSession(pid, OwnSessionVariable());
}

} // namespace Platform
