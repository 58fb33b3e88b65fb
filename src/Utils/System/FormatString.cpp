/*
 * Formats printf-style arguments into a string by way of a fixed stack buffer.
 */
#include "Engine/Utils/System/FormatString.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kMaxFormattedLength = 4090;

} // namespace

std::string FormatString(const char* format, ...)
{
    char buffer[4096] = {};
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, so text over the limit yields an empty
    // string, never a truncated one.
    if (length <= 0 || length > kMaxFormattedLength)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}
