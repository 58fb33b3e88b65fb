// Taking a whole stand-in library away, for tests of a system without it.
#pragma once

#include <string_view>

namespace Platform {

// LoadLibraryA no longer finds the library and handles to it stop answering;
// RegisterModule (Modules.h) gives it back.
void UnregisterModule(std::string_view module);

} // namespace Platform
