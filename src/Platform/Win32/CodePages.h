// Conversion between byte text in a code page and wide (UTF-16) text.
//
// Code pages: UTF-8 (CP_UTF8), Windows-1251, Windows-1252, and CP_ACP, the system's
// ANSI code page (GetACP). WCHAR is 32 bits on Linux, but wide text holds UTF-16
// code units as on Windows: a character above U+FFFF takes a surrogate pair, so counts
// match the system's buffers. For text that comes from a wide literal, a single unit
// holding a whole character above U+FFFF is accepted as that character.
//
// Both functions follow the Win32 contract: a length of -1 means "up to and including
// the terminating zero" (which is then converted and counted), an output size of 0
// asks for the size needed, and 0 is returned on failure with the reason in
// GetLastError: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (null text, length
// 0 or below -1, unknown code page, a default character with UTF-8),
// ERROR_INVALID_FLAGS, ERROR_NO_UNICODE_TRANSLATION (invalid input with
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS).
//
// Without those flags invalid UTF-8 becomes U+FFFD, one for each maximal invalid
// sequence, and an unpaired surrogate becomes U+FFFD in UTF-8. The bytes 1251 and 1252
// leave undefined (0x98 in 1251; 0x81, 0x8D, 0x8F, 0x90, 0x9D in 1252) map to the C1
// control characters of the same value and back, as on Windows, so every byte value
// converts both ways. A character a single-byte code page lacks becomes the default
// character ("?" unless lpDefaultChar gives one) and sets *lpUsedDefaultChar; there is
// no best-fit mapping to similar letters. Not provided: MB_COMPOSITE and
// MB_USEGLYPHCHARS (ERROR_INVALID_FLAGS); WC_COMPOSITECHECK and its companions are
// accepted but compose nothing.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/LastError.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_COMPOSITE = 0x00000002;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

inline constexpr DWORD WC_DISCARDNS = 0x00000010;
inline constexpr DWORD WC_SEPCHARS = 0x00000020;
inline constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// The system's ANSI code page, from the user's locale (Locale.h): 1251 for the
// Cyrillic languages ru, uk, be, bg, sr and mk, else 1252.
UINT GetACP();
