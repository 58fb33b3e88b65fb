// The start-up report: date, processor, Windows, administrator rights, screensaver.
#include "SystemReport.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/AppTime.h"
#include "Platform/Win32/Security.h"
#include "Platform/Windows/SystemParameters.h"

namespace {

const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

// Membership of the calling thread's token in the built-in Administrators group.
bool UserIsAdministrator()
{
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // Builds the SID from two subauthorities, the built-in domain and the administrators alias. It
    // is allocated by the system and has to go back through FreeSid.
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                  0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // A null token means the thread's impersonation token or, without one, that of the process.
    // Under UAC an unelevated process gets "no" here even when its user belongs to the group.
    const bool answered = CheckTokenMembership(nullptr, administrators, &member) != FALSE;
    FreeSid(administrators);
    return answered && member;
}

void LogScreensaverSettings()
{
    BOOL active = FALSE;
    // Each setting is logged only when its query succeeds, so a failed query leaves its line out
    // instead of showing the preset value.
    if (SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0))
        LogPrintf("Screensaver active: %s\n", YesNo(active != FALSE));
    int timeout = 0;
    // Windows gives this timeout in seconds.
    if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0))
        LogPrintf("Screensaver timeout: %i\n", timeout);
}

} // namespace

void LogSystemReport()
{
    const SYSTEMTIME now = GetAppLocalTime();
    // The width of two is a minimum, so the year prints in full. The number after it is the
    // weekday counted from Sunday as 0: a Tuesday shows as 02.
    LogPrintf("Local date/time: %02u.%02u.%02u %02u %02u:%02u:%02u\n", now.wDay, now.wMonth, now.wYear,
              now.wDayOfWeek, now.wHour, now.wMinute, now.wSecond);
    LogProcessorReport();
    const std::string windows = GetWindowsDescription() + "\n";
    LogPrintf("%s", windows.c_str());
    LogPrintf("User has administrative rights: %s\n", YesNo(UserIsAdministrator()));
    LogScreensaverSettings();
}
