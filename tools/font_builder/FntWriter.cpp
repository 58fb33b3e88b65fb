#include "FntWriter.h"

namespace FontBuilder {

namespace {

constexpr uint8_t kPadding = 0xCC;
constexpr uint8_t kTgaTrueColor = 2;
constexpr uint8_t kTgaTopLeftWithAlpha8 = 0x28; // bit 5: rows from the top; 8 alpha bits

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutGlyph(std::vector<uint8_t>& out, const GlyphCell& glyph)
{
    out.push_back(glyph.code);
    out.insert(out.end(), 3, kPadding);
    Put32(out, 0); // x offset: every cell starts at the pen
    Put32(out, 0); // y offset: every cell spans the whole line
    Put32(out, static_cast<uint32_t>(glyph.x));
    Put32(out, static_cast<uint32_t>(glyph.y));
    Put32(out, static_cast<uint32_t>(glyph.width));
    Put32(out, static_cast<uint32_t>(glyph.height));
    Put32(out, static_cast<uint32_t>(glyph.advance));
}

} // namespace

std::vector<uint8_t> WriteTga(const FontImage& font)
{
    std::vector<uint8_t> out;
    out.reserve(18 + font.coverage.size() * 4);
    out.push_back(0); // no image identifier
    out.push_back(0); // no colour map
    out.push_back(kTgaTrueColor);
    out.insert(out.end(), 5, 0); // no colour map: first entry, length and entry size all zero
    Put16(out, 0);               // x origin
    Put16(out, 0);               // y origin
    Put16(out, font.textureSize);
    Put16(out, font.textureSize);
    out.push_back(32);
    out.push_back(kTgaTopLeftWithAlpha8);
    for (uint8_t alpha : font.coverage) {
        out.insert(out.end(), 3, 0xFF); // blue, green, red: white
        out.push_back(alpha);
    }
    return out;
}

std::vector<uint8_t> WriteFnt(const FontImage& font)
{
    const std::vector<uint8_t> texture = WriteTga(font);
    std::vector<uint8_t> out;
    out.reserve(32 + 32 * font.glyphs.size() + 8 * font.kerning.size() + texture.size());
    out.insert(out.end(), {'f', 'n', 't', '0', '0', kPadding, kPadding, kPadding});
    Put32(out, font.lineHeight);
    Put32(out, font.textureSize);
    Put32(out, font.textureSize);
    Put32(out, static_cast<uint32_t>(texture.size()));
    Put32(out, static_cast<uint32_t>(font.glyphs.size()));
    Put32(out, static_cast<uint32_t>(font.kerning.size()));
    for (const GlyphCell& glyph : font.glyphs)
        PutGlyph(out, glyph);
    for (const KerningPair& pair : font.kerning) {
        Put16(out, pair.first);
        Put16(out, pair.second);
        Put32(out, static_cast<uint32_t>(pair.amount));
    }
    out.insert(out.end(), texture.begin(), texture.end());
    return out;
}

} // namespace FontBuilder
