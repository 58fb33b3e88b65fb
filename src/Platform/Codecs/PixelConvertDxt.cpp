// DXT1 to DXT5 block decoding and encoding. Encoding of the colour endpoints is
// done by stb_dxt; the explicit (DXT2/3) alpha block is packed here.
#include "Platform/Codecs/PixelConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring> // stb_dxt's implementation uses memcpy

// The implementation is compiled here, privately; its unused BC4/BC5 encoders are expected.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
#pragma GCC diagnostic pop

namespace Platform {
namespace {

struct Rgb8 {
    int r, g, b;
};

Rgb8 Expand565(unsigned v)
{
    // The top bits are repeated in the freed low bits so that full scale stays full scale: 31
    // becomes 248 | 7 = 255, where a plain shift would stop at 248. 0 stays 0.
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

ColorF ToColor(const Rgb8& c, float alpha)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha};
}

// The colour half of every DXT block: two 565 endpoints and sixteen 2-bit indices.
// DXT1 uses the three-colour mode with transparent black when c0 <= c1.
void DecodeColorBlock(const BYTE* block, bool dxt1, ColorF out[16])
{
    const unsigned c0 = block[0] | (block[1] << 8);
    const unsigned c1 = block[2] | (block[3] << 8);
    const Rgb8 e0 = Expand565(c0), e1 = Expand565(c1);
    ColorF palette[4];
    palette[0] = ToColor(e0, 1.0f);
    palette[1] = ToColor(e1, 1.0f);
    // The test compares the packed 16-bit values, not brightness, and only for DXT1; the other
    // formats get four colours in either endpoint order. The thirds are whole-number divisions
    // that round down: 255 and 0 give 170 and 85.
    if (!dxt1 || c0 > c1) {
        palette[2] = ToColor({(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3}, 1.0f);
        palette[3] = ToColor({(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3}, 1.0f);
    } else {
        palette[2] = ToColor({(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2}, 1.0f);
        palette[3] = ColorF{0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Byte 7 is widened to unsigned first because its top bit would otherwise be shifted into the
    // sign of an int. Pixel i owns bits 2i and 2i + 1, so pixel 0 sits lowest in byte 4.
    const unsigned indices =
        block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<unsigned>(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeExplicitAlpha(const BYTE* block, ColorF out[16])
{
    for (int i = 0; i < 16; ++i) {
        // The even pixel of each pair has the low nibble: a first byte of 0xF0 gives pixel 0 alpha
        // 0 and pixel 1 alpha 1.
        const int nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
        out[i].a = static_cast<float>(nibble) / 15.0f;
    }
}

void DecodeInterpolatedAlpha(const BYTE* block, ColorF out[16])
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    // The endpoint order picks the palette. 255 and 0 give six steps between them, starting at 6 *
    // 255 / 7 = 218. 0 and 255, or equal endpoints, give four steps (51 is the first here) plus
    // fixed 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are gathered
    // before any is read.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i].a = static_cast<float>(palette[(bits >> (3 * i)) & 7]) / 255.0f;
}

BYTE ToByte(float v)
{
    return static_cast<BYTE>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, ColorF out[16])
{
    switch (format) {
    case D3DFMT_DXT1:
        DecodeColorBlock(block, true, out);
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        // Colour goes first: it writes whole pixels with alpha 1, which the alpha half then
        // replaces. The reverse order would lose the alpha.
        DecodeColorBlock(block + 8, false, out);
        DecodeExplicitAlpha(block, out);
        break;
    default: // DXT4, DXT5
        DecodeColorBlock(block + 8, false, out);
        DecodeInterpolatedAlpha(block, out);
        break;
    }
}

void EncodeDxtBlock(D3DFORMAT format, const ColorF in[16], BYTE* block)
{
    unsigned char rgba[64];
    for (int i = 0; i < 16; ++i) {
        rgba[4 * i + 0] = ToByte(in[i].r);
        rgba[4 * i + 1] = ToByte(in[i].g);
        rgba[4 * i + 2] = ToByte(in[i].b);
        rgba[4 * i + 3] = ToByte(in[i].a);
    }
    switch (format) {
    case D3DFMT_DXT1:
        // With the alpha argument 0, stb writes just the 8-byte colour block.
        stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        for (int i = 0; i < 8; ++i) {
            // Adding 127 before dividing rounds to the nearest of 16 levels: 128 gives 2047 / 255
            // = 8, and 127 gives 2032 / 255 = 7. The nibble order mirrors DecodeExplicitAlpha.
            const int lo = (rgba[4 * (2 * i) + 3] * 15 + 127) / 255;
            const int hi = (rgba[4 * (2 * i + 1) + 3] * 15 + 127) / 255;
            block[i] = static_cast<BYTE>(lo | (hi << 4));
        }
        stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
        break;
    default: // DXT4, DXT5: stb writes the interpolated alpha block first
        stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
        break;
    }
}

} // namespace Platform
