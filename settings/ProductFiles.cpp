/*
 * Finds the product's files by trying candidate paths in a fixed order, and reads its settings
 * from the machine's registry. FindProductFile takes the list from Candidates, which builds it
 * from the running program's own folder, registry entries, Program Files and the current folder.
 * The folder helpers and ReadMachineText return an empty text on failure, and an empty folder adds
 * no candidate.
 */
#include "settings/ProductFiles.h"

#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SpecialFolders.h"

#include <array>
#include <vector>

namespace {

constexpr DWORD kModuleNameLength = 260;
constexpr DWORD kCurrentFolderLength = 2048;
constexpr const char* kUninstallRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

void AddInFolder(std::vector<std::string>& candidates, const std::string& folder, const std::string& fileName)
{
    if (!folder.empty())
        candidates.push_back(folder + "\\" + fileName);
}

std::string ProgramFolder()
{
    std::array<char, kModuleNameLength + 1> name{};
    const DWORD length = GetModuleFileNameA(nullptr, name.data(), kModuleNameLength);
    // A length that reaches the limit means the path was cut off, so it is refused rather than
    // searched as a wrong folder.
    if (length == 0 || length >= kModuleNameLength)
        return std::string();
    return GetDirectoryPart(std::string(name.data(), length));
}

std::string ProgramFilesFolder()
{
    std::array<char, MAX_PATH> folder{};
    if (!SHGetSpecialFolderPathA(nullptr, folder.data(), CSIDL_PROGRAM_FILES, FALSE))
        return std::string();
    return folder.data();
}

std::string CurrentFolder()
{
    std::array<char, kCurrentFolderLength> folder{};
    const DWORD length = GetCurrentDirectoryA(kCurrentFolderLength, folder.data());
    // For a buffer that is too small the call returns the size it needs, which exceeds the limit,
    // so this test covers both failure and overflow.
    if (length == 0 || length >= kCurrentFolderLength)
        return std::string();
    return std::string(folder.data(), length);
}

std::vector<std::string> Candidates(const std::string& fileName)
{
    std::vector<std::string> candidates;
    const std::string programFolder = ProgramFolder();
    // ProgramFolder keeps its trailing backslash, so the name is appended directly and not through
    // AddInFolder.
    if (!programFolder.empty())
        candidates.push_back(programFolder + fileName);
    AddInFolder(candidates, ReadMachineText(kProductKey, "AppPath", true), fileName);
    AddInFolder(candidates, ReadMachineText(UninstallKey(kUninstallSuffix), "InstallLocation", false),
                fileName);
    AddInFolder(candidates, ReadMachineText(UninstallKey(kBundleUninstallSuffix), "InstallLocation", false),
                fileName);
    const std::string programFiles = ProgramFilesFolder();
    // AddInFolder could not notice an empty Program Files folder once the product name is
    // appended, hence the check here.
    if (!programFiles.empty())
        AddInFolder(candidates, programFiles + "\\" + kProductName, fileName);
    AddInFolder(candidates, CurrentFolder(), fileName);
    return candidates;
}

// A folder of the file's name is no file to start.
bool IsExistingFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

std::string ReadMachineText(const std::string& key, const char* value, bool use64BitView)
{
    std::string text;
    if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), value, text, use64BitView)))
        return std::string();
    return text;
}

std::string UninstallKey(const char* suffix)
{
    return std::string(kUninstallRoot) + kProductName + suffix;
}

std::string FindProductFile(const std::string& fileName)
{
    for (const std::string& candidate : Candidates(fileName))
        if (IsExistingFile(candidate))
            return candidate;
    return std::string();
}

std::string GetDirectoryPart(const std::string& path)
{
    // C:\App\run.exe has its last backslash at index 6, so the first 7 characters, C:\App\, are
    // returned.
    const size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash + 1);
}

std::string ReadLanguageSetting()
{
    const std::string setting = ReadMachineText(kProductKey, "Language", true);
    // Only an exact match counts, and its last two characters are the code: "3: de" gives de. An
    // absent or different value falls through to en.
    for (const char* known : {"3: de", "3: fr", "3: ru"})
        if (setting == known)
            return setting.substr(setting.size() - 2);
    return "en";
}
