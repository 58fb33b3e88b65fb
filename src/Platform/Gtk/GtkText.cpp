/*
 * Converts text between the ANSI code page and UTF-8 by way of UTF-16, because each Win32
 * conversion call has wide characters on one side.
 */
#include "GtkText.h"

#include "Platform/Win32/CodePages.h"

#include <vector>

namespace Platform::GtkView {

namespace {

std::string Convert(const std::string& text, UINT from, UINT to)
{
    // MultiByteToWideChar rejects a length of 0, so empty text never reaches it.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // Without a buffer the call only returns the size needed.
    const int units = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    MultiByteToWideChar(from, 0, text.data(), length, wide.data(), units);
    const int bytes = WideCharToMultiByte(to, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, wide.data(), units, converted.data(), bytes, nullptr, nullptr);
    return converted;
}

} // namespace

std::string AnsiToUtf8(const std::string& ansi)
{
    return Convert(ansi, CP_ACP, CP_UTF8);
}

std::string Utf8ToAnsi(const std::string& utf8)
{
    return Convert(utf8, CP_UTF8, CP_ACP);
}

} // namespace Platform::GtkView
