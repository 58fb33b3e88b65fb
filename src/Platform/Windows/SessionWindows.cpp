#include "Platform/Windows/SessionWindows.h"

#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Kernel/ProcessesProcFs.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform::Windowing {

namespace {

constexpr const char* kWindowsFolder = "windows";
constexpr const char* kPortsFolder = "ports";

std::string HandleName(HWND hwnd)
{
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(FromHwnd(hwnd)));
    return name;
}

std::filesystem::path SessionSubfolder(const char* name)
{
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(folder / name, error);
    return folder / name;
}

// A record: "<pid> <start time>\n<class>\0<title>".
struct WindowRecord {
    int pid = 0;
    uint64_t startTime = 0;
    std::string className;
    std::string title;
};

bool ReadRecord(const std::filesystem::path& path, WindowRecord& record)
{
    std::ifstream in(path, std::ios::binary);
    if (!(in >> record.pid >> record.startTime) || in.get() != '\n')
        return false;
    std::getline(in, record.className, '\0');
    std::stringstream rest;
    rest << in.rdbuf();
    record.title = rest.str();
    return true;
}

bool ParseHandle(const std::string& name, HWND& hwnd)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(name.c_str(), &end, 16);
    if (name.empty() || *end != '\0')
        return false;
    hwnd = ToHwnd(static_cast<uintptr_t>(value));
    return true;
}

sockaddr_un PortAddress(DWORD processId, bool& fits)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::filesystem::path folder = SessionSubfolder(kPortsFolder);
    const std::string path = (folder / std::to_string(processId)).string();
    fits = !folder.empty() && path.size() < sizeof address.sun_path;
    if (fits)
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

struct Port {
    std::mutex mutex;
    int fd = -1;
    std::filesystem::path folder; // the session folder the socket was opened in
};

Port& ThePort()
{
    static Port* port = new Port;
    return *port;
}

} // namespace

void PublishWindow(HWND hwnd)
{
    WindowRecord record;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        const WindowObject* window = table.Find(hwnd);
        if (!window || window->parent || window->destroying) {
            record.pid = 0;
        } else {
            record.pid = getpid();
            record.className = window->className;
            record.title = window->text;
        }
    }
    if (record.pid == 0) {
        WithdrawWindow(hwnd);
        return;
    }
    const std::filesystem::path folder = SessionSubfolder(kWindowsFolder);
    if (folder.empty())
        return;
    const std::filesystem::path target = folder / HandleName(hwnd);
    const std::filesystem::path temporary = folder / ("." + HandleName(hwnd));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << record.pid << ' ' << ProcFs::CurrentProcessStartTime() << '\n'
            << record.className << '\0' << record.title;
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
}

void WithdrawWindow(HWND hwnd)
{
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::remove(folder / kWindowsFolder / HandleName(hwnd), error);
}

bool IsSessionWindow(HWND hwnd)
{
    const std::filesystem::path folder = KernelObjectsFolder();
    WindowRecord record;
    if (folder.empty() || !ReadRecord(folder / kWindowsFolder / HandleName(hwnd), record))
        return false;
    return record.pid != getpid() && ProcFs::IsRunning(record.pid, record.startTime);
}

std::vector<SessionWindow> OtherProcessesWindows()
{
    std::vector<SessionWindow> windows;
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return windows;
    std::error_code error;
    std::vector<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::directory_iterator(folder / kWindowsFolder, error))
        records.push_back(entry.path());
    std::sort(records.begin(), records.end());
    for (const std::filesystem::path& path : records) {
        HWND hwnd = nullptr;
        WindowRecord record;
        if (!ParseHandle(path.filename().string(), hwnd) || !ReadRecord(path, record))
            continue;
        if (record.pid == getpid())
            continue;
        if (!ProcFs::IsRunning(record.pid, record.startTime)) {
            std::filesystem::remove(path, error);
            continue;
        }
        windows.push_back(SessionWindow{hwnd, record.className, record.title});
    }
    return windows;
}

void OpenSessionPort()
{
    Port& port = ThePort();
    std::lock_guard lock(port.mutex);
    const std::filesystem::path folder = KernelObjectsFolder();
    if (port.fd >= 0 && port.folder == folder)
        return;
    if (port.fd >= 0)
        close(port.fd);
    port.fd = -1;
    bool fits = false;
    const sockaddr_un address = PortAddress(static_cast<DWORD>(getpid()), fits);
    if (!fits)
        return;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    unlink(address.sun_path); // left by an earlier process with this id
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    port.fd = fd;
    port.folder = folder;
}

bool SendToProcess(DWORD processId, const WireMessage& message)
{
    bool fits = false;
    const sockaddr_un address = PortAddress(processId, fits);
    if (!fits)
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t sent =
        sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    if (sent == static_cast<ssize_t>(sizeof message))
        return true;
    if (error == ECONNREFUSED)
        unlink(address.sun_path); // nobody listens any more
    return false;
}

void SendToOtherProcesses(const WireMessage& message)
{
    const std::filesystem::path folder = SessionSubfolder(kPortsFolder);
    if (folder.empty())
        return;
    std::error_code error;
    std::vector<DWORD> processes;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        char* end = nullptr;
        const std::string name = entry.path().filename().string();
        const unsigned long id = std::strtoul(name.c_str(), &end, 10);
        if (!name.empty() && *end == '\0' && id != static_cast<unsigned long>(getpid()))
            processes.push_back(static_cast<DWORD>(id));
    }
    for (DWORD process : processes)
        SendToProcess(process, message);
}

void ReceiveSessionMessages(void (*deliver)(const WireMessage& message))
{
    Port& port = ThePort();
    std::vector<WireMessage> received;
    {
        std::lock_guard lock(port.mutex);
        if (port.fd < 0)
            return;
        WireMessage message{};
        while (recv(port.fd, &message, sizeof message, 0) == static_cast<ssize_t>(sizeof message))
            received.push_back(message);
    }
    for (const WireMessage& message : received)
        deliver(message);
}

} // namespace Platform::Windowing
