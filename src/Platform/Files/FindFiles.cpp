// FindFirstFileA, FindNextFileA and FindClose: folder listings in a fixed order.
#include "Platform/Files/FileOperations.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Files/Paths.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters only and leaves other bytes unchanged, so the result does not depend on the
// locale.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), AsciiLower);
    return text;
}

bool HasWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// "*" matches any run of characters, "?" any one; letters match without case.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    // `p` and `n` walk the pattern and the name. `starAt` remembers the last "*" passed and
    // `starName` where the text it swallows currently ends, which is all the state needed to back
    // up without recursion.
    size_t p = 0, n = 0;
    size_t starAt = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // Mismatch after a "*": let that star swallow one more character and try again from
            // just behind it. With "*.xml" and "a.b.xml" the first "." fits, "x" fails against
            // "b", and the star grows until it holds "a.b". Earlier stars never need another try,
            // because the latest one can absorb whatever they could.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing:
    // "a*" accepts "a", but "a?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" also matches names without any dot, so
// "*.*" lists everything.
bool MatchesFileName(std::string_view pattern, std::string_view name)
{
    if (MatchesWildcard(pattern, name))
        return true;
    // For "*.*" and "README" the plain match fails for want of a dot; cutting the last two
    // characters leaves "*", which matches. The test for a dot keeps "a*.*" from being loosened
    // for names that do have one.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos &&
           MatchesWildcard(pattern.substr(0, pattern.size() - 2), name);
}

FILETIME FileTimeFrom(const struct statx_timestamp& time)
{
    constexpr int64_t secondsFrom1601To1970 = 11644473600;
    // Unix seconds are moved to the 1601 epoch before scaling to 100 ns units: the Unix time 0
    // becomes 116444736000000000 ticks.
    const int64_t ticks = (time.tv_sec + secondsFrom1601To1970) * 10'000'000 + time.tv_nsec / 100;
    // A moment before 1601 has no FILETIME value and is clamped to 0; a plain cast would turn it
    // into a huge future time.
    const uint64_t value = ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
    return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// The entry at `path`, reported under `name`; a broken link is reported as itself.
std::optional<WIN32_FIND_DATAA> DescribeEntry(const fs::path& path, const std::string& name)
{
    struct statx status;
    const unsigned fields = STATX_BASIC_STATS | STATX_BTIME;
    // The first call follows links, so a link to a folder is described as a folder. Only when that
    // fails is the link itself described, which keeps a broken link in the listing. If both fail,
    // the entry is left out.
    if (::statx(AT_FDCWD, path.c_str(), 0, fields, &status) != 0 &&
        ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, fields, &status) != 0)
        return std::nullopt;
    // Zeroing matters: it clears the reserved fields and the alternate name, and supplies the
    // terminator that the name copy below does not write.
    WIN32_FIND_DATAA data{};
    data.dwFileAttributes = Platform::FileAttributesFromMode(status.stx_mode);
    data.ftLastWriteTime = FileTimeFrom(status.stx_mtime);
    data.ftLastAccessTime = FileTimeFrom(status.stx_atime);
    // Not every file system records a creation time. The mask tells whether it was filled in;
    // otherwise the last write time stands in for it.
    data.ftCreationTime =
        (status.stx_mask & STATX_BTIME) != 0 ? FileTimeFrom(status.stx_btime) : data.ftLastWriteTime;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // The 64-bit size is split into halves: 5368709120 bytes give high 1 and low 1073741824.
        // Folders keep size 0.
        data.nFileSizeHigh = static_cast<DWORD>(status.stx_size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(status.stx_size);
    }
    // Names longer than 259 bytes are cut, so the last byte of the buffer stays zero.
    name.copy(data.cFileName, sizeof(data.cFileName) - 1);
    return data;
}

// "." and ".." first, then by name without case (byte order breaks ties).
bool ListsBefore(const std::string& a, const std::string& b)
{
    const bool aDots = a == "." || a == "..", bDots = b == "." || b == "..";
    // When exactly one of the two is a dot entry it goes first; two dot entries fall through to
    // the name comparison, where "." sorts before "..".
    if (aDots != bDots)
        return aDots;
    const std::string lowerA = Lowered(a), lowerB = Lowered(b);
    return lowerA != lowerB ? lowerA < lowerB : a < b;
}

std::vector<WIN32_FIND_DATAA> ListMatching(const fs::path& folder, std::string_view pattern)
{
    // `directory_iterator` skips the dot entries, so they are put in by hand and then filtered by
    // the pattern like other names.
    std::vector<std::string> names{".", ".."};
    std::error_code error;
    // The error code overloads keep an unreadable folder from throwing. An error just ends the
    // walk, and the names gathered so far are still used.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::erase_if(names, [&](const std::string& name) { return !MatchesFileName(pattern, name); });
    std::sort(names.begin(), names.end(), ListsBefore);

    std::vector<WIN32_FIND_DATAA> found;
    for (const std::string& name : names) {
        // An entry deleted between the walk and this call can no longer be described and is
        // skipped rather than failing the whole search.
        if (std::optional<WIN32_FIND_DATAA> entry = DescribeEntry(folder / name, name))
            found.push_back(*entry);
    }
    return found;
}

std::vector<WIN32_FIND_DATAA> FindExact(const fs::path& folder, std::string_view request,
                                        std::string_view name)
{
    // A request ending in a separator, such as "C:\data\", has no name part and finds nothing.
    if (name.empty())
        return {};
    // "." and ".." name the folder itself and its parent; NativePath would fold them away.
    const fs::path path = (name == "." || name == "..") ? folder / name : Platform::NativePath(request);
    // The name reported is the one on disk, not the one asked for: a request for "README.TXT" that
    // resolves to "ReadMe.txt" reports "ReadMe.txt".
    const std::string shownName =
        (name == "." || name == "..") ? std::string(name) : path.filename().string();
    std::optional<WIN32_FIND_DATAA> entry = DescribeEntry(path, shownName);
    if (!entry)
        return {};
    return {*entry};
}

// `stat` follows links, so a link to a folder can be searched like the folder itself.
bool IsFolder(const fs::path& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The open searches. A find handle is the address of its search, looked up here,
// so a stale or foreign handle is refused instead of followed.
class FindSearches {
public:
    HANDLE Start(std::vector<WIN32_FIND_DATAA> entries)
    {
        // `next` starts at 1 because FindFirstFileA hands out entry 0 itself.
        auto search = std::make_unique<Search>(Search{std::move(entries), 1});
        // The address is taken before the pointer moves into the map; the search stays at the same
        // heap address, so the handle remains its key.
        HANDLE handle = search.get();
        std::lock_guard lock(m_mutex);
        m_searches.emplace(handle, std::move(search));
        return handle;
    }

    // ERROR_SUCCESS with the next entry, or the error to report.
    DWORD Next(HANDLE handle, WIN32_FIND_DATAA& data)
    {
        // The lock is held while the entry is copied, so a Close on another thread cannot free the
        // search in between.
        std::lock_guard lock(m_mutex);
        const auto found = m_searches.find(handle);
        if (found == m_searches.end())
            return ERROR_INVALID_HANDLE;
        Search& search = *found->second;
        if (search.next >= search.entries.size())
            return ERROR_NO_MORE_FILES;
        data = search.entries[search.next++];
        return ERROR_SUCCESS;
    }

    bool Close(HANDLE handle)
    {
        std::lock_guard lock(m_mutex);
        // Erasing destroys the search with its entries. A second close of the same handle erases
        // nothing and gives false.
        return m_searches.erase(handle) == 1;
    }

    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_searches.size();
    }

private:
    struct Search {
        std::vector<WIN32_FIND_DATAA> entries;
        size_t next;
    };
    // Guards the map and also the position inside each search.
    std::mutex m_mutex;
    std::map<HANDLE, std::unique_ptr<Search>> m_searches;
};

FindSearches& Searches()
{
    static FindSearches searches;
    return searches;
}

HANDLE FailSearch(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    if (lpFileName == nullptr || lpFindFileData == nullptr)
        return FailSearch(ERROR_INVALID_PARAMETER);
    const std::string_view request = lpFileName;
    // The request is cut behind its last separator, so the folder part keeps it: "C:\data\*.xml"
    // becomes "C:\data\" and "*.xml". Keeping it also leaves "\" for a request like "\*", which
    // then lists the root and not the current folder.
    size_t nameStart = request.find_last_of("\\/");
    if (nameStart != std::string_view::npos)
        ++nameStart;
    else
        nameStart = (request.size() >= 2 && request[1] == ':') ? 2 : 0; // "C:name"
    const std::string_view folderText = request.substr(0, nameStart);
    const std::string_view name = request.substr(nameStart);

    const fs::path folder = folderText.empty() ? fs::path(".") : Platform::NativePath(folderText);
    // Checked before the search so that a missing folder and a folder without a match report
    // different errors.
    if (!IsFolder(folder))
        return FailSearch(ERROR_PATH_NOT_FOUND);
    std::vector<WIN32_FIND_DATAA> found =
        HasWildcard(name) ? ListMatching(folder, name) : FindExact(folder, request, name);
    if (found.empty())
        return FailSearch(ERROR_FILE_NOT_FOUND);
    *lpFindFileData = found.front();
    // The first entry has already been copied out, so the list can be moved. No search is
    // registered on the failing paths above, and there is then no handle to close.
    return Searches().Start(std::move(found));
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    if (lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Running out of entries does not end the search: the handle stays open until FindClose.
    if (const DWORD error = Searches().Next(hFindFile, *lpFindFileData); error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!Searches().Close(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace Platform {

size_t OpenFindSearchCount()
{
    return Searches().Count();
}

} // namespace Platform
