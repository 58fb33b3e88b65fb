// Serialises a FontImage into the engine's binary "fnt0" font file: a 32-byte header,
// 32-byte glyph records, 8-byte kerning records, then the texture as an uncompressed
// 32-bit top-left TGA of white pixels with the coverage in alpha.
#pragma once

#include "FontImage.h"

#include <cstdint>
#include <vector>

namespace FontBuilder {

// The TGA image alone: 18-byte header, no identifier, no colour map, no footer.
std::vector<uint8_t> WriteTga(const FontImage& font);

// The whole "fnt0" file with version character '0' and 0xCC in every padding byte.
std::vector<uint8_t> WriteFnt(const FontImage& font);

} // namespace FontBuilder
