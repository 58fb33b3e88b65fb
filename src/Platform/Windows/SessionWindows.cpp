/*
 * Shares window descriptions and messages between processes through the session folder.
 * PublishWindow copies a window out of the WindowTable into a file named after its handle; the
 * lookup functions read those files back and check that the recorded process still runs. Messages
 * travel as fixed-size datagrams: OpenSessionPort must have bound a process's socket before
 * SendToProcess can reach it, and ReceiveSessionMessages drains that socket. The socket is shared
 * state in ThePort, guarded by its mutex, while the files are guarded by writing aside and
 * renaming.
 */
#include "Platform/Windows/SessionWindows.h"

#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Kernel/ProcessesProcFs.h"
#include "Platform/Windows/WindowFrame.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform::Windowing {

namespace {

constexpr const char* kWindowsFolder = "windows";
constexpr const char* kPortsFolder = "ports";
constexpr const char* kWindowCounterFile = "window-counter";

std::string HandleName(HWND hwnd)
{
    // The zero padding gives every name 16 digits, so sorting file names as text also sorts them
    // by handle; SessionChildren depends on this.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(FromHwnd(hwnd)));
    return name;
}

std::filesystem::path SessionSubfolder(const char* name)
{
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return {};
    // The error is dropped: an existing folder is not a failure, and if creation fails the
    // caller's own use of the path fails later.
    std::error_code error;
    std::filesystem::create_directories(folder / name, error);
    return folder / name;
}

// A record: "<pid> <start time> <parent> <style> <client width> <client height>
// <X11 window>\n<class>\0<title>".
struct WindowRecord {
    int pid = 0;
    // Process ids are reused, so the pid alone could match a newer process; the pair with the
    // start time tells them apart.
    uint64_t startTime = 0;
    SessionWindow window{};
};

bool ReadRecord(const std::filesystem::path& path, WindowRecord& record)
{
    std::ifstream in(path, std::ios::binary);
    unsigned long long parent = 0;
    SessionWindow& window = record.window;
    // The newline must directly follow the last number. Taking it here leaves the stream at the
    // first character of the class name, and a record that is missing, empty or cut short within
    // the numbers is refused.
    if (!(in >> record.pid >> record.startTime >> parent >> window.style >> window.clientWidth >>
          window.clientHeight >> window.nativeWindow) ||
        in.get() != '\n')
        return false;
    window.parent = ToHwnd(static_cast<uintptr_t>(parent));
    window.processId = static_cast<DWORD>(record.pid);
    // The class ends at the NUL and everything after it is the title, which may therefore hold
    // spaces and newlines. An empty title makes the insertion below fail, but str() still returns
    // an empty string.
    std::getline(in, window.className, '\0');
    std::stringstream rest;
    rest << in.rdbuf();
    window.title = rest.str();
    return true;
}

bool ParseHandle(const std::string& name, HWND& hwnd)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(name.c_str(), &end, 16);
    // The whole name must be hexadecimal. This also turns away the temporary files of
    // PublishWindow, since parsing stops at their leading dot.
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
    // The comparison is strict because the terminator needs a byte too: where sun_path has 108
    // bytes, a path may have at most 107. The caller must test `fits` before using the address,
    // whose path is otherwise empty.
    fits = !folder.empty() && path.size() < sizeof address.sun_path;
    if (fits)
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

struct Port {
    std::mutex mutex;
    int fd = -1;
    // OpenSessionPort compares this with the current folder to know when the socket has to be
    // opened anew.
    std::filesystem::path folder; // the session folder the socket was opened in
};

Port& ThePort()
{
    static Port* port = new Port;
    return *port;
}

} // namespace

uint64_t NextSessionWindowNumber()
{
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return 0;
    // The lock is taken on the counter file itself, so the read, the increment and the write below
    // form one step among the processes that draw numbers.
    const int fd = open((folder / kWindowCounterFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    uint64_t number = 0;
    if (flock(fd, LOCK_EX) == 0) {
        uint64_t last = 0;
        // A newly created file has no bytes to read, so counting starts from 0 and the first
        // number given is 1.
        if (pread(fd, &last, sizeof last, 0) != static_cast<ssize_t>(sizeof last))
            last = 0;
        number = last + 1;
        // A number that was not stored would be given out again, so a failed write reports 0
        // instead.
        if (pwrite(fd, &number, sizeof number, 0) != static_cast<ssize_t>(sizeof number))
            number = 0;
    }
    close(fd); // unlocks
    return number;
}

void PublishWindow(HWND hwnd)
{
    SessionWindow window{hwnd, {}, {}};
    {
        WindowTable& table = WindowTable::Instance();
        // Held only while the fields are copied; the calls to WithdrawWindow and
        // ExistingNativeWindow and the file work come after its release.
        std::lock_guard lock(table.mutex);
        const WindowObject* object = table.Find(hwnd);
        if (!object || object->destroying) {
            // A null handle carries the news that the window is gone or going out of the locked
            // block, where its record is then removed.
            window.hwnd = nullptr;
        } else {
            window.className = object->className;
            window.title = object->text;
            window.parent = ToHwnd(object->parent);
            window.style = object->style;
            const RECT insets = FrameInsets(object->style, object->exStyle, false);
            // The client size is the window size less the frame, never below 0: a width of 100
            // with insets of 4 on both sides gives 92, and a width of 5 gives 0 instead of -3.
            window.clientWidth =
                std::max<LONG>(0, object->rect.right - object->rect.left - insets.left - insets.right);
            window.clientHeight =
                std::max<LONG>(0, object->rect.bottom - object->rect.top - insets.top - insets.bottom);
        }
    }
    if (!window.hwnd) {
        WithdrawWindow(hwnd);
        return;
    }
    window.nativeWindow = ExistingNativeWindow(hwnd);
    const std::filesystem::path folder = SessionSubfolder(kWindowsFolder);
    if (folder.empty())
        return;
    const std::filesystem::path target = folder / HandleName(hwnd);
    // The record is written under a dotted name, which SessionChildren skips, and the rename then
    // shows it to readers complete. Writing the final name directly would let them read half a
    // record.
    const std::filesystem::path temporary = folder / ("." + HandleName(hwnd));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << getpid() << ' ' << ProcFs::CurrentProcessStartTime() << ' ' << FromHwnd(window.parent) << ' '
            << window.style << ' ' << window.clientWidth << ' ' << window.clientHeight << ' '
            << window.nativeWindow << '\n'
            << window.className << '\0' << window.title;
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

std::optional<SessionWindow> FindSessionWindow(HWND hwnd)
{
    const std::filesystem::path folder = KernelObjectsFolder();
    WindowRecord record;
    // ReadRecord has to come first, as it fills in the pid and start time tested after it. A
    // window of this process counts as not found, because this lookup is for the others.
    if (folder.empty() || !ReadRecord(folder / kWindowsFolder / HandleName(hwnd), record) ||
        record.pid == getpid() || !ProcFs::IsRunning(record.pid, record.startTime))
        return std::nullopt;
    record.window.hwnd = hwnd;
    return record.window;
}

bool IsSessionWindow(HWND hwnd)
{
    return FindSessionWindow(hwnd).has_value();
}

std::vector<SessionWindow> OtherProcessesWindows()
{
    std::vector<SessionWindow> windows;
    // A null parent selects the top-level windows of all processes, this one included, so the
    // local ones are filtered out here.
    for (SessionWindow& window : SessionChildren(nullptr))
        if (!IsLocalWindowHandle(window.hwnd))
            windows.push_back(std::move(window));
    return windows;
}

std::vector<SessionWindow> SessionChildren(HWND parent)
{
    std::vector<SessionWindow> windows;
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty())
        return windows;
    std::error_code error;
    std::vector<std::filesystem::path> records;
    // With `error` passed, a missing folder yields an empty loop instead of an exception. The
    // paths are collected first because the loop below removes files from the folder being listed.
    for (const auto& entry : std::filesystem::directory_iterator(folder / kWindowsFolder, error))
        records.push_back(entry.path());
    std::sort(records.begin(), records.end());
    for (const std::filesystem::path& path : records) {
        HWND hwnd = nullptr;
        WindowRecord record;
        if (!ParseHandle(path.filename().string(), hwnd) || !ReadRecord(path, record))
            continue;
        // Tested before the parent, so a call for one parent also clears away records that ended
        // processes left under other parents.
        if (!ProcFs::IsRunning(record.pid, record.startTime)) {
            std::filesystem::remove(path, error);
            continue;
        }
        if (record.window.parent != parent)
            continue;
        record.window.hwnd = hwnd;
        windows.push_back(std::move(record.window));
    }
    return windows;
}

void OpenSessionPort()
{
    Port& port = ThePort();
    std::lock_guard lock(port.mutex);
    const std::filesystem::path folder = KernelObjectsFolder();
    // Repeated calls cost little while the folder stays the same; after a change the old socket is
    // closed and a new one bound in the new folder.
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
    // bind refuses a path that already exists, even when no process has it open.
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
    // Saved at once, since close may overwrite errno.
    const int error = errno;
    close(fd);
    if (sent == static_cast<ssize_t>(sizeof message))
        return true;
    // Refusal means the socket file is there without a socket behind it. Other errors, such as a
    // full queue, leave the file in place.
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
    // Gathered before sending, because SendToProcess may unlink entries of the folder while it
    // would still be listed.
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
        // Released before the messages are delivered, so `deliver` can call OpenSessionPort or
        // this function again without blocking on the same mutex.
        std::lock_guard lock(port.mutex);
        if (port.fd < 0)
            return;
        WireMessage message{};
        // The socket is non-blocking, so an empty queue makes recv return -1 and ends the loop
        // instead of waiting.
        while (recv(port.fd, &message, sizeof message, 0) == static_cast<ssize_t>(sizeof message))
            received.push_back(message);
    }
    for (const WireMessage& message : received)
        deliver(message);
}

} // namespace Platform::Windowing
