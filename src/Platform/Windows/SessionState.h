// Named integer settings shared by the processes of one session, kept beside the
// named kernel objects ("session-state" in GLIMM_OBJECTS_DIR): what
// SystemParametersInfoA and the desktop composition calls read and write.
// Without a usable session folder the values live in the process.
#pragma once

#include "Platform/Types.h"

#include <string>

namespace Platform::SessionState {

// The value, or `fallback` when it was never set.
LONG Get(const std::string& name, LONG fallback);
void Set(const std::string& name, LONG value);
// Sets the value and returns the one before (or `fallback`), in one step.
LONG Exchange(const std::string& name, LONG value, LONG fallback);

} // namespace Platform::SessionState
