/*
 * Opens native files behind Win32 handles and reads and writes them synchronously. CreateFileA
 * sends device names to OpenDevice; other names go through NativePath and open, and the descriptor
 * is wrapped in a FileObject and put in the handle table. ReadFile and WriteFile turn the handle
 * back into that object through FileOf. Failures are reported as FALSE or INVALID_HANDLE_VALUE
 * with the reason in the last error, which CreateFileA also sets after opening a file.
 */
#include "Platform/Files/CreateFile.h"

#include "Platform/Files/Paths.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/PowerDevice.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDevicePrefix = "\\\\.\\";
constexpr const char* kMonitorDevice = "LCD";

// Owns the descriptor: it is closed when the last shared pointer to the object goes away.
class FileObject : public Platform::HandleObject {
public:
    explicit FileObject(int fd) : fd(fd) {}
    ~FileObject() override { close(fd); }
    const int fd;
};

DWORD ErrorOf(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
bool SameTextIgnoringCase(const std::string& a, const char* b)
{
    const std::string other = b;
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

HANDLE OpenDevice(const std::string& name)
{
    if (SameTextIgnoringCase(name, kMonitorDevice))
        return Platform::Power::OpenMonitorDevice();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

// Access 0 opens for reading, like GENERIC_READ alone. An unknown disposition clears valid, and
// the returned flags must then not be used.
int OpenFlags(DWORD access, DWORD disposition, bool& valid)
{
    valid = true;
    int flags = O_CLOEXEC;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        flags |= O_RDWR;
    else if (access & GENERIC_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    switch (disposition) {
    case CREATE_NEW:
        return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
        return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING:
        return flags;
    case OPEN_ALWAYS:
        return flags | O_CREAT;
    // Without O_CREAT a missing file fails with ENOENT, which ErrorOf reports as
    // ERROR_FILE_NOT_FOUND.
    case TRUNCATE_EXISTING:
        return flags | O_TRUNC;
    default:
        valid = false;
        return flags;
    }
}

// The returned pointer shares ownership, so the descriptor stays open while a caller is using it.
std::shared_ptr<FileObject> FileOf(HANDLE handle)
{
    auto file = Platform::LookupHandleAs<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

} // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE)
{
    if (!lpFileName || *lpFileName == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string name = lpFileName;
    // A match at position 0 marks a device. The prefix is four characters long, so "\\.\LCD"
    // leaves "LCD" for OpenDevice.
    if (name.rfind(kDevicePrefix, 0) == 0)
        return OpenDevice(name.substr(std::char_traits<char>::length(kDevicePrefix)));
    bool valid = false;
    const int flags = OpenFlags(dwDesiredAccess, dwCreationDisposition, valid);
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::filesystem::path path = Platform::NativePath(name);
    struct stat existing {};
    // This has to be asked before open, since O_CREAT would make the file exist either way.
    const bool existed = stat(path.c_str(), &existing) == 0;
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) {
        SetLastError(ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    const bool reportsExisting =
        dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    // OPEN_ALWAYS on a present file succeeds with ERROR_ALREADY_EXISTS; on a new one it sets
    // ERROR_SUCCESS, clearing any older error.
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Platform::InsertHandle(std::make_shared<FileObject>(fd));
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPVOID lpOverlapped)
{
    // Cleared first, so each failure below leaves a count of 0.
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    const auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    // A null buffer is accepted only for a length of 0.
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // At the end of the file read gives 0, which is returned as TRUE with a count of 0.
    const ssize_t count = read(file->fd, lpBuffer, nNumberOfBytesToRead);
    if (count < 0) {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = static_cast<DWORD>(count);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPVOID lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    const auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD written = 0;
    while (written < nNumberOfBytesToWrite) {
        // A write may take only part of the data: if 60 of 100 bytes go out, the next round sends
        // 40 from offset 60.
        const ssize_t count =
            write(file->fd, static_cast<const BYTE*>(lpBuffer) + written, nNumberOfBytesToWrite - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrorOf(errno));
            return FALSE;
        }
        written += static_cast<DWORD>(count);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = written;
    return TRUE;
}
