// The user's profile settings ("win.ini" on Windows): named integers in sections,
// shared by the processes of the session (SessionState.h). Section and key names
// compare without case. Nothing sets a value but a test, so every key reads its
// default at first.
#pragma once

#include "Platform/Types.h"

#include <string_view>

// The value of the key in the section, or nDefault when it was never set.
UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);

// The name without the A suffix, as code built for ANSI writes it.
inline UINT GetProfileInt(LPCSTR section, LPCSTR key, INT fallback)
{
    return GetProfileIntA(section, key, fallback);
}

namespace Platform {

// Sets what GetProfileIntA reads for the key, in every process of the session.
void SetProfileInt(std::string_view section, std::string_view key, int value);

} // namespace Platform
