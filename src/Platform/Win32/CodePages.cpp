/*
 * Converts text between bytes and UTF-16 in both directions. Each public function checks its
 * arguments, converts the whole input into a temporary string and passes that to a shared last
 * step, which reports the size or copies the result, so a failed call leaves the output buffer
 * untouched. The character decoders signal bad input with an empty optional, and the loops around
 * them either give up or put in U+FFFD, as the caller's flags ask. Single-byte pages share one
 * scheme: ASCII maps to itself, and a table covers the bytes from 0x80 up.
 */
#include "Platform/Win32/CodePages.h"

#include "Platform/Win32/CodePageTables.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Locale.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Platform::CodePageTables::UpperHalf;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kSystemDefaultChar = '?';

// Gives null for UTF-8 and for unknown pages. CP_ACP is resolved first, and since GetACP answers
// only 1251 or 1252, it finds a table in each case.
const UpperHalf* SingleByteTable(UINT codePage)
{
    if (codePage == CP_ACP)
        codePage = GetACP();
    switch (codePage) {
    case 1252:
        return &Platform::CodePageTables::kCp1252;
    case 1251:
        return &Platform::CodePageTables::kCp1251;
    default:
        return nullptr;
    }
}

// Both conversions call this before anything else uses the page; that check is what lets them
// dereference SingleByteTable's result later without a null test.
bool IsKnownCodePage(UINT codePage)
{
    return codePage == CP_UTF8 || SingleByteTable(codePage) != nullptr;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Copies the converted text into the caller's buffer, or reports its size when the
// buffer size is 0.
template <typename Unit, typename Text> int Deliver(const Text& converted, Unit* output, int outputSize)
{
    // The public functions reject empty input and every character read yields at least one unit,
    // so the size is at least 1 and a result of 0 can only mean failure.
    const auto needed = static_cast<int>(converted.size());
    if (outputSize == 0)
        return needed;
    if (needed > outputSize)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // No terminator is added: the output ends in zero only if the converted input included one.
    std::copy(converted.begin(), converted.end(), output);
    return needed;
}

// --- UTF-8 to UTF-16 -------------------------------------------------------------

// The range the second byte of a sequence must fall in, which rules out overlong
// forms, surrogates and values above U+10FFFF.
struct LeadByte {
    // Bytes in the whole sequence, the lead included: 2 to 4.
    int length;
    unsigned char secondMin;
    unsigned char secondMax;
};

// Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms, and
// 0xF5 and up would pass U+10FFFF, so none of them is a lead.
std::optional<LeadByte> ClassifyLead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return LeadByte{2, 0x80, 0xBF};
    // E0 A0 80 is U+0800, the first character that needs three bytes.
    if (lead == 0xE0)
        return LeadByte{3, 0xA0, 0xBF};
    // Must come before the E1 to EF test, which also includes ED. ED 9F BF is U+D7FF; a second
    // byte of A0 would begin the surrogates.
    if (lead == 0xED)
        return LeadByte{3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return LeadByte{3, 0x80, 0xBF};
    // F0 90 80 80 is U+10000, the first character that needs four bytes.
    if (lead == 0xF0)
        return LeadByte{4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return LeadByte{4, 0x80, 0xBF};
    // F4 8F BF BF is U+10FFFF, the last valid character.
    if (lead == 0xF4)
        return LeadByte{4, 0x80, 0x8F};
    return std::nullopt;
}

void AppendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // The remaining 20 bits are split in two halves of ten: U+1F600 leaves 0xF600, which gives
    // D83D and DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// Decodes one character at `pos` and moves past it. An invalid sequence yields
// nothing and moves past its longest valid-looking start (at least one byte).
std::optional<char32_t> DecodeUtf8(const unsigned char* text, size_t size, size_t& pos)
{
    const unsigned char lead = text[pos++];
    if (lead < 0x80)
        return lead;
    const auto kind = ClassifyLead(lead);
    if (!kind)
        return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // starts with 2, grows to 0x82 and ends as 0x20AC.
    char32_t codePoint = lead & (0xFF >> (kind->length + 1));
    for (int i = 1; i < kind->length; ++i) {
        if (pos >= size)
            return std::nullopt;
        const unsigned char next = text[pos];
        const unsigned char min = i == 1 ? kind->secondMin : 0x80;
        const unsigned char max = i == 1 ? kind->secondMax : 0xBF;
        // The offending byte is not consumed, so the next call reads it afresh: E2 82 41 yields
        // one invalid result and then the letter A.
        if (next < min || next > max)
            return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++pos;
    }
    return codePoint;
}

std::optional<std::u16string> Utf8ToUtf16(const unsigned char* text, size_t size, bool failOnInvalid)
{
    std::u16string out;
    size_t pos = 0;
    while (pos < size) {
        const auto codePoint = DecodeUtf8(text, size, pos);
        // In strict mode the first bad sequence discards everything converted so far.
        if (!codePoint && failOnInvalid)
            return std::nullopt;
        AppendUtf16(out, codePoint.value_or(kReplacement));
    }
    return out;
}

// Each byte gives exactly one unit, so the output size is known beforehand and no input can be
// invalid.
std::u16string SingleByteToUtf16(const UpperHalf& table, const unsigned char* text, size_t size)
{
    std::u16string out(size, u'\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = text[i] < 0x80 ? text[i] : table[text[i] - 0x80];
    return out;
}

// --- UTF-16 to bytes -------------------------------------------------------------

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Reads one character at `pos` and moves past it: a BMP unit, a surrogate pair or a
// whole character held in one 32-bit unit. Nothing for an unpaired surrogate or a
// value beyond U+10FFFF.
std::optional<char32_t> ReadUtf16(const WCHAR* text, size_t size, size_t& pos)
{
    const auto unit = static_cast<char32_t>(text[pos++]);
    if (IsHighSurrogate(unit) && pos < size && IsLowSurrogate(static_cast<char32_t>(text[pos]))) {
        const auto low = static_cast<char32_t>(text[pos++]);
        // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, or U+1F600.
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    // Only the lone surrogate has been consumed, so the unit after it is still read as a character
    // of its own.
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit > 0x10FFFF)
        return std::nullopt;
    return unit;
}

// Takes only values from ReadUtf16 or the replacement character, so four bytes are enough. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::optional<std::string> Utf16ToUtf8(const WCHAR* text, size_t size, bool failOnInvalid)
{
    std::string out;
    size_t pos = 0;
    while (pos < size) {
        const auto codePoint = ReadUtf16(text, size, pos);
        if (!codePoint && failOnInvalid)
            return std::nullopt;
        AppendUtf8(out, codePoint.value_or(kReplacement));
    }
    return out;
}

std::optional<char> EncodeSingleByte(const UpperHalf& table, WCHAR unit)
{
    // wchar_t is signed on some platforms; without the lower bound a negative unit would pass as
    // ASCII.
    if (unit >= 0 && unit < 0x80)
        return static_cast<char>(unit);
    const auto found = std::find(table.begin(), table.end(), static_cast<char32_t>(unit));
    if (found == table.end())
        return std::nullopt;
    // The position in the table is the byte's distance from 0x80: an entry found at index 5
    // becomes 0x85.
    return static_cast<char>(0x80 + (found - table.begin()));
}

// Each UTF-16 unit becomes one byte, so a surrogate pair gives two default characters.
std::string Utf16ToSingleByte(const UpperHalf& table, const WCHAR* text, size_t size, char defaultChar,
                              bool& usedDefault)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        const auto byte = EncodeSingleByte(table, text[i]);
        // The flag is only ever raised here, so the caller has to start it at false.
        usedDefault = usedDefault || !byte;
        out[i] = byte.value_or(defaultChar);
    }
    return out;
}

// The zero is counted too, so "ab" gives 3 and the terminator is converted along with the text.
template <typename Unit> size_t LengthWithTerminator(const Unit* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length + 1;
}

} // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar)
{
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr) || !IsKnownCodePage(CodePage))
        return Fail(ERROR_INVALID_PARAMETER);
    // Precomposed output is a choice only for the single-byte pages; with UTF-8 that flag is an
    // error.
    const DWORD allowed = CodePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
    if ((dwFlags & ~allowed) != 0)
        return Fail(ERROR_INVALID_FLAGS);

    // Plain char may be signed, and the range tests and table index need values from 0 to 255.
    const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    // With an explicit length the text needs no terminator, and zeros inside it are converted like
    // other characters.
    const size_t size =
        cbMultiByte == -1 ? LengthWithTerminator(lpMultiByteStr) : static_cast<size_t>(cbMultiByte);
    // MB_ERR_INVALID_CHARS is accepted but changes nothing on this path, because every byte has a
    // mapping.
    if (CodePage != CP_UTF8)
        return Deliver(SingleByteToUtf16(*SingleByteTable(CodePage), bytes, size), lpWideCharStr,
                       cchWideChar);
    const auto converted = Utf8ToUtf16(bytes, size, (dwFlags & MB_ERR_INVALID_CHARS) != 0);
    if (!converted)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    return Deliver(*converted, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && lpMultiByteStr == nullptr) || !IsKnownCodePage(CodePage))
        return Fail(ERROR_INVALID_PARAMETER);
    const size_t size =
        cchWideChar == -1 ? LengthWithTerminator(lpWideCharStr) : static_cast<size_t>(cchWideChar);

    if (CodePage == CP_UTF8) {
        if ((dwFlags & ~WC_ERR_INVALID_CHARS) != 0)
            return Fail(ERROR_INVALID_FLAGS);
        // UTF-8 can express every character: a default character makes no sense.
        if (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)
            return Fail(ERROR_INVALID_PARAMETER);
        const auto converted = Utf16ToUtf8(lpWideCharStr, size, (dwFlags & WC_ERR_INVALID_CHARS) != 0);
        if (!converted)
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return Deliver(*converted, lpMultiByteStr, cbMultiByte);
    }

    constexpr DWORD kSingleByteFlags =
        WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
    if ((dwFlags & ~kSingleByteFlags) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    // Only the first byte of the caller's default string is used.
    const char defaultChar = lpDefaultChar != nullptr ? lpDefaultChar[0] : kSystemDefaultChar;
    bool usedDefault = false;
    const std::string converted =
        Utf16ToSingleByte(*SingleByteTable(CodePage), lpWideCharStr, size, defaultChar, usedDefault);
    // Stored before delivery, so the caller gets the answer even when it only asks for the size or
    // its buffer is too small.
    if (lpUsedDefaultChar != nullptr)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    return Deliver(converted, lpMultiByteStr, cbMultiByte);
}

UINT GetACP()
{
    // The ANSI code page follows the user's language as the system's follows its own.
    constexpr UINT kCyrillic = 1251;
    constexpr UINT kWestern = 1252;
    constexpr std::string_view kCyrillicLanguages[] = {"ru", "uk", "be", "bg", "sr", "mk"};
    // The whole string must equal one of the listed codes; any other language falls to 1252.
    const std::string language = Platform::UserLanguage();
    return std::find(std::begin(kCyrillicLanguages), std::end(kCyrillicLanguages), language) !=
                   std::end(kCyrillicLanguages)
               ? kCyrillic
               : kWestern;
}
