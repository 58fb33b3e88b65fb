// The registry: Reg*A functions over a persistent file store shared by processes.
//
// Each root key (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER) is one file in the store
// folder: environment variable GLIMM_REGISTRY_DIR, else "GlimmWyldra/registry" in the
// user's configuration folder ($XDG_CONFIG_HOME, else ~/.config). Every change
// re-reads the file under an exclusive lock and replaces it atomically, so processes
// writing at once lose nothing and a crash mid-write leaves the previous content.
// There is one registry view: KEY_WOW64_64KEY and KEY_WOW64_32KEY are accepted.
#pragma once

#include "Platform/Kernel/Handles.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Types.h"

// The last-write time of key queries: the store keeps none, the argument is left untouched.
struct FILETIME;
using PFILETIME = FILETIME*;

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

// Predefined roots: 32-bit values sign-extended into the handle.
inline constexpr HandleConstant<HKEY> HKEY_CLASSES_ROOT{static_cast<int32_t>(0x80000000u)};
inline constexpr HandleConstant<HKEY> HKEY_CURRENT_USER{static_cast<int32_t>(0x80000001u)};
inline constexpr HandleConstant<HKEY> HKEY_LOCAL_MACHINE{static_cast<int32_t>(0x80000002u)};
inline constexpr HandleConstant<HKEY> HKEY_USERS{static_cast<int32_t>(0x80000003u)};

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Key access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyExA options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Error codes particular to the registry.

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegCloseKey(HKEY hKey);
LSTATUS RegFlushKey(HKEY hKey);

// Stores exactly cbData bytes: nothing is added to a text without its terminating zero.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Deletes a key that has no sub keys (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

// Sub keys enumerate in name order (without case), values in the order they were created.
LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime);

inline constexpr DWORD REG_NOTIFY_CHANGE_NAME = 0x00000001;
inline constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 0x00000002;
inline constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 0x00000004;
inline constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 0x00000008;

// Watches a key (opened with KEY_NOTIFY) once: sub keys added or removed
// (REG_NOTIFY_CHANGE_NAME) or values set or deleted (REG_NOTIFY_CHANGE_LAST_SET),
// by any process; with bWatchSubtree also below the key. Asynchronous: hEvent is set
// at the next change, or when the key handle closes, within about 20 ms. Otherwise
// the call returns at the next change.
LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous);

// The names without the A suffix, as code built for ANSI writes them.
inline LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    return RegOpenKeyExA(key, subKey, options, access, result);
}
inline LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                              REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                              LPDWORD disposition)
{
    return RegCreateKeyExA(key, subKey, reserved, className, options, access, security, result, disposition);
}
inline LSTATUS RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    return RegSetValueExA(key, name, reserved, type, data, size);
}
inline LSTATUS RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                               LPDWORD size)
{
    return RegQueryValueExA(key, name, reserved, type, data, size);
}
inline LSTATUS RegDeleteValue(HKEY key, LPCSTR name)
{
    return RegDeleteValueA(key, name);
}
inline LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey)
{
    return RegDeleteKeyA(key, subKey);
}
inline LSTATUS RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size)
{
    return RegEnumKeyA(key, index, name, size);
}
inline LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD size, LPDWORD reserved,
                            LPSTR className, LPDWORD classSize, PFILETIME lastWrite)
{
    return RegEnumKeyExA(key, index, name, size, reserved, className, classSize, lastWrite);
}
inline LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                            LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return RegEnumValueA(key, index, name, nameSize, reserved, type, data, dataSize);
}
inline LSTATUS RegQueryInfoKey(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD reserved,
                               LPDWORD subKeys, LPDWORD maxSubKey, LPDWORD maxClass, LPDWORD values,
                               LPDWORD maxValueName, LPDWORD maxValue, LPDWORD security, PFILETIME lastWrite)
{
    return RegQueryInfoKeyA(key, className, classSize, reserved, subKeys, maxSubKey, maxClass, values,
                            maxValueName, maxValue, security, lastWrite);
}

namespace Platform::RegistryTestHooks {

// Makes a root refuse every change (and every open for writing) with
// ERROR_ACCESS_DENIED, as HKEY_LOCAL_MACHINE does for an ordinary user. In-process.
void SetReadOnly(HKEY root, bool readOnly);

} // namespace Platform::RegistryTestHooks
