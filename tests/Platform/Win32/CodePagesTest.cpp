/*
 * These tests pin down the two code page conversions, MultiByteToWideChar and WideCharToMultiByte,
 * for pages 1251, 1252, the default page and UTF-8. Most text goes through ToWide and ToBytes,
 * which ask for the size first, allocate exactly that and convert again, so the size query and the
 * real conversion are checked against each other. Tests of failures call the functions directly,
 * because they need control over the buffer size and the length argument. Those tests set the last
 * error to 0 before the call, so that the code read afterwards belongs to that call.
 */
#include "Platform/Win32/CodePages.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace {

// Converts a whole byte string (embedded zeros included) with a size query first.
std::wstring ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0)
{
    // The explicit length leaves the terminator out of the result and lets zeros inside the string
    // through.
    const int size = static_cast<int>(bytes.size());
    // An output size of 0 turns the call into a query for the number of wide characters.
    const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    // A refused conversion returns 0, so the result stays empty and the caller's comparison
    // reports it.
    if (needed > 0) {
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), needed), needed);
    }
    return wide;
}

// The reverse of ToWide, with the same query followed by the conversion. Both calls receive
// defaultChar and usedDefault, so the flag holds the answer of the second call when there is one.
// Callers that pass CP_UTF8 must leave both pointers null, since UTF-8 refuses them.
std::string ToBytes(UINT codePage, const std::wstring& wide, LPCSTR defaultChar = nullptr,
                    BOOL* usedDefault = nullptr)
{
    const int size = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, defaultChar, usedDefault);
    std::string bytes(static_cast<size_t>(needed), '\0');
    if (needed > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), needed, defaultChar,
                                      usedDefault),
                  needed);
    }
    return bytes;
}

std::string AllByteValues()
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

// --- Single-byte code pages ---------------------------------------------------------

TEST(CodePages, SingleBytePagesRoundTripEveryByte)
{
    for (const UINT codePage : {1251u, 1252u, CP_ACP}) {
        SCOPED_TRACE(codePage);
        const std::string bytes = AllByteValues();
        // With MB_ERR_INVALID_CHARS a single unmapped byte would fail the whole string, leaving it
        // empty. The size check below therefore also proves that all 256 bytes have a mapping, and
        // it stops the test before the loop indexes an empty string.
        const std::wstring wide = ToWide(codePage, bytes, MB_ERR_INVALID_CHARS);
        ASSERT_EQ(wide.size(), 256u);
        for (int b = 0; b < 0x80; ++b)
            EXPECT_EQ(wide[static_cast<size_t>(b)], static_cast<wchar_t>(b));
        // Starting from TRUE shows that the conversion itself clears the flag.
        BOOL usedDefault = TRUE;
        EXPECT_EQ(ToBytes(codePage, wide, nullptr, &usedDefault), bytes);
        EXPECT_FALSE(usedDefault);
    }
}

TEST(CodePages, SingleBytePagesMapTheChartsCharacters)
{
    // Each row is checked in both directions. Bytes without a character in the chart, such as 0x98
    // in 1251 or 0x81 in 1252, map to the control character of the same value, which is what lets
    // every byte survive the round trip.
    const struct {
        UINT codePage;
        unsigned char byte;
        wchar_t character;
    } cases[] = {
        {1251, 0x80, 0x0402}, {1251, 0x88, 0x20AC}, {1251, 0x98, 0x0098}, {1251, 0xA8, 0x0401},
        {1251, 0xB9, 0x2116}, {1251, 0xC0, 0x0410}, {1251, 0xDF, 0x042F}, {1251, 0xE0, 0x0430},
        {1251, 0xFF, 0x044F}, {1252, 0x80, 0x20AC}, {1252, 0x81, 0x0081}, {1252, 0x8D, 0x008D},
        {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090}, {1252, 0x9D, 0x009D}, {1252, 0x83, 0x0192},
        {1252, 0x9F, 0x0178}, {1252, 0xA0, 0x00A0}, {1252, 0xE9, 0x00E9}, {CP_ACP, 0x80, 0x20AC},
    };
    for (const auto& c : cases) {
        // Converting the byte to int prints it as a number instead of a raw character.
        SCOPED_TRACE(testing::Message() << c.codePage << " byte " << std::hex << int{c.byte});
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(ToWide(c.codePage, byte), std::wstring(1, c.character));
        EXPECT_EQ(ToBytes(c.codePage, std::wstring(1, c.character)), byte);
    }
    // The default page is 1252, which is why byte 0x80 under CP_ACP is the euro sign in the table,
    // while 1251 has U+0402 there.
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(CodePages, MissingCharactersBecomeTheDefaultCharacter)
{
    // The expected text below is written in two pieces because two question marks followed by an
    // exclamation mark form a trigraph in older C++ modes.
    BOOL usedDefault = FALSE;
    // Cyrillic "Да" in 1252, a Chinese character and a character above U+FFFF (one
    // default character per UTF-16 unit, as the system produces).
    EXPECT_EQ(ToBytes(1252, L"\x0414\x0430!", nullptr, &usedDefault), "?"
                                                                      "?!");
    EXPECT_TRUE(usedDefault);
    // A default character given by the caller replaces the question mark.
    EXPECT_EQ(ToBytes(1252, L"a\x4E2D", "*", &usedDefault), "a*");
    EXPECT_TRUE(usedDefault);
    // The pair D83D DE00 is one character but two units, so two question marks stand between x and
    // y.
    EXPECT_EQ(ToBytes(1252, L"x\xD83D\xDE00y", nullptr, &usedDefault), "x?"
                                                                       "?y");
    // The accented letter is not reduced to a plain e, although 1251 has that letter.
    EXPECT_EQ(ToBytes(1251, L"\x00E9", nullptr, &usedDefault), "?");
    EXPECT_TRUE(usedDefault);
    // Text the code page holds leaves the flag clear.
    EXPECT_EQ(ToBytes(1251, L"\x0414\x0430", nullptr, &usedDefault), "\xC4\xE0");
    // The flag was TRUE after the previous call, so this shows that a clean conversion resets it.
    EXPECT_FALSE(usedDefault);
}

// --- UTF-8 --------------------------------------------------------------------------

TEST(CodePages, Utf8UsesSurrogatePairsAboveTheBasicPlane)
{
    // The literal is split after \xA7 because a hex escape takes in every hex digit that follows,
    // and the a of "ais" is one.
    const std::string utf8 = "Fran\xC3\xA7"
                             "ais \xD0\x94 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::wstring wide = ToWide(CP_UTF8, utf8, MB_ERR_INVALID_CHARS);
    // U+1F600 lies above U+FFFF and comes out as two units: 0x1F600 - 0x10000 is 0xF600, its upper
    // ten bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
    EXPECT_EQ(wide, std::wstring(L"Fran\x00E7"
                                 L"ais \x0414 \x20AC \xD83D\xDE00"));
    // On the way back the pair must be joined into one four-byte sequence, not encoded as two
    // three-byte ones.
    EXPECT_EQ(ToBytes(CP_UTF8, wide), utf8);
    // A whole character in one 32-bit unit, as a wide literal holds it, is encoded too.
    EXPECT_EQ(ToBytes(CP_UTF8, std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
}

TEST(CodePages, InvalidUtf8BecomesReplacementOrFailsWhenAsked)
{
    // The number of replacements follows how far a sequence was still valid. E2 82 is a proper
    // beginning of a three-byte character, so the cut sequence gives one U+FFFD and x is kept. In
    // E0 80 AF the byte 80 may not follow E0, so E0 is replaced alone and the two bytes after it
    // count as stray continuation bytes, three replacements in all.
    const struct {
        const char* bytes;
        const wchar_t* replaced;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a\xFFFD"
         L"b"},
        {"a\xC3", L"a\xFFFD"},                             // truncated at the end
        {"\xC3(", L"\xFFFD("},                             // missing continuation
        {"\xC0\xAF", L"\xFFFD\xFFFD"},                     // overlong
        {"\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},           // overlong, three bytes
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"}, // above U+10FFFF
        {"\xE2\x82"
         "x",
         L"\xFFFD"
         L"x"},              // one replacement for a cut sequence
        {"\x80", L"\xFFFD"}, // lone continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.replaced);
        // Sixteen units are more than any row needs, so the strict call below can't fail for lack
        // of space.
        WCHAR buffer[16];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, -1, buffer, 16), 0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST(CodePages, UnpairedSurrogatesBecomeReplacementOrFailWhenAsked)
{
    // The first text has a high surrogate followed by a letter, the second a low surrogate with
    // nothing before it to pair with.
    for (const std::wstring& text : {std::wstring(L"a\xD800"
                                                  L"b"),
                                     std::wstring(L"a\xDC00"
                                                  L"b")}) {
        // EF BF BD is U+FFFD in UTF-8, and the letters on both sides survive.
        EXPECT_EQ(ToBytes(CP_UTF8, text), "a\xEF\xBF\xBD"
                                          "b");
        char buffer[16];
        SetLastError(0);
        // The lenient result takes 1 + 3 + 1 = 5 bytes and would fit into 16, so the refusal comes
        // from the flag.
        EXPECT_EQ(
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), 3, buffer, 16, nullptr, nullptr),
            0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
}

// --- The Win32 contract -------------------------------------------------------------

TEST(CodePages, LengthMinusOneConvertsAndCountsTheTerminator)
{
    // The three bytes hold two characters. Length -1 adds the terminator and gives 3, while the
    // explicit length 3 gives 2.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", 3, nullptr, 0), 2);
    WCHAR wide[8];
    // The filler makes a missing terminator visible, since the string would then run on into the #
    // characters.
    std::fill(std::begin(wide), std::end(wide), L'#');
    ASSERT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 8), 4);
    EXPECT_EQ(std::wstring(wide), L"abc");

    // One byte for h, two for the accented letter and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"h\x00E9", -1, nullptr, 0, nullptr, nullptr), 4);
    char bytes[8];
    std::fill(std::begin(bytes), std::end(bytes), '#');
    // In 1251 each Cyrillic letter takes one byte, so two letters and the terminator make 3.
    ASSERT_EQ(WideCharToMultiByte(1251, 0, L"\x0414\x0430", -1, bytes, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(bytes, "\xC4\xE0");
    // An explicit length converts embedded zeros like any character.
    EXPECT_EQ(ToWide(1252, std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(CodePages, ShortBufferFailsWithInsufficientBuffer)
{
    WCHAR wide[3];
    SetLastError(0);
    // With its terminator "abc" needs four units. The same buffer is enough further down, where
    // the explicit length 3 leaves the terminator out.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 3), 3);

    char bytes[3];
    SetLastError(0);
    // Three characters but four UTF-8 bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0,
                                  L"a\x00E9"
                                  L"b",
                                  3, bytes, 3, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePages, InvalidArgumentsAndFlagsFail)
{
    WCHAR wide[8];
    char bytes[8];
    BOOL usedDefault = FALSE;
    // Each call is stored as a function so that both conversion directions, with their different
    // argument lists, fit one table. The lambdas capture the buffers by reference and run only in
    // the loop below. Bad pointers, lengths and code pages give ERROR_INVALID_PARAMETER, flags
    // that don't suit the code page ERROR_INVALID_FLAGS.
    const struct {
        const char* what;
        std::function<int()> call;
        DWORD error;
    } cases[] = {
        {"null text", [&] { return MultiByteToWideChar(1252, 0, nullptr, 3, wide, 8); },
         ERROR_INVALID_PARAMETER},
        {"zero length", [&] { return MultiByteToWideChar(1252, 0, "abc", 0, wide, 8); },
         ERROR_INVALID_PARAMETER},
        {"length below -1", [&] { return MultiByteToWideChar(1252, 0, "abc", -2, wide, 8); },
         ERROR_INVALID_PARAMETER},
        {"null output", [&] { return MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 8); },
         ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(932, 0, "abc", 3, wide, 8); },
         ERROR_INVALID_PARAMETER},
        {"composite", [&] { return MultiByteToWideChar(1252, MB_COMPOSITE, "abc", 3, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"precomposed with UTF-8",
         [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"wide null text",
         [&] { return WideCharToMultiByte(1252, 0, nullptr, 3, bytes, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide zero length",
         [&] { return WideCharToMultiByte(1252, 0, L"abc", 0, bytes, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide unknown code page",
         [&] { return WideCharToMultiByte(1250, 0, L"abc", 3, bytes, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"default char with UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, bytes, 8, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"used-default flag with UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, bytes, 8, nullptr, &usedDefault); },
         ERROR_INVALID_PARAMETER},
        {"invalid-chars flag with 1252",
         [&] {
             // This flag is valid for UTF-8, where the surrogate test uses it, but not for a
             // single-byte page.
             return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, L"abc", 3, bytes, 8, nullptr, nullptr);
         },
         ERROR_INVALID_FLAGS},
        {"composite check with UTF-8",
         [&] {
             // The opposite case: 1252 accepts this flag in the last check of the test, UTF-8
             // doesn't.
             return WideCharToMultiByte(CP_UTF8, WC_COMPOSITECHECK, L"abc", 3, bytes, 8, nullptr, nullptr);
         },
         ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The composition flags of the single-byte pages are accepted.
    EXPECT_EQ(WideCharToMultiByte(1252, WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS, L"abc", 3,
                                  bytes, 8, nullptr, nullptr),
              3);
}

} // namespace
