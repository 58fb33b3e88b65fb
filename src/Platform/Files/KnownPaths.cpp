// The paths the system asks Windows for: its program file, full paths, the current
// folder and the temporary folder, all handed back with "\" separators.
#include "Platform/Files/FileOperations.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Files/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool EndsWithSeparator(std::string_view text)
{
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// Copies `text` out the Win32 way: the length without the terminator when it fits,
// else the buffer size needed including the terminator (and nothing is written).
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    // The terminator counts here: a text of 5 characters needs a size of 6, and with a size of 5
    // the result is 6. A result below `size` therefore means the text was written.
    if (buffer == nullptr || text.size() + 1 > size)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

std::string FullWindowsPath(std::string_view request)
{
    fs::path path = Platform::NativePath(request);
    // NativePath leaves relative paths relative, possibly with leading "..", so they are put
    // behind the current folder and folded by the normalisation below: "..\x" in "/home/u" gives
    // "/home/x".
    if (!path.is_absolute()) {
        std::error_code ignored;
        path = fs::current_path(ignored) / path;
    }
    path = path.lexically_normal();
    // Normalising can leave a trailing separator, as when "/home/u/a/.." becomes "/home/u/". It is
    // dropped here, except for the root, which has no relative part.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    std::string text = Platform::WindowsPath(path);
    // NativePath drops a trailing separator, so the caller's own is put back. A drive root already
    // ends in one and does not get a second.
    if (EndsWithSeparator(request) && !EndsWithSeparator(text))
        text += '\\';
    return text;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize)
{
    std::error_code error;
    // On Linux this link names the file of the running process.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::string text = Platform::WindowsPath(program);
    // Without room for even a terminator nothing can be written, so the result is 0 instead of a
    // truncated path.
    if (lpFilename == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() + 1 > nSize) {
        // Truncated and still terminated, as Windows does.
        std::memcpy(lpFilename, text.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (lpFileName == nullptr || *lpFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string text = FullWindowsPath(lpFileName);
    const DWORD result = CopyOut(text, lpBuffer, nBufferLength);
    // Equality means the text was copied, since the size needed is always one larger. Otherwise
    // the caller's pointer is left alone, because the buffer does not hold the path. For a path
    // ending in "\" there is no file part and the pointer becomes null.
    if (lpFilePart != nullptr && result == text.size())
        *lpFilePart = EndsWithSeparator(text) ? nullptr : lpBuffer + text.find_last_of('\\') + 1;
    return result;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) {
        SetLastError(Platform::Win32ErrorFromErrno(error.value(), current));
        return 0;
    }
    return CopyOut(Platform::WindowsPath(current), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    if (lpPathName == nullptr || *lpPathName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const fs::path path = Platform::NativePath(lpPathName);
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // on every thread.
    if (::chdir(path.c_str()) != 0) {
        SetLastError(Platform::Win32ErrorFromErrno(errno, path));
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    // An empty TMPDIR counts as unset.
    const char* variable = std::getenv("TMPDIR");
    fs::path folder = (variable != nullptr && *variable != '\0') ? fs::path(variable) : fs::path("/tmp");
    std::error_code ignored;
    // If the absolute path cannot be worked out, the folder is used as given.
    if (fs::path absolute = fs::absolute(folder, ignored); !absolute.empty())
        folder = absolute;
    std::string text = Platform::WindowsPath(folder.lexically_normal());
    // TMPDIR may already end in a separator, which normalising keeps, so one is added only when it
    // is missing.
    if (!EndsWithSeparator(text))
        text += '\\';
    return CopyOut(text, lpBuffer, nBufferLength);
}
