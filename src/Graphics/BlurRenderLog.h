// The failure line of the blur, glow and texture-mixer modules: "Error in <source
// file>, line <line>" at the failing call.
#pragma once

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Types.h"

#include <string_view>

namespace BlurRenderLog {

// The file name from the source folder on, as the log has always shown it.
inline const char* SourceName(const char* path)
{
    const std::string_view full(path);
    const size_t at = full.rfind("src/Graphics/");
    return at == std::string_view::npos ? path : path + at;
}

// The caller's own file and line by default.
inline void LogError(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
{
    LogPrintf("Error in %s, line %u\n", SourceName(file), line);
}

// True (logged with the caller's file and line) when the result is a failure.
inline bool Failed(HRESULT hr, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
{
    if (SUCCEEDED(hr))
        return false;
    LogError(file, line);
    return true;
}

} // namespace BlurRenderLog
