// The text conversions of the localisation: every result is sized from its input.
#pragma once

#include "Platform/Types.h"

#include <string>

// Text in the system's ANSI code page to UTF-8.
std::string AnsiToUtf8(const std::string& text);
// UTF-8 to the code page; characters the code page lacks become its default character.
// Empty when the code page is not known.
std::string Utf8ToCodepage(const std::string& text, UINT codepage);
// UTF-8 to UTF-16 text (one unit per wchar_t).
std::wstring Utf8ToWide(const std::string& text);
// UTF-16 text to the code page, with the default character for what it lacks.
std::string WideToCodepage(const std::wstring& text, UINT codepage);
