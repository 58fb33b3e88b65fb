// The expression of an #if or #elif line: integers, macro names (their value; 0 when
// not a number or not defined), defined(NAME) and defined NAME, ! && || == != < > <= >=
// and parentheses. Nesting is bounded, so no expression exhausts the stack.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Effect {

// The value, or nothing with the reason in `error`.
std::optional<long> EvaluateCondition(std::string_view text, const std::map<std::string, std::string>& macros,
                                      std::string& error);

} // namespace Platform::Effect
