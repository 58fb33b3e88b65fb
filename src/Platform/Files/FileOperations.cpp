/*
 * Does the copying and renaming behind the Win32 and runtime-library file functions.
 * RenameNoReplace first asks the kernel for an atomic rename that refuses an existing target, then
 * falls back to RenameByLink where that is unsupported, or to MoveAcrossFileSystems, which copies
 * with CopyRegularFile and then unlinks. The operations return 0 or an errno value, which
 * Win32ErrorFromErrno can turn into a Win32 code.
 */
#include "Platform/Files/FileOperations.h"

#include "Platform/Files/FileSystem.h"
#include "Platform/Win32/LastError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Platform {

namespace {

// Sole owner of a descriptor, which is why copying is deleted: two copies would close the same
// number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes now, so that a failure to write the last bytes is seen.
    int Close()
    {
        const int result = ::close(m_fd);
        // Marks the descriptor as gone, so the destructor does not close it again.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// An empty parent means a bare name in the current folder, which counts as existing.
bool ParentFolderExists(const fs::path& path)
{
    const fs::path parent = path.parent_path();
    struct stat status;
    return parent.empty() || (::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // Moves past what was taken: if 40000 of 65536 bytes were written, the next call sends the
        // remaining 25536.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int CopyBytes(int from, int to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
        // EIO stands in when errno is 0, so a failed write can't be returned as success.
        if (!WriteAll(to, buffer.data(), static_cast<size_t>(count)))
            return errno != 0 ? errno : EIO;
    }
}

// An inode number is unique only within its device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Without RENAME_NOREPLACE support: a hard link cannot replace anything, so link
// then unlink for files. Folders (and file systems without hard links) are checked
// first and renamed; only there a narrow race with another writer remains.
int RenameByLink(const fs::path& from, const fs::path& to)
{
    // lstat looks at the entry itself, so a symbolic link is handled as a link and not as what it
    // points to.
    struct stat status;
    if (::lstat(from.c_str(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0)
            return ::unlink(from.c_str()) == 0 ? 0 : errno;
        // These errors mean that a hard link can't be made here, so the check and rename below
        // take over. Others, such as EEXIST for a present target, are final.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;
    }
    if (::lstat(to.c_str(), &status) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int MoveAcrossFileSystems(const fs::path& from, const fs::path& to)
{
    struct stat status;
    if (::lstat(from.c_str(), &status) != 0)
        return errno;
    // Only regular files are copied; folders, links and devices keep the EXDEV error.
    if (!S_ISREG(status.st_mode))
        return EXDEV;
    if (const int error = CopyRegularFile(from, to, true); error != 0)
        return error;
    // The source is removed only after the copy has succeeded, including its close.
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

} // namespace

DWORD Win32ErrorFromErrno(int error, const fs::path& path)
{
    switch (error) {
    case ENOENT:
        // For "/a/b.txt", a present "/a" gives ERROR_FILE_NOT_FOUND and a missing one
        // ERROR_PATH_NOT_FOUND.
        return ParentFolderExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Only the owner's write bit counts: 0644 is normal and 0444 read-only. A folder is never reported
// as read-only.
DWORD FileAttributesFromMode(unsigned mode)
{
    if (S_ISDIR(mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return (mode & S_IWUSR) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // The kernel or the file system may lack RENAME_NOREPLACE, which shows up as one of these
    // errors.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return RenameByLink(from, to);
    if (error == EXDEV)
        return MoveAcrossFileSystems(from, to);
    return error;
}

int CopyRegularFile(const fs::path& from, const fs::path& to, bool failIfExists)
{
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStatus;
    if (!source.IsOpen() || ::fstat(source.Get(), &sourceStatus) != 0)
        return errno;
    if (S_ISDIR(sourceStatus.st_mode))
        return EISDIR;
    struct stat targetStatus;
    // Must come before the target is opened: O_TRUNC would empty the source if both paths name the
    // same file.
    if (::stat(to.c_str(), &targetStatus) == 0 && SameFile(sourceStatus, targetStatus))
        return failIfExists ? EEXIST : EBUSY;

    // With O_EXCL the existence check and the creation are a single step, so a target that appears
    // in between still gives EEXIST.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    FileDescriptor target(::open(to.c_str(), flags, sourceStatus.st_mode & 07777));
    if (!target.IsOpen())
        return errno;
    if (const int error = CopyBytes(source.Get(), target.Get()); error != 0)
        return error;
    // Closed explicitly because some write errors surface only at close, and the destructor would
    // discard them.
    return target.Close() == 0 ? 0 : errno;
}

} // namespace Platform
