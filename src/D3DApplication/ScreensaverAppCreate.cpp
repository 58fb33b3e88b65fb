// The shell's start-up: the missing-resources message and the crash-report mode, one
// instance per mode, the signal events, the log, the crash handling, the tuning
// defaults and the settings, then the base's windows and device.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "CrashReportFilter.h"
#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Engine/D3DApplication/TestingModeResult.h"
#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Kernel/Toolhelp.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Random.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Messages.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kMutexRetries = 10;
constexpr DWORD kMutexRetryDelay = 500;
constexpr DWORD kQuitWait = 1000;
constexpr DWORD kAutorunDelay = 5000;
// What the file names of the renderer programs contain, and the exit code of one ended
// by another.
constexpr const char* kRendererFileSuffix = " Screensaver.exe";
constexpr UINT kTerminatedExitCode = 9;

std::string ReadMakerText(const char* name)
{
    std::string text;
    ReadRegistryString(HKEY_LOCAL_MACHINE, CScreensaverApp::kMakerKey, name, text, true);
    return text;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The parent of this process is the first process named "explorer.exe".
bool IsStartedByShell()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    DWORD shell = 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
        if (shell == 0 && EqualsNoCase(entry.szExeFile, "explorer.exe"))
            shell = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return shell != 0 && parent == shell;
}

// The defaults stop at their first line that does not parse, and every value after it
// stays 0: the log names the line, so the black sky it causes can be traced.
void LoadTuningDefaults(TuningControl& tuning)
{
    if (tuning.LoadDefaults())
        return;
    const TuningControl::CFailedLine& failed = tuning.GetFailedLine();
    if (failed.number == 0) {
        LogPrintf("ERROR: Tuning defaults (resource CONTROLFILE %i) not found\n",
                  TuningControl::kDefaultsResourceId);
        return;
    }
    std::string text = failed.text;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    LogPrintf("ERROR: Tuning defaults (resource CONTROLFILE %i), line %i cannot be read, the lines after it "
              "are not loaded: '%s'\n",
              TuningControl::kDefaultsResourceId, failed.number, text.c_str());
}

// Ends every other renderer of either mode, and any program whose file name says it is
// one: an instance that does not quit when asked must not keep the mutex for good.
void TerminateOtherInstances()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self || std::strstr(entry.szExeFile, kRendererFileSuffix) == nullptr)
            continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(process, kTerminatedExitCode);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

// Makes the folder and the folders above it that are missing; true when it exists.
bool MakeFolders(const std::string& folder)
{
    size_t end = 0;
    do {
        end = folder.find('\\', end + 1);
        CreateDirectoryA(folder.substr(0, end).c_str(), nullptr);
    } while (end != std::string::npos);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A run without a log cannot be traced: the fallback folder (the system folder) is made
// when it is missing, and a log that still cannot be written is said on stderr (its text
// then stays in memory only).
void OpenLogFile(const std::string& path, bool fallbackFolder)
{
    if (GetProgramLog().Open(path.c_str()))
        return;
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    if (fallbackFolder && MakeFolders(folder) && GetProgramLog().Open(path.c_str()))
        return;
    std::fprintf(stderr, "Log: \"%s\" cannot be written; the log is kept in memory only\n", path.c_str());
}

// An integer entry of the settings, else 0.
int SettingInt(Node& settings, const char* name)
{
    return settings.Has(name, NodeValue::KIND_INT) ? settings.Get(name).GetInt() : 0;
}

} // namespace

HRESULT CScreensaverApp::Create(HINSTANCE instance)
{
    SetProductNameForReports(m_strScreensaverName);
    SetReportSentCallback([] { WriteLastErrorReportTime(); });
    const std::string commandLine = GetCommandLineA();
    if (commandLine.find("/SHOWNORES") != std::string::npos) {
        MessageBoxA(nullptr,
                    TranslateText("Can't find the resource file! Please reinstall screensaver.").c_str(),
                    TranslateText("Error!").c_str(), MB_ICONERROR);
        ExitProcess(0);
    }
    if (commandLine.find("/SHOWEXCEPTION") != std::string::npos)
        RunCrashReportMode();
    if (FAILED(AcquireSingleInstance())) {
        if (m_bTestingMode)
            ReportTestingModeEnd("another instance of this mode holds its mutex and did not end");
        return E_FAIL;
    }
    CreateSignalEvents();
    if (!m_bTestingMode)
        crt::srand(static_cast<unsigned>(std::time(nullptr)));
    SetWindowTitle();
    OpenLogAndWriteHeader();
    // Only a crash takes the report path: the error callback stays empty, so a failed
    // start-up check ends Create without a report.
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&CrashReportFilter);
    SetPostCrashCallback(&OnCrashReport);

    LoadTuningDefaults(m_Tuning);
    std::string installation;
    ReadRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), "AppPath", installation, true);
    LogPrintf("Installation directory: %s\n", installation.c_str());
    m_Tuning.SetChangeHandler(this);
    ReadSettings();
    CopySettingsToBase();
    m_uReloadMessage = RegisterWindowMessageA(kReloadMessage);
    if (SettingInt(m_Settings, "DisableMonitorSleep") != 0)
        m_bDisableMonitorSleep = TRUE;
    if (m_bWallpaperMode && IsStartedByShell()) {
        LogPrintf("Autorun\n");
        Sleep(kAutorunDelay);
    }
    const HRESULT hr = CD3DApplication::Create(instance);
    if (m_bCloseWhileLoading) {
        // The close the loading took out: Run starts with the ordinary close sequence.
        m_bCloseWhileLoading = false;
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    return hr < 0 ? hr : 0;
}

// Owns the mode's mutex: asks an instance that holds it to quit, waits a second, ends
// the other renderers, then retries for about five seconds. E_FAIL when the mutex stays
// taken.
HRESULT CScreensaverApp::AcquireSingleInstance()
{
    const char* mutexName = m_bWallpaperMode ? kWallpaperMutex : kScreensaverMutex;
    const char* eventName = m_bWallpaperMode ? kWallpaperEvent : kScreensaverEvent;
    m_hInstanceMutex = CreateMutexA(nullptr, TRUE, mutexName);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return 0;

    if (HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName)) {
        SetEvent(quit);
        CloseHandle(quit);
    }
    WaitForSingleObject(m_hInstanceMutex, kQuitWait);
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = CreateMutexA(nullptr, TRUE, mutexName);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return 0;

    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    TerminateOtherInstances();
    for (int attempt = 0; attempt < kMutexRetries; ++attempt) {
        m_hInstanceMutex = CreateMutexA(nullptr, TRUE, mutexName);
        if (m_hInstanceMutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS)
            return 0;
        if (m_hInstanceMutex != nullptr)
            CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
        Sleep(kMutexRetryDelay);
    }
    return E_FAIL;
}

// The quit event of this mode; the wallpaper's pause event, which a starting
// screensaver sets.
void CScreensaverApp::CreateSignalEvents()
{
    m_hQuitEvent =
        CreateEventA(nullptr, FALSE, FALSE, m_bWallpaperMode ? kWallpaperEvent : kScreensaverEvent);
    if (m_bWallpaperMode) {
        m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, kPauseEvent);
    } else if (HANDLE pause = OpenEventA(EVENT_MODIFY_STATE, FALSE, kPauseEvent)) {
        SetEvent(pause);
        CloseHandle(pause);
    }
}

// The mode's product name directly followed by the copyright notice of this year.
void CScreensaverApp::SetWindowTitle()
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const std::string& product = m_bWallpaperMode ? m_strWallpaperName : m_strScreensaverName;
    m_strWindowTitle = product + FormatString("\xA9%u Tarnwick", static_cast<unsigned>(now.wYear));
}

std::string CScreensaverApp::LogFilePath() const
{
    if (ReadMakerText("DisableLogging") == "1")
        return std::string();
    std::string folder = ReadMakerText("LogsRootDir");
    if (folder.empty()) {
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        folder = system;
    }
    if (folder.back() != '\\')
        folder += '\\';
    return folder + m_strName + ".log";
}

void CScreensaverApp::OpenLogAndWriteHeader()
{
    if (const std::string path = LogFilePath(); !path.empty())
        OpenLogFile(path, ReadMakerText("LogsRootDir").empty());
    const std::string& product = m_bWallpaperMode ? m_strWallpaperName : m_strScreensaverName;
    LogPrintf("%s %s (%s %s)\n", product.c_str(), m_strVersion.c_str(), __DATE__, __TIME__);
    LogPrintf("Architecture: x86\n");
    LogPrintf("Build Hash: %s\n", GetBuildHash().c_str());
}

void CScreensaverApp::CopySettingsToBase()
{
    m_dwCurrentMonitor = static_cast<DWORD>(SettingInt(m_Settings, "CurMonitor"));
    m_bMultiHead = SettingInt(m_Settings, "EnableMultiMonitorMode") != 0;
    m_bBlackScreens = SettingInt(m_Settings, "ShowBlackScreens") != 0;
    m_bAntialiasing = SettingInt(m_Settings, "EnableAntialiasing") != 0;
    m_dwMultisampleQuality = static_cast<DWORD>(SettingInt(m_Settings, "AntialiasingQualityLevel"));
}
