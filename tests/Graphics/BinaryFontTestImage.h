// Builds small "fnt0" font images in memory for the font tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FontImages {

// Turns a plain description of a font into the byte image a font loader reads, so tests need no
// files. A test fills a FontImageLayout, or takes the ready one from AvFontLayout, and
// MakeFontImage writes the header, the glyph records, the kerning pairs and the texture in that
// order. The numbers after the signature go through Put16 and Put32, low byte first, whatever the
// host's byte order.
struct GlyphSpec {
    uint16_t code;
    int32_t advance;
    int32_t width = 10;
    int32_t height = 16;
    int32_t x = 0;
    int32_t y = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
};

struct KerningSpec {
    uint16_t first;
    uint16_t second;
    int32_t amount;
};

// Only the low 16 bits are written: 0x1234 becomes 34 12. Put32 relies on this to build its value
// from two halves.
inline void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An uncompressed 32-bit top-left TGA of white pixels with alpha 0x80.
inline std::vector<uint8_t> MakeTga(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.push_back(32);
    // 0x28 combines the top-left origin bit (0x20) with 8 alpha bits.
    out.push_back(0x28);
    for (uint32_t i = 0; i < static_cast<uint32_t>(width) * height; ++i)
        out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0x80});
    return out;
}

struct FontImageLayout {
    char version = '0';
    uint32_t lineHeight = 16;
    uint32_t textureWidth = 64;
    uint32_t textureHeight = 32;
    std::vector<GlyphSpec> glyphs;
    std::vector<KerningSpec> kerning;
    std::vector<uint8_t> texture = MakeTga(4, 4);
    uint8_t ignoredByte = 0xCC; // the bytes after a glyph code
};

inline std::vector<uint8_t> MakeFontImage(const FontImageLayout& layout)
{
    std::vector<uint8_t> out = {'f', 'n', 't', '0', static_cast<uint8_t>(layout.version), 0xCC, 0xCC, 0xCC};
    Put32(out, layout.lineHeight);
    Put32(out, layout.textureWidth);
    Put32(out, layout.textureHeight);
    // The size and both counts come from the vectors, so the header agrees with the data that
    // follows.
    Put32(out, static_cast<uint32_t>(layout.texture.size()));
    Put32(out, static_cast<uint32_t>(layout.glyphs.size()));
    Put32(out, static_cast<uint32_t>(layout.kerning.size()));
    for (const GlyphSpec& glyph : layout.glyphs) {
        // Both forms fill four bytes, which keeps a record at 4 + 7 * 4 = 32 bytes. The one-byte
        // form cuts codes above 255.
        if (layout.version == '1') {
            Put16(out, glyph.code);
            out.insert(out.end(), 2, layout.ignoredByte);
        } else {
            out.push_back(static_cast<uint8_t>(glyph.code));
            out.insert(out.end(), 3, layout.ignoredByte);
        }
        // The order differs from the fields of GlyphSpec: offsets first, advance last.
        for (int32_t value :
             {glyph.xOffset, glyph.yOffset, glyph.x, glyph.y, glyph.width, glyph.height, glyph.advance})
            Put32(out, static_cast<uint32_t>(value));
    }
    for (const KerningSpec& pair : layout.kerning) {
        Put16(out, pair.first);
        Put16(out, pair.second);
        Put32(out, static_cast<uint32_t>(pair.amount));
    }
    out.insert(out.end(), layout.texture.begin(), layout.texture.end());
    return out;
}

// "A" advance 20, "V" advance 19, the pair A V kerned by -2.
inline FontImageLayout AvFontLayout()
{
    FontImageLayout layout;
    layout.glyphs = {{'A', 20, 18, 16, 0, 0}, {'V', 19, 17, 16, 20, 0}};
    layout.kerning = {{'A', 'V', -2}};
    return layout;
}

} // namespace FontImages
