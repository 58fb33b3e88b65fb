/*
 * Translates between Windows path texts and native Linux paths. On the way in, a drive letter or
 * leading separator picks the base folder, the rest is split and folded as text, and the parts are
 * then matched against the disk, first exactly and then without case. On the way out, a path below
 * the drive root gets its drive letter back and separators are turned round. Both directions call
 * DriveRoot, which reads the environment afresh each time, so they agree as long as the
 * environment and current folder do not change between calls.
 */
#include "Platform/Files/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Platform {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows compares file names without case; the system's names are ASCII, so
// folding ASCII letters is enough.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool HasDriveLetter(std::string_view path)
{
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

std::string WithBackslashes(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// An unset variable gives an empty path, which callers treat like an empty value.
fs::path FolderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

// A path ending in a separator has no file name. The root "/" also has none but must stay whole,
// hence the second test.
fs::path WithoutTrailingSeparator(const fs::path& path)
{
    return !path.has_filename() && path.has_relative_path() ? path.parent_path() : path;
}

// The letter is lowered, so "C:" and "c:" share one folder. A failure to create it is ignored here
// and shows up when the path is used.
fs::path DriveFolder(char letter)
{
    // Drive "C:\" always exists on Windows, so its folder is made on first use.
    fs::path folder = DriveRoot() / std::string(1, AsciiLower(letter));
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

// Splits at both separators and applies "." and ".." to the text, as Windows does.
std::vector<std::string> NormalComponents(std::string_view text, bool absolute)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The last part ends at the end of the text, which sets `start` past the size and stops the
    // loop. Empty parts from doubled or trailing separators are dropped below.
    while (start <= text.size()) {
        size_t end = std::find_if(text.begin() + start, text.end(), IsSeparator) - text.begin();
        const std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            // A ".." removes the part before it, but not another "..". With nothing left to remove
            // it is kept for a relative path and dropped for an absolute one: "a\..\..\b" gives
            // "..", "b" when relative and just "b" when absolute.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.emplace_back(part);
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool EntryExists(const fs::path& path)
{
    // `lstat` does not follow links, so a broken link still counts as an existing entry and keeps
    // its name.
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// The entry of `folder` whose name equals `name` without case; the first in byte
// order when several do, so the choice does not depend on the directory's order.
std::optional<std::string> FindEntryIgnoringCase(const fs::path& folder, std::string_view name)
{
    std::optional<std::string> best;
    std::error_code error;
    // An empty folder means the current one, which the iterator would not accept as an empty path.
    // A folder that cannot be read gives no match.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualIgnoringCase(entry, name) && (!best || entry < *best))
            best = std::move(entry);
    }
    return best;
}

fs::path ResolveComponents(fs::path current, const std::vector<std::string>& parts)
{
    // Most paths exist exactly as written: one look-up settles them.
    fs::path whole = current;
    for (const std::string& part : parts)
        whole /= part;
    if (EntryExists(whole))
        return whole;

    bool resolving = true;
    for (const std::string& part : parts) {
        // An exact entry wins over other spellings, and ".." is taken as it is because a folder
        // listing never contains it.
        if (resolving && part != ".." && !EntryExists(current / part)) {
            if (std::optional<std::string> match = FindEntryIgnoringCase(current, part)) {
                current /= *match;
                continue;
            }
            resolving = false; // nothing below a missing entry can exist
        }
        current /= part;
    }
    return current;
}

std::optional<std::string> DriveLetterPath(const fs::path& nativePath)
{
    // Both sides must be free of trailing separators for the comparison. With the root "/d", the
    // path "/d/c/x" gives "c/x", while one outside starts with ".." and is refused below.
    const std::string relative = WithoutTrailingSeparator(nativePath.lexically_normal())
                                     .lexically_relative(DriveRoot())
                                     .generic_string();
    // The first component must be a single letter: "c" and "c/x" are drives, "cache/x" is not.
    if (relative.empty() || !IsAsciiLetter(relative[0]) || (relative.size() > 1 && relative[1] != '/'))
        return std::nullopt;
    std::string result{AsciiUpper(relative[0]), ':', '\\'};
    // "c/x/y" becomes "C:\" followed by "x\y"; the bare drive folder "c" stays "C:\".
    if (relative.size() > 2)
        result += WithBackslashes(relative.substr(2));
    return result;
}

} // namespace

fs::path DriveRoot()
{
    fs::path root = FolderFromEnvironment("GLIMM_DRIVE_ROOT");
    if (root.empty()) {
        fs::path data = FolderFromEnvironment("XDG_DATA_HOME");
        // A relative or missing data folder is passed over, and so is a relative home, which
        // leaves the temporary folder as the last resort.
        if (!data.is_absolute()) {
            const fs::path home = FolderFromEnvironment("HOME");
            std::error_code ignored;
            data = home.is_absolute() ? home / ".local" / "share" : fs::temp_directory_path(ignored);
        }
        root = data / "GlimmWyldra" / "drives";
    }
    std::error_code error;
    fs::path absolute = fs::absolute(root, error);
    // The root has no trailing separator, as DriveLetterPath needs for its comparison.
    return WithoutTrailingSeparator((error ? root : absolute).lexically_normal());
}

fs::path NativePath(std::string_view windowsPath)
{
    fs::path base;
    std::string_view rest = windowsPath;
    if (HasDriveLetter(rest)) {
        base = DriveFolder(rest[0]);
        // What follows the colon may or may not start with a separator; the split drops the empty
        // part, so "C:x" and "C:\x" give the same path.
        rest.remove_prefix(2);
    } else if (!rest.empty() && IsSeparator(rest.front())) {
        base = "/";
    }
    // A base makes the path absolute, so ".." stops at the drive folder or "/".
    const std::vector<std::string> parts = NormalComponents(rest, !base.empty());
    // "." and "a\.." fold to nothing but still mean the current folder, unlike an empty text.
    if (base.empty() && parts.empty())
        return windowsPath.empty() ? fs::path() : fs::path(".");
    return ResolveComponents(base, parts);
}

std::string WindowsPath(const fs::path& nativePath)
{
    if (nativePath.is_absolute()) {
        if (std::optional<std::string> drivePath = DriveLetterPath(nativePath))
            return *drivePath;
    }
    return WithBackslashes(nativePath.string());
}

} // namespace Platform
