// What the layer reads about processes from /proc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::ProcFs {

struct ProcessStat {
    int pid = 0;
    int parentPid = 0;
    char state = '?';
    int threadCount = 0;
    uint64_t startTime = 0; // clock ticks since boot: with the id, names one process for good
};

std::optional<ProcessStat> ReadStat(int pid);

// The process exists, is the one that started at `startTime` and has not ended
// (a process that ended but was not yet reaped counts as ended).
bool IsRunning(int pid, uint64_t startTime);
// The same for one thread of that process.
bool IsThreadRunning(int pid, uint64_t startTime, int tid);

uint64_t CurrentProcessStartTime();
int CurrentThreadId();

std::vector<int> ListProcessIds();

// The environment the process started with ("NAME=value" entries); nullopt when it
// cannot be read (another user's process).
std::optional<std::vector<std::string>> ReadStartEnvironment(int pid);
// The value of `name` among such entries; nullopt when it is not set.
std::optional<std::string> FindVariable(const std::vector<std::string>& environment, std::string_view name);

// The file name of the process's program: the last part of argv[0] when that names
// the running executable (so a program started through a link keeps the link's
// name), else the last part of the executable's path.
std::string ExecutableFileName(int pid);

} // namespace Platform::ProcFs
