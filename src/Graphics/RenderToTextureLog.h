// The failure line of the render targets: "Error in <module>, line <code>", where the
// code names the step that failed (the codes are fixed; log readers know them).
#pragma once

#include "Engine/Utils/Log/LogPrintf.h"

namespace RenderToTextureLog {

inline constexpr const char* kModule = "src/Graphics/RenderToTexture.cpp";

enum ELine : unsigned {
    kDepthBuffer = 333,
    kNotInitialised = 368,
    kSaveViewport = 379,
    kSaveTarget = 386,
    kSaveDepth = 393,
    kSetTarget = 414,
    kSetViewport = 427,
    kRestoreTarget = 454,
    kRestoreViewport = 464,
    kCreate = 559,
    kAdjust = 583,
};

inline void LogError(unsigned line)
{
    LogPrintf("Error in %s, line %u\n", kModule, line);
}

} // namespace RenderToTextureLog
