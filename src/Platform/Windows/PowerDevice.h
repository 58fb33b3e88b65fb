// The "\\.\LCD" device that CreateFileA opens: a handle whose object reports the
// monitor's power state.
#pragma once

#include "Platform/Types.h"

namespace Platform::Power {

// A new handle to the monitor device; INVALID_HANDLE_VALUE (ERROR_FILE_NOT_FOUND)
// when the machine has none.
HANDLE OpenMonitorDevice();

} // namespace Platform::Power
