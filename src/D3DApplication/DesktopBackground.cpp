// Recording, replacing and restoring the user's desktop background.
#include "DesktopBackground.h"

#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/SystemParameters.h"
#include "Platform/Windows/Window.h"

namespace {

constexpr const char* kPictureName = "Background.bmp";
// The style that stretches the picture over the whole desktop.
constexpr const char* kStretchedStyle = "2";
constexpr UINT kWallpaperPathLength = 260;

std::string ModulePath()
{
    // The zeroed buffer makes a failed call give an empty path.
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string CurrentStyle()
{
    std::string style;
    ReadRegistryString(HKEY_CURRENT_USER, Platform::Desktop::kDesktopKey,
                       Platform::Desktop::kWallpaperStyleValue, style, false);
    return style;
}

std::string CurrentWallpaper()
{
    char path[kWallpaperPathLength] = {};
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, kWallpaperPathLength, path, 0);
    return path;
}

void SetWallpaper(const std::string& path)
{
    // SPIF_SENDCHANGE tells the running windows of the change; without SPIF_UPDATEINIFILE the
    // picture is not written to the user's profile.
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), SPIF_SENDCHANGE);
}

// Stores the style as REG_SZ of exactly its characters; a failure changes nothing.
void WriteStyle(const std::string& style)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, Platform::Desktop::kDesktopKey, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, Platform::Desktop::kWallpaperStyleValue, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(style.data()), static_cast<DWORD>(style.size()));
    RegFlushKey(key);
    RegCloseKey(key);
}

} // namespace

std::string DesktopPicturePath(const std::string& modulePath)
{
    const size_t slash = modulePath.rfind('\\');
    // The slash is kept: "C:\Show\Show.exe" gives "C:\Show\" and then "C:\Show\Background.bmp".
    const std::string folder = slash == std::string::npos ? modulePath : modulePath.substr(0, slash + 1);
    return folder + kPictureName;
}

DesktopBackground::DesktopBackground() : m_strPicturePath(DesktopPicturePath(ModulePath())) {}

HRESULT DesktopBackground::Save()
{
    // Cleared until every value is in, so a copy that throws midway leaves Restore refusing to use
    // a half-filled record.
    m_bSaved = false;
    m_SavedColor = GetSysColor(COLOR_BACKGROUND);
    m_strSavedStyle = CurrentStyle();
    m_strSavedWallpaper = CurrentWallpaper();
    m_bSaved = true;
    return 0;
}

// Call Save first: after this the system holds the program's style and picture, and a later Save
// would record those as the user's. The background colour is not touched here.
HRESULT DesktopBackground::Apply()
{
    // The style goes first because it takes effect when a wallpaper is set.
    WriteStyle(kStretchedStyle);
    SetWallpaper(m_strPicturePath);
    InvalidateRect(nullptr, nullptr, TRUE);
    return 0;
}

HRESULT DesktopBackground::Restore()
{
    if (!m_bSaved)
        return E_FAIL;
    // A style, wallpaper or colour the user chose while the output ran stays.
    if (!StyleDiffers())
        WriteStyle(m_strSavedStyle);
    const std::string wallpaper = CurrentWallpaper();
    // The picture still being the program's own means the user has not picked another, so the
    // saved one may return.
    if (wallpaper == m_strPicturePath)
        SetWallpaper(m_strSavedWallpaper);
    else if (!StyleDiffers())
        SetWallpaper(wallpaper); // so that the style takes effect
    // The colour is put back only while the key colour still stands. A failure here comes after
    // the style and wallpaper steps, which are not undone.
    if (m_bChangesSystemColor && !KeyColorLost()) {
        const INT element = COLOR_BACKGROUND;
        if (!SetSysColors(1, &element, &m_SavedColor))
            return E_FAIL;
    }
    return 0;
}

bool DesktopBackground::StyleDiffers() const
{
    // Read from the registry on each call, so a change made in the meantime is seen.
    return CurrentStyle() != kStretchedStyle;
}

bool DesktopBackground::WallpaperDiffers() const
{
    // An exact comparison: the same file spelled in another case counts as different.
    return CurrentWallpaper() != m_strPicturePath;
}

bool DesktopBackground::KeyColorLost() const
{
    // m_KeyColor starts as 0 and no method here sets it, so the owner must fill it in before this
    // answer means anything.
    return GetSysColor(COLOR_BACKGROUND) != m_KeyColor;
}
