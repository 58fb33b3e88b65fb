// Checks made before glslang reads a text: shapes of source that crash glslang 12 or
// exhaust its stack are refused with an error line instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform::Hlsl {

// Brackets that do not pair up (glslang crashes on some), or brackets or unary
// operators nested deeper than any shader needs (glslang parses them by recursion).
std::optional<std::string> BadNesting(std::string_view source);

// A global variable declared again under a name a global of another type (or
// array size, or a structure) already has: glslang's global uniform block cannot
// take it and crashes.
std::optional<std::string> RedeclaredGlobal(std::string_view source);

// A parameter of the entry point without a name: glslang crashes placing its input.
std::optional<std::string> UnnamedEntryParameter(std::string_view source, std::string_view entryPoint);

} // namespace Platform::Hlsl
