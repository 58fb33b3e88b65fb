/*
 * Converts text between code pages by way of UTF-16: the input is widened under its own code page,
 * then narrowed to the wanted one. Each direction calls the system twice, first to measure and
 * then to fill a string of exactly that size. Empty input and a failed measurement both give an
 * empty string, so callers can't tell them apart.
 */
#include "Engine/Utils/Localization/LocalizationConversions.h"

#include "Platform/Win32/CodePages.h"

namespace {

std::wstring MultiByteToWide(const std::string& text, UINT codepage)
{
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(codepage, 0, text.data(), length, nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codepage, 0, text.data(), length, wide.data(), units);
    return wide;
}

} // namespace

std::string WideToCodepage(const std::wstring& text, UINT codepage)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    // The two trailing null arguments must stay null for CP_UTF8, which rejects them otherwise.
    const int bytes = WideCharToMultiByte(codepage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codepage, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::wstring Utf8ToWide(const std::string& text)
{
    return MultiByteToWide(text, CP_UTF8);
}

std::string AnsiToUtf8(const std::string& text)
{
    return WideToCodepage(MultiByteToWide(text, CP_ACP), CP_UTF8);
}

std::string Utf8ToCodepage(const std::string& text, UINT codepage)
{
    return WideToCodepage(Utf8ToWide(text), codepage);
}
