/*
 * Gives each distinct string, compared without case, an id equal to 0xC000 plus its position in an
 * append-only list. With a session folder the list is a file, read and extended under
 * KernelObjectsLock, so the processes sharing it agree on the ids; otherwise a map inside the
 * process plays that part.
 */
#include "Platform/Windows/Messages.h"

#include "Platform/Kernel/KernelObjectsFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;
constexpr const char* kNamesFile = "registered-messages";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The names registered in the session, one a line, in the order of their ids.
std::vector<std::string> ReadNames(const std::filesystem::path& path)
{
    std::vector<std::string> names;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

// Without a session folder the names live in the process.
UINT RegisterInProcess(const std::string& key)
{
    static std::mutex mutex;
    static std::map<std::string, UINT> ids;
    std::lock_guard lock(mutex);
    auto [at, added] = ids.try_emplace(key, 0);
    // The size already counts the new entry, so the first name gets 0xC000 + 1 - 1 = 0xC000.
    if (added)
        at->second = kFirstRegisteredMessage + static_cast<UINT>(ids.size() - 1);
    return at->second;
}

} // namespace

UINT RegisterWindowMessageA(LPCSTR lpString)
{
    // A newline inside a name would take two lines of the names file and shift the id of every
    // later name.
    if (!lpString || *lpString == '\0' || std::string_view(lpString).find('\n') != std::string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string key = Lower(lpString);
    const std::filesystem::path folder = Platform::KernelObjectsFolder();
    if (folder.empty())
        return RegisterInProcess(key);
    const std::filesystem::path path = folder / kNamesFile;
    Platform::KernelObjectsLock lock;
    std::vector<std::string> names = ReadNames(path);
    const auto found = std::find(names.begin(), names.end(), key);
    // For an unknown name `found` is the end, so the distance is the number of names: with three
    // stored, the new one gets 0xC003, the position its appended line will have.
    const UINT id = kFirstRegisteredMessage + static_cast<UINT>(found - names.begin());
    if (id > kLastRegisteredMessage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (found == names.end()) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << key << '\n';
    }
    return id;
}
