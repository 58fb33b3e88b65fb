/*
 * Answers two CSIDL numbers with a Windows-style path and fails for others. Program Files is a
 * fixed text chosen by the process's WOW64 state, with no look at the disk. The pictures folder is
 * a native path taken from the environment, the user-dirs file or the home folder, in that order,
 * then checked on disk and converted with WindowsPath.
 */
#include "Platform/Files/SpecialFolders.h"

#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Win32/SystemInfo.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPicturesVariable = "XDG_PICTURES_DIR";
constexpr std::string_view kHomePrefix = "$HOME";

fs::path Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

fs::path HomeFolder()
{
    return Environment("HOME");
}

fs::path ConfigFolder()
{
    // An unset variable gives an empty path, which is not absolute, so unset and relative values
    // both fall back to ~/.config.
    const fs::path config = Environment("XDG_CONFIG_HOME");
    return config.is_absolute() ? config : HomeFolder() / ".config";
}

// The value of a line `XDG_PICTURES_DIR="$HOME/Pictures"` of user-dirs.dirs: an
// absolute path or one relative to the home folder, in double quotes.
std::optional<fs::path> PicturesLine(std::string_view line)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || !line.substr(start).starts_with(kPicturesVariable))
        return std::nullopt;
    line.remove_prefix(start + kPicturesVariable.size());
    // The shortest text that passes is ="", the equals sign and two quotes.
    if (line.size() < 3 || line.front() != '=' || line[1] != '"')
        return std::nullopt;
    line.remove_prefix(2);
    const size_t end = line.find('"');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view value = line.substr(0, end);
    if (value.starts_with(kHomePrefix)) {
        value.remove_prefix(kHomePrefix.size());
        // "$HOME/Pictures" leaves "/Pictures" here. relative_path drops the leading slash, since
        // joining an absolute path would replace the home folder instead of extending it.
        return HomeFolder() / fs::path(value).relative_path();
    }
    if (!fs::path(value).is_absolute())
        return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> PicturesFromUserDirs()
{
    std::ifstream file(ConfigFolder() / "user-dirs.dirs");
    std::string line;
    std::optional<fs::path> found;
    while (std::getline(file, line))
        if (std::optional<fs::path> value = PicturesLine(line))
            found = value; // the last assignment wins, as in the shell
    return found;
}

constexpr std::string_view kProgramFiles = "C:\\Program Files";
constexpr std::string_view kProgramFiles32On64 = "C:\\Program Files (x86)";

std::string_view ProgramFilesFolder()
{
    // The pseudo handle of the calling process.
    const HANDLE self = reinterpret_cast<HANDLE>(~uintptr_t{0});
    BOOL wow64 = FALSE;
    // A failed query counts as not WOW64 and gives the plain folder.
    return IsWow64Process(self, &wow64) && wow64 ? kProgramFiles32On64 : kProgramFiles;
}

BOOL CopyFolder(std::string_view text, LPSTR pszPath)
{
    // A text of MAX_PATH - 1 characters is the longest that fits with its terminating zero.
    if (text.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, text.data(), text.size());
    pszPath[text.size()] = '\0';
    return TRUE;
}

} // namespace

namespace Platform {

fs::path PicturesFolder()
{
    // The view is copied into a string because getenv needs zero-terminated text.
    const fs::path variable = Environment(std::string(kPicturesVariable).c_str());
    if (variable.is_absolute())
        return variable;
    if (std::optional<fs::path> fromFile = PicturesFromUserDirs())
        return *fromFile;
    return HomeFolder() / "Pictures";
}

} // namespace Platform

BOOL SHGetSpecialFolderPathA(HWND /*hwndOwner*/, LPSTR pszPath, int csidl, BOOL fCreate)
{
    if (pszPath == nullptr)
        return FALSE;
    if (csidl == CSIDL_PROGRAM_FILES)
        return CopyFolder(ProgramFilesFolder(), pszPath);
    if (csidl != CSIDL_MYPICTURES)
        return FALSE;
    const fs::path folder = Platform::PicturesFolder().lexically_normal();
    std::error_code error;
    if (fCreate)
        fs::create_directories(folder, error);
    // This check alone decides the result: a failed creation shows up here as a missing folder,
    // and an existing one passes whether or not fCreate was set.
    if (!fs::is_directory(folder, error))
        return FALSE;
    std::string text = Platform::WindowsPath(folder);
    // Normalizing keeps a trailing separator if the source had one. The size test leaves a lone
    // "\" in place.
    while (text.size() > 1 && text.back() == '\\')
        text.pop_back();
    return CopyFolder(text, pszPath);
}
