/*
 * Keeps the key tree of each root in a file and answers reads from a copy in memory while the
 * file's stamp is unchanged. A write holds the mutex and a lock file, reloads the tree, lets the
 * caller change it and renames a new file over the old one. Reads take no file lock, because the
 * rename shows them either the old file or the new one, whole.
 */
#include "Platform/Registry/RegistryStore.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Registry/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A variable set to an empty text counts as unset. With neither variable usable, the folder for
// temporary files serves instead.
std::filesystem::path UserConfigFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
        return config;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
}

// A file descriptor closed on scope exit.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// One write may take only part of the content: if 4 of 10 bytes are taken, the loop goes on at
// offset 4. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& content)
{
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t result = write(fd, content.data() + written, content.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

// Waits until the lock is free. It is released when the descriptor closes.
bool LockExclusive(int fd)
{
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path RegistryFolder()
{
    if (const char* folder = std::getenv("GLIMM_REGISTRY_DIR"); folder != nullptr && *folder != '\0')
        return folder;
    return UserConfigFolder() / "GlimmWyldra" / "registry";
}

RegistryStore& RegistryStore::For(RegistryRoot root)
{
    // Never destroyed, so registry calls from static destructors still work.
    static RegistryStore* localMachine = new RegistryStore("HKEY_LOCAL_MACHINE");
    static RegistryStore* currentUser = new RegistryStore("HKEY_CURRENT_USER");
    return root == RegistryRoot::LocalMachine ? *localMachine : *currentUser;
}

bool RegistryStore::FileStamp::operator==(const FileStamp& other) const
{
    // A replacement is created while the old file still exists, so its inode differs even when
    // size and time agree.
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::filesystem::path RegistryStore::DataFile() const
{
    return RegistryFolder() / (std::string(m_fileStem) + ".reg");
}

std::filesystem::path RegistryStore::LockFile() const
{
    // The lock needs a file of its own: the data file is replaced by each change, and a lock on it
    // would stay with the old file.
    return RegistryFolder() / (std::string(m_fileStem) + ".lock");
}

LONG RegistryStore::Load(RegistryKey& root, FileStamp& stamp) const
{
    const FileDescriptor file(open(DataFile().c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        // Only a missing file means an empty registry. Treating other errors that way would let
        // Write replace existing content with an almost empty tree.
        if (errno != ENOENT)
            return static_cast<LONG>(ERROR_BADDB);
        root = RegistryKey{};
        stamp = FileStamp{};
        return static_cast<LONG>(ERROR_SUCCESS);
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so size and stamp belong to the file being read even
    // if another is renamed over it meanwhile.
    if (fstat(file.Get(), &info) != 0)
        return static_cast<LONG>(ERROR_BADDB);
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t result = read(file.Get(), content.data() + done, content.size() - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return static_cast<LONG>(ERROR_BADDB);
        done += static_cast<size_t>(result);
    }
    std::optional<RegistryKey> parsed = ParseRegistry(content);
    if (!parsed)
        return static_cast<LONG>(ERROR_BADDB);
    root = std::move(*parsed);
    stamp = FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::Replace(const std::string& content, FileStamp& stamp) const
{
    const std::filesystem::path target = DataFile();
    // In the same folder as the target, since rename works only within one file system; the
    // process id keeps processes apart.
    const std::string temporary = target.string() + ".tmp-" + std::to_string(getpid());
    {
        const FileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!file.IsOpen() || !WriteAll(file.Get(), content)) {
            unlink(temporary.c_str());
            return static_cast<LONG>(ERROR_CANTWRITE);
        }
        struct stat info {};
        fstat(file.Get(), &info);
        // Still valid after the rename, which keeps inode, size and modification time.
        stamp = FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return static_cast<LONG>(ERROR_CANTWRITE);
    }
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegistryStore::Read(const std::function<LONG(const RegistryKey&)>& reader)
{
    std::lock_guard guard(m_mutex);
    const std::filesystem::path file = DataFile();
    struct stat info {};
    // Stays at its default when the file is missing, matching the stamp Load gives for that case.
    FileStamp current;
    if (stat(file.c_str(), &info) == 0)
        current = FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    // The path is compared as well, because the environment variables are read at each call and
    // may point to another folder.
    if (file != m_cachedFile || !(current == m_cachedStamp)) {
        RegistryKey loaded;
        FileStamp stamp;
        if (const LONG result = Load(loaded, stamp); result != static_cast<LONG>(ERROR_SUCCESS))
            return result;
        m_cached = std::move(loaded);
        m_cachedStamp = stamp;
        m_cachedFile = file;
    }
    return reader(m_cached);
}

LONG RegistryStore::Write(const std::function<LONG(RegistryKey&)>& writer)
{
    std::lock_guard guard(m_mutex);
    std::error_code ignored;
    std::filesystem::create_directories(RegistryFolder(), ignored);
    const FileDescriptor lock(open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.IsOpen() || !LockExclusive(lock.Get()))
        return static_cast<LONG>(ERROR_CANTWRITE);

    RegistryKey root;
    FileStamp stamp;
    // Loaded anew instead of taken from the cache, since another process may have written before
    // the lock was obtained.
    if (const LONG result = Load(root, stamp); result != static_cast<LONG>(ERROR_SUCCESS))
        return result;
    const std::string before = SerializeRegistry(root);
    const LONG result = writer(root);
    if (result != static_cast<LONG>(ERROR_SUCCESS))
        return result;
    const std::string after = SerializeRegistry(root);
    // A writer that changes nothing leaves the file and its stamp alone, so other processes need
    // not reload.
    if (after != before) {
        if (const LONG replaced = Replace(after, stamp); replaced != static_cast<LONG>(ERROR_SUCCESS))
            return replaced;
    }
    // Reached only after success; an earlier return leaves the cache as it was.
    m_cached = std::move(root);
    m_cachedStamp = stamp;
    m_cachedFile = DataFile();
    return result;
}

} // namespace Platform
