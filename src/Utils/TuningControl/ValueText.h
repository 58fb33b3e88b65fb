// Number helpers shared by the values and the file writer.
#pragma once

#include <cstdint>
#include <cstdarg>
#include <optional>
#include <string>

namespace Tuning {

// 10 to the power exponent, computed in float as the editor steps and the file shows it.
float PowerOfTen(int32_t exponent);
// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
// The printf text of a va_list; nothing when the format cannot be applied.
std::optional<std::string> FormatArgs(const char* format, va_list args);

} // namespace Tuning
