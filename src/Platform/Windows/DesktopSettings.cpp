// The session's desktop colour and wallpaper path.
#include "Platform/Windows/Desktop.h"

#include "Platform/Files/FileSystem.h"
#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SessionState.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace Platform::Desktop {

namespace {

constexpr const char* kColourName = "DesktopColour";
constexpr const char* kWallpaperFile = "desktop-wallpaper";
// Never a COLORREF: the top byte of one is 0.
constexpr LONG kUnsetColour = -1;
// The answer while no colour has been set; kUnsetColour itself is never handed out.
constexpr COLORREF kFirstColour = 0x000000;

// Guards ProcessWallpaper. It is not recursive, so code that holds it must not call Wallpaper,
// SetWallpaper or Reset.
std::mutex& ProcessMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Without a session folder the wallpaper lives in the process.
std::optional<std::string>& ProcessWallpaper()
{
    static std::optional<std::string> wallpaper;
    return wallpaper;
}

// Needs the caller's locks. No value means nothing was ever set, while an empty string is a stored
// choice of no wallpaper.
std::optional<std::string> ReadStored(const std::filesystem::path& folder)
{
    if (folder.empty())
        return ProcessWallpaper();
    std::ifstream in(folder / kWallpaperFile, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Needs the caller's locks. No value removes the record, so that Wallpaper falls back to the
// registry. File errors are not reported.
void WriteStored(const std::filesystem::path& folder, const std::optional<std::string>& path)
{
    if (folder.empty()) {
        ProcessWallpaper() = path;
        return;
    }
    std::error_code error;
    if (!path) {
        std::filesystem::remove(folder / kWallpaperFile, error);
        return;
    }
    // The text goes to a second file in the same folder and is then renamed over the old one, so
    // the stored name never holds a half-written path.
    const std::filesystem::path temporary = folder / (std::string(kWallpaperFile) + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *path;
    }
    // The inner scope has closed the stream by now, so the text has been handed to the file before
    // it takes the final name.
    std::filesystem::rename(temporary, folder / kWallpaperFile, error);
}

// The user's wallpaper as the registry records it; empty when it records none.
std::string RegistryWallpaper()
{
    char path[MAX_PATH] = {};
    // Holding back one byte keeps the path terminated; a value that does not fit fails the query
    // and counts as none.
    DWORD size = sizeof(path) - 1;
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const LSTATUS status =
        RegQueryValueExA(key, kWallpaperValue, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return std::string(path, strnlen(path, size));
}

void WriteRegistryWallpaper(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value includes its terminator, hence the 1.
    RegSetValueExA(key, kWallpaperValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

void StoreBackgroundColour(COLORREF colour)
{
    // Clearing the top byte keeps a colour from equalling kUnsetColour: 0xFFFFFFFF is stored as
    // 0x00FFFFFF, which is white.
    SessionState::Set(kColourName, static_cast<LONG>(colour & 0x00FFFFFFu));
}

} // namespace

COLORREF BackgroundColour()
{
    const LONG colour = SessionState::Get(kColourName, kUnsetColour);
    return colour == kUnsetColour ? kFirstColour : static_cast<COLORREF>(colour);
}

std::string Wallpaper()
{
    std::optional<std::string> stored;
    {
        const std::filesystem::path folder = KernelObjectsFolder();
        // Wallpaper, SetWallpaper and Reset all take this mutex first and KernelObjectsLock
        // second; the reverse order in one of them could deadlock.
        std::lock_guard processLock(ProcessMutex());
        KernelObjectsLock lock;
        stored = ReadStored(folder);
    }
    // The registry is read after both locks are released, and only when nothing is stored; a
    // stored empty string is returned as it is.
    return stored ? *stored : RegistryWallpaper();
}

void SetWallpaper(const std::string& path, bool updateIniFile)
{
    {
        const std::filesystem::path folder = KernelObjectsFolder();
        std::lock_guard processLock(ProcessMutex());
        KernelObjectsLock lock;
        WriteStored(folder, path);
    }
    if (updateIniFile)
        WriteRegistryWallpaper(path);
    // Outside the block above, because a repaint that asks for Wallpaper() would need the same
    // mutex again.
    PictureChanged();
}

void Reset()
{
    // Storing the unset mark makes BackgroundColour answer black again. Reset does not announce
    // the change to views.
    SessionState::Set(kColourName, kUnsetColour);
    const std::filesystem::path folder = KernelObjectsFolder();
    std::lock_guard processLock(ProcessMutex());
    KernelObjectsLock lock;
    WriteStored(folder, std::nullopt);
}

} // namespace Platform::Desktop

BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues)
{
    if (cElements < 1 || lpaElements == nullptr || lpaRgbValues == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // If COLOR_BACKGROUND is listed twice, the later entry wins.
    for (int i = 0; i < cElements; ++i)
        if (lpaElements[i] == COLOR_BACKGROUND)
            Platform::Desktop::StoreBackgroundColour(lpaRgbValues[i]);
    // Sent even when no listed colour was kept. SendNotifyMessageA does not wait for windows of
    // other threads, so a busy one cannot hold up the caller.
    SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    Platform::Desktop::PictureChanged();
    return TRUE;
}
