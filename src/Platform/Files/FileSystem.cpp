// Attributes and the create/delete/copy/move functions of the Win32 file API.
#include "Platform/Files/FileSystem.h"

#include "Platform/Files/FileCallHook.h"
#include "Platform/Files/FileOperations.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Files/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lets a BOOL function set the last error and return FALSE in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The path matters only for ENOENT, where its parent folder decides between a missing file and a
// missing path.
BOOL FailFromErrno(int error, const fs::path& path)
{
    return Fail(Platform::Win32ErrorFromErrno(error, path));
}

// Follows symbolic links, so a link to a folder counts as a folder. A path that can't be examined
// does not.
bool IsFolder(const fs::path& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// Failure is signalled by INVALID_FILE_ATTRIBUTES, not by 0. The last error is set only then;
// success leaves it as it was.
DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    if (lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const fs::path path = Platform::NativePath(lpFileName);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        SetLastError(Platform::Win32ErrorFromErrno(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return Platform::FileAttributesFromMode(status.st_mode);
}

// Creates just the last folder of the path. A missing parent gives ERROR_PATH_NOT_FOUND and an
// existing entry ERROR_ALREADY_EXISTS; the process umask reduces the 0777 permissions.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (lpPathName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const fs::path path = Platform::NativePath(lpPathName);
    if (::mkdir(path.c_str(), 0777) != 0)
        return FailFromErrno(errno, path);
    return TRUE;
}

// Removes empty folders only; one with entries in it fails with ERROR_DIR_NOT_EMPTY.
BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    if (lpPathName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const fs::path path = Platform::NativePath(lpPathName);
    if (::rmdir(path.c_str()) != 0)
        return FailFromErrno(errno, path);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (lpFileName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const fs::path path = Platform::NativePath(lpFileName);
    if (IsFolder(path))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(path.c_str()) != 0)
        return FailFromErrno(errno, path);
    return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    // Runs before the null check, so the hook also sees calls that are then rejected; it gets an
    // empty string for a null path.
    Platform::RunFileCallHook("CopyFileA", lpExistingFileName);
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const fs::path from = Platform::NativePath(lpExistingFileName);
    const fs::path to = Platform::NativePath(lpNewFileName);
    switch (const int error = Platform::CopyRegularFile(from, to, bFailIfExists != FALSE)) {
    case 0:
        return TRUE;
    // Handled here because Win32ErrorFromErrno would give ERROR_ALREADY_EXISTS, the code that
    // MoveFileA reports for an existing target.
    case EEXIST:
        return Fail(ERROR_FILE_EXISTS);
    case EISDIR:
        return Fail(ERROR_ACCESS_DENIED);
    default:
        // A missing source is reported against the source, anything else against the target.
        return FailFromErrno(error, ::access(from.c_str(), F_OK) == 0 ? to : from);
    }
}

// Never replaces a target. A regular file may cross file systems, but a folder that would have to
// ends as EXDEV, which maps to ERROR_ACCESS_DENIED.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const fs::path from = Platform::NativePath(lpExistingFileName);
    const fs::path to = Platform::NativePath(lpNewFileName);
    // ENOENT can come from either side. If the source is there, the target's folder is what is
    // missing, so judging the target path gives ERROR_PATH_NOT_FOUND.
    if (const int error = Platform::RenameNoReplace(from, to); error != 0)
        return FailFromErrno(error, error == ENOENT && ::access(from.c_str(), F_OK) == 0 ? to : from);
    return TRUE;
}

// Without MOVEFILE_REPLACE_EXISTING the move is left to MoveFileA and can cross file systems; with
// it, a plain rename replaces the target atomically and does not cross them. Either way the
// write-through step runs after the move, so a failure there returns FALSE although the file
// already has its new name.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    Platform::RunFileCallHook("MoveFileExA", lpExistingFileName);
    // MOVEFILE_COPY_ALLOWED is refused outright, before anything is touched.
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr || (dwFlags & MOVEFILE_COPY_ALLOWED) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0 && !MoveFileA(lpExistingFileName, lpNewFileName))
        return FALSE;
    const fs::path from = Platform::NativePath(lpExistingFileName);
    const fs::path to = Platform::NativePath(lpNewFileName);
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) != 0) {
        // Needed because rename would let a folder take the place of an empty folder.
        if (IsFolder(to))
            return Fail(ERROR_ACCESS_DENIED);
        if (::rename(from.c_str(), to.c_str()) != 0)
            return FailFromErrno(errno, ::access(from.c_str(), F_OK) == 0 ? to : from);
    }
    // The target's parent is the folder synced; a bare name has an empty parent, so "." is opened
    // instead.
    if ((dwFlags & MOVEFILE_WRITE_THROUGH) != 0) {
        // The folder's entry is what moved: syncing the folder puts the move on the disk.
        const int folder =
            ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        const bool synced = folder >= 0 && ::fsync(folder) == 0;
        if (folder >= 0)
            ::close(folder);
        if (!synced)
            return FailFromErrno(errno, to);
    }
    return TRUE;
}
