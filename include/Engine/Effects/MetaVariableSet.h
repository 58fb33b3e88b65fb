// The variables a meta effect's scripts can read: name to the 32-bit value the
// material keeps for it, or null for a name bound to nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

using MetaVariableSet = std::map<std::string, uint32_t*>;
