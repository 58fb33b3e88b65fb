// The pieces of one bitmap font before it is written: glyph cells placed in a texture
// whose pixels hold the coverage, and kerning pairs.
#pragma once

#include <cstdint>
#include <vector>

namespace FontBuilder {

struct GlyphCell {
    uint8_t code = 0; // the 8-bit character code the font is addressed with
    int32_t x = 0;    // top-left corner of the cell in the texture
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;
};

struct KerningPair {
    uint16_t first = 0;
    uint16_t second = 0;
    int32_t amount = 0;
};

struct FontImage {
    uint32_t lineHeight = 0;
    uint32_t textureSize = 0;      // the texture is square
    std::vector<uint8_t> coverage; // textureSize x textureSize, rows from the top
    std::vector<GlyphCell> glyphs; // in code order
    std::vector<KerningPair> kerning;
};

} // namespace FontBuilder
