/*
 * Decides which processes belong to this session. Two sources are joined: the processes registered
 * in the session, and those found in /proc whose start environment has the same GLIMM_OBJECTS_DIR
 * as this process. SessionProcesses lists the union, and IsSessionProcess answers for one id,
 * trying the cheaper tests before it reads an environment.
 */
#include "Platform/Kernel/ProcessesSession.h"

#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Kernel/ProcessesProcFs.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace Platform {

namespace {

std::optional<std::string> OwnSessionVariable()
{
    const char* value = std::getenv("GLIMM_OBJECTS_DIR");
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

bool StartedInSession(int pid)
{
    const auto environment = ProcFs::ReadStartEnvironment(pid);
    // A process whose environment cannot be read is left out.
    return environment && JoinsThisSession(*environment);
}

bool IsLive(int pid)
{
    const std::optional<ProcFs::ProcessStat> stat = ProcFs::ReadStat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

} // namespace

std::map<int, std::string> SessionProcesses()
{
    RegisterSessionProcess();
    std::map<int, std::string> processes{{getpid(), std::string()}};
    for (const SessionProcess& process : RegisteredSessionProcesses()) {
        // Creates the entry when the id is new. This process starts with an empty name, so its
        // registered name can still fill it.
        std::string& imageName = processes[process.pid];
        if (imageName.empty())
            imageName = process.imageName;
    }
    for (const int pid : ProcFs::ListProcessIds()) {
        // Registered ids are skipped first, which keeps their image names and spares reading their
        // files.
        if (!processes.contains(pid) && StartedInSession(pid) && IsLive(pid))
            processes.emplace(pid, std::string());
    }
    return processes;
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
    return StartedInSession(pid);
}

bool JoinsThisSession(const std::vector<std::string>& environment)
{
    // Optionals are compared, so unset on both sides matches, while set on only one side does not.
    return ProcFs::FindVariable(environment, "GLIMM_OBJECTS_DIR") == OwnSessionVariable();
}

} // namespace Platform
