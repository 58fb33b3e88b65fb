// Renders the glyphs of a TrueType font with FreeType into a FontImage: one cell per
// character, as high as the line, packed into rows of a square texture; and the
// font's strongest kerning pairs between those characters.
#pragma once

#include "FontImage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace FontBuilder {

// One character of the font: the 8-bit code it is stored under and the Unicode
// character drawn for it.
struct CharacterMapping {
    uint8_t code;
    char32_t unicode;
};

// Codes 32-126 and 192-255 of Windows-1252 ("latin") or Windows-1251 ("cyrillic").
// Throws std::invalid_argument for any other name.
std::vector<CharacterMapping> CharacterSet(const std::string& name);

struct RasterizerOptions {
    uint32_t lineHeight = 43;
    uint32_t textureSize = 512;
    size_t kerningLimit = 670; // keep at most this many pairs, the strongest first
    int32_t minKerning = -5;   // amounts are clamped into this range
    int32_t maxKerning = 3;
};

// Throws std::runtime_error when FreeType fails or the glyphs do not fit the texture.
FontImage RasterizeFont(const std::filesystem::path& fontFile,
                        const std::vector<CharacterMapping>& characters, const RasterizerOptions& options);

} // namespace FontBuilder
