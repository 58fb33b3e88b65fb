/*
 * Builds the image in one growing byte vector, where an offset from the start is the RVA, so a
 * returned place stays valid when the storage moves. Append goes through Reserve, which aligns and
 * zero-fills. AppendString decodes UTF-8 one code point at a time and stores UTF-16 behind its
 * byte length.
 */
#include "Platform/Crash/MiniDumpImage.h"

#include <string>

namespace Platform::MiniDump {

namespace {

constexpr size_t kAlignment = 4;
constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at text[index], and how many bytes it took.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text, size_t index)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80)
        return {lead, 1};
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A failure consumes one byte only, so decoding resumes at the very next byte.
    if (length == 0 || lead > 0xF4 || index + length > text.size())
        return {kReplacement, 1};
    char32_t code = lead & (0x7F >> length);
    for (size_t at = index + 1; at < index + length; ++at) {
        if ((byte(at) & 0xC0) != 0x80)
            return {kReplacement, 1};
        code = (code << 6) | (byte(at) & 0x3F);
    }
    // Indexed by length, to refuse overlong forms: C0 80 decodes to 0, below 0x80.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < kSmallest[length] || code > 0x10FFFF || surrogate)
        return {kReplacement, 1};
    return {code, length};
}

} // namespace

std::u16string Utf16FromUtf8(std::string_view utf8)
{
    std::u16string text;
    for (size_t index = 0; index < utf8.size();) {
        const auto [code, length] = DecodeUtf8(utf8, index);
        index += length;
        if (code < 0x10000) {
            text += static_cast<char16_t>(code);
        } else {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            const char32_t above = code - 0x10000;
            text += static_cast<char16_t>(0xD800 + (above >> 10));
            text += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
        }
    }
    return text;
}

RVA MiniDumpImage::Append(const void* data, size_t size)
{
    const RVA at = Reserve(size);
    if (size != 0)
        std::memcpy(m_bytes.data() + at, data, size);
    return at;
}

RVA MiniDumpImage::Reserve(size_t size)
{
    // A used size of 5 rounds up to 8.
    const size_t at = (m_bytes.size() + kAlignment - 1) / kAlignment * kAlignment;
    m_bytes.resize(at + size);
    return static_cast<RVA>(at);
}

RVA MiniDumpImage::AppendString(std::string_view utf8)
{
    const std::u16string text = Utf16FromUtf8(utf8);
    // Counts bytes without the final zero; being 4 bytes itself, it leaves no gap before the text.
    const auto length = static_cast<ULONG32>(text.size() * sizeof(char16_t));
    const RVA at = Append(length);
    Append(text.c_str(), length + sizeof(char16_t)); // with its final zero
    return at;
}

} // namespace Platform::MiniDump
