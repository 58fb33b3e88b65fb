// Device values the gl backend has no GL form for. Each kind and value is written to
// stderr once, as skipped draws are, and the draw goes on with the kind's default.
#pragma once

#include "Platform/GL/GLApi.h"
#include "Platform/Types.h"

namespace Platform {

// Logs `value` of `kind` (a name such as "blend factor") the first time it is seen and
// answers fallback.
GLenum UnknownValue(const char* kind, DWORD value, GLenum fallback);

} // namespace Platform
