#include "Platform/Codecs/ByteSurfaceConvert.h"

#include <array>

namespace Platform {
namespace {

constexpr BYTE kFull = 0xFF;

struct Rgba {
    BYTE r = 0, g = 0, b = 0, a = 0;
};

bool Has(int offset)
{
    return offset != ByteChannels::kNoChannel;
}

// The values a pixel reads as, with the float route's rules for missing channels:
// luminance fills red, green and blue; a format with red reads a missing green or blue
// as full, one without (alpha only) reads black; a missing alpha reads opaque.
Rgba ReadPixel(const ByteChannels& from, const BYTE* p)
{
    Rgba c;
    if (Has(from.l)) {
        c.r = c.g = c.b = p[from.l];
    } else {
        const BYTE missing = Has(from.r) ? kFull : 0;
        c.r = Has(from.r) ? p[from.r] : 0;
        c.g = Has(from.g) ? p[from.g] : missing;
        c.b = Has(from.b) ? p[from.b] : missing;
    }
    c.a = Has(from.a) ? p[from.a] : kFull;
    return c;
}

DWORD AsArgb(const Rgba& c)
{
    return DWORD{c.a} << 24 | DWORD{c.r} << 16 | DWORD{c.g} << 8 | DWORD{c.b};
}

// The bytes of a target pixel that no channel uses: all ones in a format without alpha,
// as the hardware formats expect of their X bits.
std::array<BYTE, 4> PaddingPattern(const ByteChannels& to)
{
    std::array<BYTE, 4> pattern{};
    pattern.fill(Has(to.a) ? 0 : kFull);
    return pattern;
}

void WritePixel(const ByteChannels& to, const std::array<BYTE, 4>& padding, const Rgba& c, BYTE* p)
{
    for (UINT i = 0; i < to.bytes; ++i)
        p[i] = padding[i];
    if (Has(to.r))
        p[to.r] = c.r;
    if (Has(to.g))
        p[to.g] = c.g;
    if (Has(to.b))
        p[to.b] = c.b;
    if (Has(to.a))
        p[to.a] = c.a;
}

bool IsWritable(const std::optional<ByteChannels>& channels)
{
    return channels && !Has(channels->l);
}

} // namespace

bool IsByteConvertible(D3DFORMAT from, D3DFORMAT to)
{
    return FormatByteChannels(from) && IsWritable(FormatByteChannels(to));
}

bool ConvertByteSurface(D3DFORMAT from, const BYTE* source, size_t sourcePitch, D3DFORMAT to, BYTE* dest,
                        size_t destPitch, UINT width, UINT height, DWORD colorKey)
{
    const std::optional<ByteChannels> read = FormatByteChannels(from);
    const std::optional<ByteChannels> written = FormatByteChannels(to);
    if (!read || !IsWritable(written))
        return false;
    const std::array<BYTE, 4> padding = PaddingPattern(*written);
    for (UINT y = 0; y < height; ++y) {
        const BYTE* in = source + y * sourcePitch;
        BYTE* out = dest + y * destPitch;
        for (UINT x = 0; x < width; ++x, in += read->bytes, out += written->bytes) {
            Rgba c = ReadPixel(*read, in);
            if (colorKey != 0 && AsArgb(c) == colorKey)
                c = Rgba{};
            WritePixel(*written, padding, c, out);
        }
    }
    return true;
}

} // namespace Platform
