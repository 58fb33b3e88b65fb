// The shell's main loop wrapper and the signals between renderer processes: the
// quit event of a second instance, the wallpaper's pause for a screensaver.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "RenderToDesktop.h"

#include "Engine/D3DApplication/SystemHelpers.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Files/VolumeInformation.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Kernel/ProcessesShellExecute.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr DWORD kWallpaperCheckInterval = 1000;
constexpr DWORD kSettingsProgramWait = 60000;

// The user's background back, the renderers' DirectDraw objects and bitmaps let go,
// and composition on again.
void ShutDownDesktopOutput(RenderToDesktop& output)
{
    if (!output.IsInitialized())
        return;
    output.Background().Restore();
    output.Release();
    SetDwmComposition(true);
}

bool IsSignalled(HANDLE event)
{
    return event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

std::string SystemFolder()
{
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

// Whether the drive of the system folder is formatted NTFS.
bool SystemDriveIsNtfs(const std::string& systemFolder)
{
    const std::string root = systemFolder.substr(0, 3);
    char name[MAX_PATH] = {};
    if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH))
        return false;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper == "NTFS";
}

} // namespace

void CScreensaverApp::CheckQuitSignals()
{
    if (IsSignalled(m_hQuitEvent)) {
        m_bActive = FALSE;
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    if (!m_bWallpaperMode)
        return;
    const DWORD now = timeGetTime();
    if (!m_bWallpaperCheckStarted) {
        m_bWallpaperCheckStarted = true;
        m_dwLastWallpaperCheck = now;
    }
    if (now - m_dwLastWallpaperCheck <= kWallpaperCheckInterval)
        return;
    ResumeAfterScreensaver();
    PauseForScreensaver();
    m_dwLastWallpaperCheck = timeGetTime();
}

// A wallpaper paused for a screensaver runs again once the screensaver's mutex is gone.
void CScreensaverApp::ResumeAfterScreensaver()
{
    if (!m_bPausedForScreensaver || m_bActive)
        return;
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, TRUE, kScreensaverMutex);
    if (mutex != nullptr) {
        CloseHandle(mutex);
        return;
    }
    if (m_pFrameTimer != nullptr)
        m_pFrameTimer->SetTime(static_cast<float>(m_pFrameTimer->GetTime()));
    m_bActive = TRUE;
    UnmuteSoundsOnWallpaperResume();
    m_bPausedForScreensaver = FALSE;
}

// A starting screensaver's signal pauses a running wallpaper; a stopped one
// consumes it without effect.
void CScreensaverApp::PauseForScreensaver()
{
    if (!IsSignalled(m_hPauseEvent) || !m_bActive)
        return;
    m_bActive = FALSE;
    MuteSoundsForWallpaperPause();
    m_bPausedForScreensaver = TRUE;
}

int CScreensaverApp::Run()
{
    const int result = CD3DApplication::Run();
    // Whatever became of the output's ready flag, the background it keyed goes back.
    if (m_bWallpaperMode && m_pRenderToDesktop)
        ShutDownDesktopOutput(*m_pRenderToDesktop);
    if (m_bOpenSettingsOnExit)
        OpenSettingsProgram();
    return result;
}

// The entry program from the system folder, by its underscored name on NTFS when
// that file exists. The path goes in quotes: unquoted, a path with blanks could
// start another program.
void CScreensaverApp::OpenSettingsProgram()
{
    const std::string folder = SystemFolder();
    const std::string name = m_strScreensaverName + ".scr";
    std::string underscored = name;
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    std::string path = folder + "\\" + underscored;
    if (!SystemDriveIsNtfs(folder) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        path = folder + "\\" + name;

    LogPrintf("Opening settings window: %s ... ", path.c_str());
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        LogPrintf("succeeded\n");
    } else {
        LogPrintf("failed (%u)\n", GetLastError());
        char windows[MAX_PATH] = {};
        GetWindowsDirectoryA(windows, MAX_PATH);
        const std::string page = std::string(windows) + "\\" + m_strScreensaverName + ".html";
        ShellExecuteA(GetDesktopWindow(), "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    if (process.hThread != nullptr) {
        WaitForSingleObject(process.hThread, kSettingsProgramWait);
        CloseHandle(process.hThread);
    }
    if (process.hProcess != nullptr)
        CloseHandle(process.hProcess);
}
