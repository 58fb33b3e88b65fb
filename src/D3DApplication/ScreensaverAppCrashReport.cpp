// The shell's side of the crash report: what the crashed process does after its dump,
// the day stamp of a sent report, and the report mode of "/SHOWEXCEPTION".
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "CrashReportFilter.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Win32/Locale.h"
#include "Platform/Windows/Window.h"
#include "SendCrashReport.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kLastReportValue = "LastErrorReportTime";
constexpr const char* kReportDayPicture = "ddMMyy";
constexpr const char* kReportModeSwitch = " /SHOWEXCEPTION";

std::string ReportKey()
{
    return std::string(CScreensaverApp::kMakerKey) + "\\" + GetProductNameForReports();
}

// Today as "ddMMyy"; empty when the date cannot be written.
std::string TodayText()
{
    char text[16] = {};
    if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, kReportDayPicture, text, sizeof text) == 0)
        return {};
    return text;
}

bool ReportSentToday()
{
    std::string stored;
    ReadRegistryString(HKEY_LOCAL_MACHINE, ReportKey().c_str(), kLastReportValue, stored, true);
    const std::string today = TodayText();
    return !today.empty() && stored == today;
}

// The program again in report mode; false when it cannot be started.
bool StartReportProcess(const std::string& program)
{
    std::string command = "\"" + program + "\"" + kReportModeSwitch;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace

void CScreensaverApp::OnCrashReport()
{
    if (ReportSentToday())
        EndCrashReportProcess();
    char program[MAX_PATH] = {};
    if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0)
        EndCrashReportProcess();
    // The report process reads the log: it must be complete and closed.
    GetProgramLog().Close();
    if (StartReportProcess(program))
        EndCrashReportProcess();
    SendCrashReport({GetProgramLog().GetName(), MiniDumpPath()}, GetProductNameForReports());
}

LONG CScreensaverApp::WriteLastErrorReportTime()
{
    const std::string today = TodayText();
    HKEY key = nullptr;
    const LONG created =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, ReportKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (created != static_cast<LONG>(ERROR_SUCCESS))
        return created;
    RegSetValueExA(key, kLastReportValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(today.c_str()),
                   static_cast<DWORD>(today.size() + 1));
    RegFlushKey(key);
    return RegCloseKey(key);
}

void CScreensaverApp::RunCrashReportMode()
{
    // The crashed run's log is where this run's would be; with logging off there is none.
    const std::vector<std::string> files{LogFilePath(), MiniDumpPath()};
    ReadSettings();
    SendCrashReport(files, GetProductNameForReports());
}
