/*
 * Resolves a bare file name to a full path by trying a list of folders in order. The name gets its
 * default extension first, then each folder is joined to it and tested until a plain file turns
 * up. GetFullPathNameA writes the result, so the buffer and length rules are its own.
 */
#include "Platform/Files/SearchPath.h"

#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Win32/LastError.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kSeparator = '\\';
constexpr char kFolderListSeparator = ';';

std::string ProgramFolder()
{
    // A path of MAX_PATH or more gives an empty folder, which Find skips.
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    const std::string text(program, length < MAX_PATH ? length : 0);
    const size_t separator = text.find_last_of(kSeparator);
    return separator == std::string::npos ? std::string() : text.substr(0, separator);
}

std::string CurrentFolder()
{
    char folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    return length < MAX_PATH ? std::string(folder, length) : std::string();
}

std::vector<std::string> DefaultFolders()
{
    return {ProgramFolder(), CurrentFolder(), Platform::SystemFolders::SystemDirectory(),
            Platform::SystemFolders::WindowsDirectory()};
}

std::vector<std::string> ListedFolders(std::string_view list)
{
    std::vector<std::string> folders;
    // Empty entries are kept for Find to skip: "A;;B" gives "A", "" and "B", while "A;" gives just
    // "A".
    while (!list.empty()) {
        const size_t end = list.find(kFolderListSeparator);
        folders.emplace_back(list.substr(0, end));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return folders;
}

bool IsRooted(std::string_view name)
{
    // "C:x.dll" counts as rooted too, though it has no separator after the colon.
    return name.starts_with('\\') || name.starts_with('/') || (name.size() >= 2 && name[1] == ':');
}

bool HasExtension(std::string_view name)
{
    const size_t dot = name.find_last_of('.');
    // A dot before a later separator belongs to a folder: "dir.d\tool" has no extension, but
    // "tool." has one.
    return dot != std::string_view::npos && name.find_first_of("\\/", dot) == std::string_view::npos;
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> Find(const std::vector<std::string>& folders, const std::string& name)
{
    if (IsRooted(name))
        return IsFile(name) ? std::optional(name) : std::nullopt;
    // The loop copies each folder because a separator may be appended to it.
    for (std::string folder : folders) {
        if (folder.empty())
            continue;
        if (folder.back() != kSeparator && folder.back() != '/')
            folder += kSeparator;
        if (IsFile(folder + name))
            return folder + name;
    }
    return std::nullopt;
}

} // namespace

DWORD SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength, LPSTR lpBuffer,
                  LPSTR* lpFilePart)
{
    if (lpFileName == nullptr || *lpFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = lpFileName;
    // The extended name replaces the original, so the bare name is not tried as well.
    if (lpExtension != nullptr && !HasExtension(name))
        name += lpExtension;
    // Null selects the default folders; an empty lpPath lists none, so just a rooted name can be
    // found.
    const std::optional<std::string> found =
        Find(lpPath != nullptr ? ListedFolders(lpPath) : DefaultFolders(), name);
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return GetFullPathNameA(found->c_str(), nBufferLength, lpBuffer, lpFilePart);
}
