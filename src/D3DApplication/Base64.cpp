/*
 * Turns bytes into Base64 text: each three bytes are packed into one 24-bit number and cut into
 * four 6-bit indexes into the alphabet. One or two bytes left at the end are padded to a full
 * group.
 */
#include "Base64.h"

namespace {

constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupCharacters = 4;
constexpr unsigned kSextetMask = 0x3F;

char Sextet(unsigned group, int shift)
{
    return kAlphabet[(group >> shift) & kSextetMask];
}

} // namespace

std::string Base64Encode(const unsigned char* bytes, size_t length)
{
    std::string text;
    text.reserve((length + kGroupBytes - 1) / kGroupBytes * kGroupCharacters);
    size_t at = 0;
    for (; at + kGroupBytes <= length; at += kGroupBytes) {
        // The bytes 4D 61 6E make 0x4D616E, which comes out as "TWFu".
        const unsigned group = (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2];
        text += {Sextet(group, 18), Sextet(group, 12), Sextet(group, 6), Sextet(group, 0)};
    }
    const size_t left = length - at;
    // One byte fills 8 of two characters' 12 bits and the rest stay zero: 4D gives "TQ==".
    if (left == 1) {
        const unsigned group = bytes[at] << 16;
        text += {Sextet(group, 18), Sextet(group, 12), kPadding, kPadding};
    } else if (left == 2) {
        const unsigned group = (bytes[at] << 16) | (bytes[at + 1] << 8);
        text += {Sextet(group, 18), Sextet(group, 12), Sextet(group, 6), kPadding};
    }
    return text;
}
