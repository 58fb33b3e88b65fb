/*
 * Finds the session's shared folder, guards it with a lock, and keeps one small file per member
 * process in it. KernelObjectsFolder reads the environment anew on each call, and an empty path
 * means there is no usable folder, which the callers here turn into doing nothing or an empty
 * list. Records are written without taking KernelObjectsLock; their names carry pid and start
 * time, so different processes write different files. Listing the members also deletes the records
 * of ended ones.
 */
#include "Platform/Kernel/KernelObjectsFolder.h"

#include "Platform/Kernel/ProcessesProcFs.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::mutex& ThreadsMutex()
{
    // Allocated once and never freed, so the lock can still be taken while static objects are
    // being destroyed.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// /tmp/glimm-<uid> is made by this user with no access for others; a folder that
// another user made there first (or a link) is refused.
bool IsPrivateFolder(const std::filesystem::path& folder)
{
    // The result is ignored because the folder usually exists already; the checks below decide
    // either way.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    // lstat does not follow a link, so a link fails S_ISDIR even when it points to a folder. 0022
    // covers the write bits of group and others: mode 0755 passes, 0775 does not.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0022) == 0;
}

std::filesystem::path DefaultFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
        return std::filesystem::path(runtime) / "GlimmWyldra" / "objects";
    const std::filesystem::path base = "/tmp/glimm-" + std::to_string(getuid());
    if (!IsPrivateFolder(base))
        return {};
    return base / "GlimmWyldra" / "objects";
}

// The start time tells a process from a later one that was given the same pid. Pid 1234 started at
// 98765 gives "1234-98765", which RegisteredSessionProcesses splits at the dash.
std::string RecordName(int pid, uint64_t startTime)
{
    return std::to_string(pid) + "-" + std::to_string(startTime);
}

// A record's content is the image name its starter wrote; a process that records
// itself adds an empty file, or keeps the one its starter wrote.
void WriteRecord(const std::filesystem::path& folder, const SessionProcess& process)
{
    std::error_code error;
    std::filesystem::create_directories(folder / "processes", error);
    const std::filesystem::path record = folder / "processes" / RecordName(process.pid, process.startTime);
    // There is no O_TRUNC on purpose: a process recording itself writes no bytes, so a name its
    // starter already wrote survives, whichever of the two comes first.
    const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // write may take only part of the name, so the loop goes on from what was written and retries
    // after a signal.
    for (size_t written = 0; written < process.imageName.size();) {
        const ssize_t result =
            write(fd, process.imageName.data() + written, process.imageName.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    close(fd);
}

std::string ReadRecord(const std::filesystem::path& record)
{
    std::ifstream in(record, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::filesystem::path KernelObjectsFolder()
{
    std::filesystem::path folder;
    if (const char* configured = std::getenv("GLIMM_OBJECTS_DIR");
        configured != nullptr && *configured != '\0')
        folder = configured;
    else
        folder = DefaultFolder();
    if (folder.empty())
        return folder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Asks whether the folder is there now, since create_directories also returns false for one
    // that already existed.
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

// Takes the mutex first, then the file lock. If the file cannot be opened or locked, the mutex
// stays held but Held() is false, so callers must check it.
KernelObjectsLock::KernelObjectsLock() : m_threads(ThreadsMutex())
{
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return;
    // O_CLOEXEC matters for the lock itself: a started program that inherited the descriptor would
    // keep the flock after this process closed its own.
    m_fd = open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

KernelObjectsLock::~KernelObjectsLock()
{
    if (m_fd >= 0)
        close(m_fd); // releases the flock
}

void RegisterSessionProcess()
{
    // Never destroyed: kernel-object calls may come from static destructors.
    static std::mutex& mutex = *new std::mutex;
    // Keyed by folder, so a process whose GLIMM_OBJECTS_DIR changes is recorded in the new folder
    // too.
    static std::set<std::filesystem::path>& registered = *new std::set<std::filesystem::path>;
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return;
    std::lock_guard guard(mutex);
    if (!registered.insert(folder).second)
        return;
    WriteRecord(folder, SessionProcess{getpid(), ProcFs::CurrentProcessStartTime(), {}});
}

void RegisterStartedSessionProcess(const SessionProcess& process)
{
    if (const std::filesystem::path folder = KernelObjectsFolder(); !folder.empty())
        WriteRecord(folder, process);
}

std::vector<SessionProcess> RegisteredSessionProcesses()
{
    std::vector<SessionProcess> processes;
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return processes;
    std::error_code error;
    // With the error argument, a "processes" folder that does not exist yet gives an empty list
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "processes", error)) {
        const std::string name = entry.path().filename().string();
        const size_t dash = name.find('-');
        if (dash == std::string::npos)
            continue;
        const int pid = std::atoi(name.substr(0, dash).c_str());
        const uint64_t startTime = std::strtoull(name.c_str() + dash + 1, nullptr, 10);
        if (ProcFs::IsRunning(pid, startTime))
            processes.push_back(SessionProcess{pid, startTime, ReadRecord(entry.path())});
        else
            std::filesystem::remove(entry.path(), error);
    }
    return processes;
}

} // namespace Platform
