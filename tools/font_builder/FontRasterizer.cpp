/*
 * Draws a set of characters from a font file into one square coverage texture and gathers their
 * kerning. RasterizeFont opens the face and lets FitPixelSize choose the size; that size stays set
 * on the face, and both RenderGlyphs and CollectKerning measure with it, so the fitting has to
 * come first. RenderGlyphs sizes a cell per character, has RowPacker place it and CopyBitmap fill
 * it. FreeType errors become exceptions through Check, and the owning pointers release the face
 * and library on the way out.
 */
#include "FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace FontBuilder {

namespace {

constexpr int32_t kCellGap = 2; // empty pixels between cells, so filtering never mixes neighbours

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

void Check(FT_Error error, const std::string& what)
{
    if (error != 0)
        throw std::runtime_error(what + " failed (FreeType error " + std::to_string(error) + ")");
}

// FreeType's 26.6 values count 64 units to the pixel, so 64 gives 1 and 65 gives 2.
int32_t CeilPixels(FT_Pos value26_6)
{
    return static_cast<int32_t>((value26_6 + 63) >> 6);
}

// The largest pixel size whose ascender and descender fit into the line; returns the
// baseline's distance from the top of the line.
int32_t FitPixelSize(FT_Face face, uint32_t lineHeight)
{
    // The size sets the em, not the height, so a face may need less than the line height. For a
    // line of 20, an ascender of 15.2 and a descender of 4.5 round up to 16 + 5 = 21, and the next
    // smaller size is tried. FreeType's descender is negative below the baseline, hence the sign
    // change. Size 1 is never tried, so a line height of 0 or 1 always throws.
    for (FT_UInt size = lineHeight; size > 1; --size) {
        Check(FT_Set_Pixel_Sizes(face, 0, size), "FT_Set_Pixel_Sizes");
        const int32_t ascender = CeilPixels(face->size->metrics.ascender);
        const int32_t descender = CeilPixels(-face->size->metrics.descender);
        if (ascender + descender <= static_cast<int32_t>(lineHeight))
            return ascender;
    }
    throw std::runtime_error("the line height is too small for the font");
}

// Places cells left to right in rows as high as the line.
class RowPacker {
public:
    RowPacker(uint32_t textureSize, uint32_t lineHeight) : m_Size(textureSize), m_LineHeight(lineHeight) {}

    // The cell's width and height must be set beforehand; this fills in only x and y.
    void Place(GlyphCell& cell)
    {
        // The gap is added after a cell, not counted here, so a cell may end exactly at the
        // texture's edge. With a texture of 256 and a line of 20, a cell 10 wide at x = 250 would
        // reach 260, so it moves to x = 0, 22 rows further down.
        if (m_X + cell.width > static_cast<int32_t>(m_Size)) {
            m_X = 0;
            m_Y += static_cast<int32_t>(m_LineHeight) + kCellGap;
        }
        // Checked after the wrap, because a cell wider than the texture doesn't fit even in an
        // empty row.
        if (cell.width > static_cast<int32_t>(m_Size) || m_Y + cell.height > static_cast<int32_t>(m_Size))
            throw std::runtime_error("the glyphs do not fit into the texture");
        cell.x = m_X;
        cell.y = m_Y;
        m_X += cell.width + kCellGap;
    }

private:
    uint32_t m_Size;
    uint32_t m_LineHeight;
    int32_t m_X = 0;
    int32_t m_Y = 0;
};

// Copies the rendered glyph bitmap into its cell, clipping what lies outside the cell.
void CopyBitmap(const FT_GlyphSlot slot, const GlyphCell& cell, int32_t baseline, FontImage& font)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        // bitmap_top is the height of the first bitmap row above the baseline: with the baseline
        // at 16 and a top of 12, row 0 lands on y = 4.
        const int32_t y = baseline - slot->bitmap_top + static_cast<int32_t>(row);
        if (y < 0 || y >= cell.height)
            continue;
        for (uint32_t column = 0; column < bitmap.width; ++column) {
            // A cell starts at the pen, so ink left of it is lost: with bitmap_left = -1, column 0
            // is dropped.
            const int32_t x = slot->bitmap_left + static_cast<int32_t>(column);
            if (x < 0 || x >= cell.width)
                continue;
            // Rows are pitch bytes apart, which can be more than the width.
            const uint8_t value = bitmap.buffer[row * bitmap.pitch + column];
            font.coverage[static_cast<size_t>(cell.y + y) * font.textureSize + cell.x + x] = value;
        }
    }
}

void RenderGlyphs(FT_Face face, const std::vector<CharacterMapping>& characters, int32_t baseline,
                  FontImage& font)
{
    RowPacker packer(font.textureSize, font.lineHeight);
    for (const CharacterMapping& character : characters) {
        // Each load overwrites the face's single glyph slot, so the bitmap must be copied before
        // the next character. A character the font lacks loads glyph 0, its missing-glyph shape.
        Check(FT_Load_Char(face, character.unicode, FT_LOAD_RENDER), "FT_Load_Char");
        const FT_GlyphSlot slot = face->glyph;
        // A blank such as the space has no rows, so its pixel mode doesn't matter.
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows != 0)
            throw std::runtime_error("unexpected bitmap format");
        GlyphCell cell;
        cell.code = character.code;
        // Rounds to the nearest pixel: 672 (10.5 pixels) gives 11, 671 gives 10.
        cell.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        const int32_t inkRight = slot->bitmap_left + static_cast<int32_t>(slot->bitmap.width);
        // The cell covers ink that reaches past the advance: advance 9, left 1 and bitmap width 10
        // give a cell 11 wide, while the advance stays 9. The 1 keeps a glyph with neither from
        // getting an empty cell.
        cell.width = std::max({cell.advance, inkRight, 1});
        cell.height = static_cast<int32_t>(font.lineHeight);
        packer.Place(cell);
        CopyBitmap(slot, cell, baseline, font);
        font.glyphs.push_back(cell);
    }
}

// Every pair of the characters with a non-zero amount in whole pixels, clamped to the
// range, the strongest first (ties in code order), cut to the limit. Kerning records
// hold the code units that the Windows-1252 page maps the codes to, which for 32-126
// and 192-255 are the code values themselves.
std::vector<KerningPair> CollectKerning(FT_Face face, const std::vector<CharacterMapping>& characters,
                                        const RasterizerOptions& options)
{
    std::vector<KerningPair> pairs;
    if (!FT_HAS_KERNING(face))
        return pairs;
    // Runs parallel to characters, so each lookup happens once and not again for every pair; the
    // 159 characters of a CharacterSet make 25281 pairs.
    std::vector<FT_UInt> indices;
    for (const CharacterMapping& character : characters)
        indices.push_back(FT_Get_Char_Index(face, character.unicode));
    for (size_t first = 0; first < characters.size(); ++first) {
        for (size_t second = 0; second < characters.size(); ++second) {
            FT_Vector delta{};
            Check(FT_Get_Kerning(face, indices[first], indices[second], FT_KERNING_UNFITTED, &delta),
                  "FT_Get_Kerning");
            // The unfitted value is scaled but not rounded to whole pixels, so it is rounded here,
            // halves away from zero: -96 gives -2, while 20 gives 0 and no record.
            const auto amount = static_cast<int32_t>(std::lround(delta.x / 64.0));
            if (amount != 0)
                pairs.push_back({characters[first].code, characters[second].code,
                                 std::clamp(amount, options.minKerning, options.maxKerning)});
        }
    }
    // The pairs were made in the order of characters, and the stable sort keeps that order among
    // equal strengths, so the cut below is well defined. Amounts are already clamped, so all pairs
    // at a limit of the range tie.
    std::stable_sort(pairs.begin(), pairs.end(), [](const KerningPair& a, const KerningPair& b) {
        return std::abs(a.amount) > std::abs(b.amount);
    });
    if (pairs.size() > options.kerningLimit)
        pairs.resize(options.kerningLimit);
    // Back to code order for the result, now that the strongest are chosen.
    std::sort(pairs.begin(), pairs.end(), [](const KerningPair& a, const KerningPair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return pairs;
}

} // namespace

std::vector<CharacterMapping> CharacterSet(const std::string& name)
{
    char32_t upperBase;
    if (name == "latin")
        upperBase = 0x00C0; // Windows-1252: 192-255 are the Latin-1 letters
    else if (name == "cyrillic")
        upperBase = 0x0410; // Windows-1251: 192-255 are А..я
    else
        throw std::invalid_argument("unknown character set '" + name + "' (latin or cyrillic)");
    std::vector<CharacterMapping> characters;
    for (int code = 32; code <= 126; ++code)
        characters.push_back({static_cast<uint8_t>(code), static_cast<char32_t>(code)});
    // Code 193 becomes U+00C1 for latin and U+0411 for cyrillic. Codes 127 to 191 are left out of
    // both sets, and the ascending order gives FontImage its glyphs in code order.
    for (int code = 192; code <= 255; ++code)
        characters.push_back({static_cast<uint8_t>(code), upperBase + static_cast<char32_t>(code - 192)});
    return characters;
}

FontImage RasterizeFont(const std::filesystem::path& fontFile,
                        const std::vector<CharacterMapping>& characters, const RasterizerOptions& options)
{
    FT_Library rawLibrary = nullptr;
    Check(FT_Init_FreeType(&rawLibrary), "FT_Init_FreeType");
    const Library library(rawLibrary);
    FT_Face rawFace = nullptr;
    Check(FT_New_Face(library.get(), fontFile.c_str(), 0, &rawFace), "opening " + fontFile.string());
    // Declared after the library so that it is destroyed first; FT_Done_FreeType also frees the
    // faces still open, and releasing the face after that would touch freed memory.
    const Face face(rawFace);

    FontImage font;
    font.lineHeight = options.lineHeight;
    font.textureSize = options.textureSize;
    // Starts at zero because CopyBitmap writes only where a glyph has pixels; gaps and unused
    // space stay empty.
    font.coverage.assign(static_cast<size_t>(options.textureSize) * options.textureSize, 0);
    const int32_t baseline = FitPixelSize(face.get(), options.lineHeight);
    RenderGlyphs(face.get(), characters, baseline, font);
    font.kerning = CollectKerning(face.get(), characters, options);
    return font;
}

} // namespace FontBuilder
