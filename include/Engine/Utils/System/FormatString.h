// printf into a string.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>

// The formatted text when it has 1 to 4,090 characters; an empty string for empty
// output, longer output and formatting errors.
[[gnu::format(printf, 1, 2)]] std::string FormatString(const char* format, ...);

// The same with the format held in a string object.
template <typename String, typename... Args>
    requires std::same_as<std::remove_cvref_t<String>, std::string>
std::string FormatString(const String& format, Args... args)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    return FormatString(format.c_str(), args...);
#pragma GCC diagnostic pop
}
