// GetDateFormatA with the numeric pictures of day, month and year.
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Locale.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int kMonthsInYear = 12;

// Century years count only when divisible by 400: 2000 and 2024 are leap years, 1900 is not.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Looks at day, month and year only. The month's range is tested first because wMonth - 1 then
// indexes the table.
bool IsValidDate(const SYSTEMTIME& date)
{
    constexpr int kDaysInMonth[kMonthsInYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.wMonth < 1 || date.wMonth > kMonthsInYear || date.wDay < 1)
        return false;
    const bool leapFebruary = date.wMonth == 2 && IsLeapYear(date.wYear);
    // 29 February 2024 passes against 28 + 1; the same day in 2023 fails against 28.
    return date.wDay <= kDaysInMonth[date.wMonth - 1] + (leapFebruary ? 1 : 0);
}

// Pads with zeros to at least `digits` and does not cut longer values: (7, 2) gives "07", (2024,
// 1) gives "2024".
std::string Number(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", digits, value);
    return text;
}

// One run of the same picture letter; nothing for a picture the layer cannot write.
std::optional<std::string> PictureText(char letter, size_t count, const SYSTEMTIME& date)
{
    constexpr unsigned kOneDigit = 10;
    constexpr unsigned kTwoDigits = 100;
    switch (letter) {
    case 'd':
        // The run's length doubles as the minimum width: "d" writes 7 as "7" and "dd" as "07".
        // Longer runs ask for names and are refused.
        return count <= 2 ? std::optional(Number(date.wDay, static_cast<int>(count))) : std::nullopt;
    case 'M':
        return count <= 2 ? std::optional(Number(date.wMonth, static_cast<int>(count))) : std::nullopt;
    case 'y':
        // For 2005, "y" gives "5", "yy" gives "05" and any longer run gives "2005".
        if (count == 1)
            return Number(date.wYear % kOneDigit, 1);
        if (count == 2)
            return Number(date.wYear % kTwoDigits, 2);
        return Number(date.wYear, 1);
    default:
        return std::nullopt;
    }
}

// The picture written out; nothing when it holds a picture the layer cannot write.
std::optional<std::string> FormatDate(const char* format, const SYSTEMTIME& date)
{
    std::string result;
    // The loop has no step of its own, so each branch must move `at` past what it consumed.
    for (const char* at = format; *at != '\0';) {
        const char letter = *at;
        if (letter == '\'') {
            // Quoted text; a doubled quote is one quote, an unclosed one runs to the end.
            for (++at; *at != '\0'; ++at) {
                // Tested before the single quote, or a doubled one would end the text: 'o''clock'
                // gives o'clock.
                if (*at == '\'' && at[1] == '\'') {
                    result += '\'';
                    ++at;
                } else if (*at == '\'') {
                    ++at;
                    break;
                } else {
                    result += *at;
                }
            }
            continue;
        }
        // 'g' is let through to PictureText, which refuses it, rather than being copied as plain
        // text.
        if (letter != 'd' && letter != 'M' && letter != 'y' && letter != 'g') {
            result += letter;
            ++at;
            continue;
        }
        size_t count = 0;
        while (at[count] == letter)
            ++count;
        const std::optional<std::string> text = PictureText(letter, count, date);
        if (!text)
            return std::nullopt;
        result += *text;
        at += count;
    }
    return result;
}

} // namespace

int GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                   int cchDate)
{
    if (Locale != LOCALE_USER_DEFAULT && Locale != LOCALE_SYSTEM_DEFAULT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME date{};
    if (lpDate != nullptr)
        date = *lpDate;
    else
        GetLocalTime(&date);
    // A null format, an impossible date and an unsupported picture all leave this empty, so one
    // test below reports them.
    const std::optional<std::string> text =
        lpFormat != nullptr && IsValidDate(date) ? FormatDate(lpFormat, date) : std::nullopt;
    if (!text || cchDate < 0 || (cchDate > 0 && lpDateStr == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The terminator is counted: "dd/MM/yyyy" needs 11. A cchDate of 0 asks for this size without
    // touching the buffer.
    const int needed = static_cast<int>(text->size()) + 1;
    if (cchDate == 0)
        return needed;
    if (cchDate < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpDateStr, text->c_str(), static_cast<size_t>(needed));
    return needed;
}
