// The file that holds one registry root, shared by every process of the user.
#pragma once

#include "Platform/Registry/RegistryTree.h"
#include "Platform/Types.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>

namespace Platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

// GLIMM_REGISTRY_DIR, else "GlimmWyldra/registry" in $XDG_CONFIG_HOME or ~/.config.
std::filesystem::path RegistryFolder();

class RegistryStore {
public:
    static RegistryStore& For(RegistryRoot root);

    // Runs `reader` over the current content of the root (re-read when another
    // process replaced the file). ERROR_BADDB when the file cannot be understood.
    LONG Read(const std::function<LONG(const RegistryKey&)>& reader);

    // Under the exclusive lock: re-reads the file, runs `writer` on its content and,
    // when it returns ERROR_SUCCESS and changed something, replaces the file
    // atomically. The writer's result, or ERROR_CANTWRITE / ERROR_BADDB.
    LONG Write(const std::function<LONG(RegistryKey&)>& writer);

    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }

private:
    explicit RegistryStore(const char* fileStem) : m_fileStem(fileStem) {}

    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const FileStamp& other) const;
    };

    std::filesystem::path DataFile() const;
    std::filesystem::path LockFile() const;
    // Reads and parses the data file; an empty root when it does not exist.
    LONG Load(RegistryKey& root, FileStamp& stamp) const;
    LONG Replace(const std::string& content, FileStamp& stamp) const;

    const char* m_fileStem;
    std::atomic<bool> m_readOnly{false};
    std::mutex m_mutex;
    std::filesystem::path m_cachedFile;
    FileStamp m_cachedStamp;
    RegistryKey m_cached;
};

} // namespace Platform
