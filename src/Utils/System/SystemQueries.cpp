#include "Engine/Utils/System/SystemQueries.h"

#include "Platform/Win32/Locale.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/Security.h"
#include "Platform/Win32/SystemInfo.h"

#include <cstdlib>
#include <string>

namespace {

// The pseudo handle that stands for the calling process.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(intptr_t{-1});

// A function looked up by name in kernel32, or null.
template <typename Function> Function* Kernel32Function(const char* name)
{
    HMODULE kernel32 = GetModuleHandleA("kernel32");
    if (kernel32 == nullptr)
        return nullptr;
    FARPROC found = GetProcAddress(kernel32, name);
    // Through the generic function pointer type, which any function pointer converts to.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(found));
}

// The user's locale value as text; empty when it can't be read.
std::string UserLocaleValue(LCTYPE type)
{
    char value[16] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, value, sizeof value) == 0)
        return {};
    return value;
}

} // namespace

bool Is64BitWindows()
{
    auto* getNativeSystemInfo = Kernel32Function<void(LPSYSTEM_INFO)>("GetNativeSystemInfo");
    if (getNativeSystemInfo == nullptr)
        return false;
    SYSTEM_INFO info{};
    getNativeSystemInfo(&info);
    auto* isWow64Process = Kernel32Function<BOOL(HANDLE, PBOOL)>("IsWow64Process");
    if (isWow64Process == nullptr)
        return false;
    BOOL wow64 = FALSE;
    return isWow64Process(kCurrentProcess, &wow64) && wow64;
}

bool IsUserAdmin()
{
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                  0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

bool Is24HourClock()
{
    return UserLocaleValue(LOCALE_ITIME) == "1";
}

bool CheckUserGeoLocation()
{
    const std::string value = UserLocaleValue(LOCALE_IGEOID);
    if (value.empty())
        return true;
    const long geoId = std::strtol(value.c_str(), nullptr, 10);
    return geoId != 24 && geoId != 244;
}
