/*
 * Stores each profile integer as one SessionState entry, with section and key folded into a single
 * lower-case name; the reader and the setter must both build that name through StateName to meet
 * at the same entry.
 */
#include "Platform/Windows/ProfileSettings.h"

#include "Platform/Windows/SessionState.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// "profile:<section>:<key>" in lower case, beside the session's other values.
std::string StateName(std::string_view section, std::string_view key)
{
    std::string name = "profile:" + std::string(section) + ":" + std::string(key);
    // The lambda takes unsigned char because std::tolower is undefined for a negative argument
    // other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

} // namespace

UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault)
{
    if (lpAppName == nullptr || lpKeyName == nullptr)
        return static_cast<UINT>(nDefault);
    return static_cast<UINT>(Platform::SessionState::Get(StateName(lpAppName, lpKeyName), nDefault));
}

namespace Platform {

void SetProfileInt(std::string_view section, std::string_view key, int value)
{
    SessionState::Set(StateName(section, key), value);
}

} // namespace Platform
