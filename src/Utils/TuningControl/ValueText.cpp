/*
 * Computes powers of ten in float and builds printf text in two passes, one to measure and one to
 * write.
 */
#include "ValueText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Tuning {

float PowerOfTen(int32_t exponent)
{
    return std::pow(10.0f, static_cast<float>(exponent));
}

std::optional<std::string> FormatArgs(const char* format, va_list args)
{
    va_list count;
    // Measuring uses up a va_list, so it works on a copy and leaves args for the writing pass.
    va_copy(count, args);
    const int length = std::vsnprintf(nullptr, 0, format, count);
    va_end(count);
    if (length < 0)
        return std::nullopt;
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatArgs(format, args).value_or(std::string());
    va_end(args);
    return text;
}

} // namespace Tuning
