/*
 * Reads process facts from /proc and turns files that cannot be read into empty results instead of
 * errors. ReadStat and IsThreadRunning share ParseStat, which may throw on malformed numbers, so
 * both catch. A process is identified by its id and start time together, since the system reuses
 * ids; IsRunning checks the pair, and IsThreadRunning relies on it before looking at the thread.
 */
#include "Platform/Kernel/ProcessesProcFs.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform::ProcFs {

namespace {

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which the callers treat as absent.
    // Reading to the end matters because files in /proc commonly report a size of 0.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<ProcessStat> ParseStat(int pid, const std::string& text)
{
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t nameEnd = text.rfind(')');
    // The last parenthesis is the right one: in "7 (a) b) S 1" the name is "a) b", and the fields
    // start at S.
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::vector<std::string> tokens{std::istream_iterator<std::string>(fields),
                                    std::istream_iterator<std::string>()};
    // tokens[0] is field 3 of proc(5): state; ppid is field 4, num_threads 20, starttime 22.
    if (tokens.size() < 20)
        return std::nullopt;
    ProcessStat stat;
    stat.pid = pid;
    stat.state = tokens[0].empty() ? '?' : tokens[0][0];
    // Token n is field n + 3, so index 17 is field 20 and index 19 is field 22; hence the minimum
    // of 20 tokens. The conversions throw when a token is not a number or is out of range.
    stat.parentPid = std::stoi(tokens[1]);
    stat.threadCount = std::stoi(tokens[17]);
    stat.startTime = std::stoull(tokens[19]);
    return stat;
}

bool HasEnded(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first {
    }, second{};
    // Device and inode together identify a file, and stat follows links, so two different paths to
    // one file compare equal.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string LastPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<ProcessStat> ReadStat(int pid)
{
    const std::string text = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (text.empty())
        return std::nullopt;
    try {
        return ParseStat(pid, text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool IsRunning(int pid, uint64_t startTime)
{
    const std::optional<ProcessStat> stat = ReadStat(pid);
    // A different start time means that the id now belongs to another process.
    return stat && stat->startTime == startTime && !HasEnded(stat->state);
}

bool IsThreadRunning(int pid, uint64_t startTime, int tid)
{
    // The process is checked first, so a thread of a later process with the same id does not
    // count.
    if (!IsRunning(pid, startTime))
        return false;
    const std::string text =
        ReadWholeFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
    if (text.empty())
        return false;
    try {
        const std::optional<ProcessStat> stat = ParseStat(tid, text);
        return stat && !HasEnded(stat->state);
    } catch (const std::exception&) {
        return false;
    }
}

uint64_t CurrentProcessStartTime()
{
    // Read once and kept, as the start time does not change while the process runs; 0 means that
    // it could not be read.
    static const uint64_t startTime = [] {
        const std::optional<ProcessStat> stat = ReadStat(getpid());
        return stat ? stat->startTime : 0;
    }();
    return startTime;
}

int CurrentThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

std::vector<int> ListProcessIds()
{
    std::vector<int> ids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return ids;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Only names that are numbers as a whole count: "self" converts nothing, and "12a" stops
        // before its end.
        if (end != entry->d_name && *end == '\0' && id > 0)
            ids.push_back(static_cast<int>(id));
    }
    closedir(proc);
    return ids;
}

std::optional<std::vector<std::string>> ReadStartEnvironment(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    // A file that cannot be opened gives nullopt, while one that opens but holds nothing gives an
    // empty list.
    if (!in)
        return std::nullopt;
    std::vector<std::string> entries;
    std::string entry;
    while (std::getline(in, entry, '\0'))
        entries.push_back(entry);
    return entries;
}

std::optional<std::string> FindVariable(const std::vector<std::string>& environment, std::string_view name)
{
    for (const std::string& entry : environment) {
        // The size test keeps the index in range. For the name "PATH", "PATH=/bin" has '=' at
        // index 4 and yields "/bin", while "PATHS=x" has 'S' there and is passed over. The first
        // match wins.
        if (entry.size() > name.size() && entry[name.size()] == '=' &&
            entry.compare(0, name.size(), name) == 0)
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string ExecutableFileName(int pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string executable(4096, '\0');
    const ssize_t length = readlink((proc + "/exe").c_str(), executable.data(), executable.size());
    // readlink adds no terminator and returns -1 on failure, so the length is set here; a failure
    // leaves the string empty.
    executable.resize(length > 0 ? static_cast<size_t>(length) : 0);
    // Linux appends this mark to the link's target once the file has been unlinked; it is not part
    // of the name.
    if (const std::string deleted = " (deleted)";
        executable.size() > deleted.size() && executable.ends_with(deleted))
        executable.resize(executable.size() - deleted.size());

    const std::string commandLine = ReadWholeFile(proc + "/cmdline");
    const std::string firstArgument = commandLine.substr(0, commandLine.find('\0'));
    if (!firstArgument.empty()) {
        // A relative argv[0] is resolved against the working folder of that process, not of this
        // one.
        const std::string argumentPath =
            firstArgument[0] == '/' ? firstArgument : proc + "/cwd/" + firstArgument;
        // The starter may put any text into argv[0], so it counts only when it leads to the
        // running executable.
        if (SameFile(argumentPath, proc + "/exe"))
            return LastPart(firstArgument);
    }
    if (!executable.empty())
        return LastPart(executable);
    // Last resort when the link cannot be read; the kernel ends this name with a newline and cuts
    // long names short.
    std::string name = ReadWholeFile(proc + "/comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

} // namespace Platform::ProcFs
