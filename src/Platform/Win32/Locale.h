// Locale settings of the user: GetLocaleInfoA for the values the system reads.
//
// The user's locale comes from GLIMM_LOCALE, else LC_ALL, else LANG, in the POSIX
// form "language_TERRITORY[.codeset][@modifier]". A locale without a territory (C,
// POSIX, unset) reads as English (United States), the Windows default.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Time.h"

#include <string>

using LCID = DWORD;
using LCTYPE = DWORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// "0": 12-hour clock with AM/PM; "1": 24-hour clock.
inline constexpr LCTYPE LOCALE_ITIME = 0x00000023;
// The geographical location identifier as decimal text ("244" for the United States).
inline constexpr LCTYPE LOCALE_IGEOID = 0x0000005B;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;

// Writes the value with its terminating zero into lpLCData and returns the
// characters written, zero included. cchData 0 asks for the size only. 0 on
// failure: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS.
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);

// The date (null: today, GetLocalTime) written by the picture lpFormat: "d"/"dd" the
// day and "M"/"MM" the month without/with a leading zero, "y" the year's last digit,
// "yy" its last two, "yyyy" (three or more) the whole year; text in single quotes
// as it stands ("''" is one quote), every other character too. The layer knows no
// day or month names, eras or the locale's own pictures: "ddd", "MMM", "g" and a
// null picture fail with ERROR_INVALID_PARAMETER, flags with ERROR_INVALID_FLAGS.
// The result and the buffer size count the terminating zero; cchDate 0 asks for
// the size only. 0 on failure (ERROR_INSUFFICIENT_BUFFER when it does not fit).
int GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                   int cchDate);

namespace Platform {

// The language part of the user's locale in lower case ("ru" of "ru_RU.UTF-8");
// "en" when the locale names none.
std::string UserLanguage();

} // namespace Platform
