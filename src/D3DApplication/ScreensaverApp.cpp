// The shell's constructor, destructor and product texts.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Resources.h"
#include "Platform/Files/VersionInfo.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SystemMetrics.h"

#include <cstring>
#include <vector>

namespace {

// Derives the shell's mode, names, creation size and display flags from the command line, the
// screen and the registry, and lets go of the sounds on destruction. The screensaver name built in
// the constructor also forms the settings key, so it must be set before SettingsKey is used.
// Version and build hash are read from the running program itself. The product name for reports is
// process-wide and stays empty until SetProductNameForReports is called.
std::string g_ProductNameForReports;

// The maker's flag text, or nothing when the value is absent or unreadable.
bool ReadMakerFlag(const char* name, std::string& text)
{
    return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, CScreensaverApp::kMakerKey, name, text, true));
}

} // namespace

const std::string& GetProductNameForReports()
{
    return g_ProductNameForReports;
}

CScreensaverApp::CScreensaverApp(const char* commandLine)
    : CD3DApplication(commandLine), m_RunTimer(1.0f, 0.0, GetGlobalTimer()),
      m_HelpTimer(1.0f, 0.0, GetGlobalTimer())
{
    // A std::string must not be built from a null pointer, so a missing command line counts as
    // empty and leaves wallpaper mode off.
    const std::string line = commandLine != nullptr ? commandLine : "";
    m_bWallpaperMode = line.find("/w") != std::string::npos;
    m_strScreensaverName = m_strName + " 3D Screensaver";
    m_dwCreationWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    m_dwCreationHeight = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    if (m_bWallpaperMode)
        m_fFrameRateLimit = 25.0f;

    std::string text;
    // Wallpaper mode short-circuits the registry read; otherwise only a flag of exactly "1" makes
    // the frame-rate display available.
    m_bShowFPSDisabled = m_bWallpaperMode || !ReadMakerFlag("EnableShowFPS", text) || text != "1";
    // An absent flag leaves m_bVSync as it was, while a readable one other than "1" turns it off.
    if (ReadMakerFlag("EnableVSync", text))
        m_bVSync = text == "1";
    ReadProgramVersion();
}

CScreensaverApp::~CScreensaverApp()
{
    // Cleared only while it still points here, so a handler set by another object survives and no
    // dangling pointer remains.
    if (g_pSoundLoadingProgressHandler == this)
        g_pSoundLoadingProgressHandler = nullptr;
    // A run that ended before its final clean-up leaves nothing of its sounds behind.
    ReleaseSounds();
    if (m_bSoundDeviceOpened)
        ReleaseDirectSound();
}

// "%u.%u" of the program file's fixed version; unchanged when anything fails.
void CScreensaverApp::ReadProgramVersion()
{
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(nullptr, path, MAX_PATH) == 0)
        return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return;
    std::vector<uint8_t> block(size);
    if (!GetFileVersionInfoA(path, handle, size, block.data()))
        return;
    void* value = nullptr;
    UINT length = 0;
    // The root block "\\" holds the fixed version record; the length check keeps the copy below
    // within the returned data.
    if (!VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return;
    VS_FIXEDFILEINFO info{};
    std::memcpy(&info, value, sizeof(info));
    // The high word is the major number and the low word the minor: 0x00020005 gives "2.5".
    m_strVersion = FormatString("%u.%u", HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS));
}

std::string CScreensaverApp::SettingsKey() const
{
    return std::string(kMakerKey) + "\\" + m_strScreensaverName;
}

// The text of RT_RCDATA "BUILDHASH" up to its first zero byte, read once.
std::string CScreensaverApp::GetBuildHash()
{
    // An empty text counts as not yet read, so without the resource each call searches again.
    if (m_strBuildHash.empty()) {
        if (HRSRC resource = FindResourceA(nullptr, "BUILDHASH", RT_RCDATA)) {
            const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
            const DWORD size = SizeofResource(nullptr, resource);
            // Resource data need not end in a zero byte, so its size bounds the scan.
            if (data != nullptr)
                m_strBuildHash.assign(data, strnlen(data, size));
        }
    }
    return m_strBuildHash;
}

void SetProductNameForReports(const std::string& name)
{
    g_ProductNameForReports = name;
}
