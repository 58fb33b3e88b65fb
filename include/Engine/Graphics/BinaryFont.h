// The renderer's bitmap font: a glyph table, kerning pairs and one texture, read from
// a single "fnt0" image (a disk file or an embedded resource).
//
// The image: a 32-byte header ("fnt0", a version character, 3 padding bytes, then
// little-endian line height, texture width, texture height, texture byte length T,
// glyph count G and kerning count K), G glyph records of 32 bytes, K kerning records
// of 8 bytes and T bytes of a complete image file for the texture. Version "1" stores
// glyph codes as UTF-16 code units, any other version as 8-bit codes; kerning codes
// are always UTF-16. Text is laid out and drawn by CachedText. Main thread only.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include "Engine/Utils/ComReference.h"
#include <cstdint>
#include <map>
#include <vector>

class CObjectInformationDisplay;

class BinaryFont {
public:
    static constexpr size_t kHeaderSize = 32;
    static constexpr size_t kGlyphRecordSize = 32;
    static constexpr size_t kKerningRecordSize = 8;
    static constexpr size_t kGlyphTableSize = 256;

    struct TKerningPair {
        uint16_t first;
        uint16_t second;
        int32_t amount;
    };

    struct TGlyph {
        std::map<uint8_t, int32_t> kerning; // following character -> amount in pixels
        bool defined = false;
        // Four per loaded record: top-left, top-right, bottom-right, bottom-left.
        std::vector<D3DXVECTOR2> texCoords;
        float width = 0.0f;
        float height = 0.0f;
        float du = 0.0f;
        float dv = 0.0f;
        float xOffset = 0.0f;
        float yOffset = 0.0f;
        float advance = 0.0f;
    };

    BinaryFont();
    BinaryFont(const BinaryFont&) = delete;
    BinaryFont& operator=(const BinaryFont&) = delete;
    ~BinaryFont();

    // Parses an image held in memory; it is only read during the call. False without
    // any change for null data, a short header, a wrong magic or counts that reach
    // past the length; false with the glyphs and kerning loaded when the texture
    // cannot be created.
    bool Load(const void* data, size_t length);
    // Reads the file (path unchanged, relative to the working folder) and loads it.
    bool LoadFromFile(const char* path);
    // Loads the RT_RCDATA resource of that name of the running program.
    bool LoadFromResource(const char* name);

    // The glyph of code & 0xFF; an undefined glyph before the first load.
    const TGlyph& GetGlyph(int code) const;
    IDirect3DTexture9* GetTexture() const { return m_pTexture.Get(); }
    int32_t GetLineHeight() const { return m_LineHeight; }
    const std::vector<TKerningPair>& GetKerningPairs() const { return m_KerningPairs; }

    // The process-wide object-information display, whose font is a BinaryFont;
    // created on first use and kept until the process ends.
    static CObjectInformationDisplay* GetInstance();

    // A font colour as a vertex colour: each channel 255 at 1 or more, 0 at 0 or less,
    // else the integer part of value x 255 + 0.5.
    static D3DCOLOR ToVertexColor(const D3DXCOLOR& color);

private:
    ComReference<IDirect3DTexture9> m_pTexture;
    std::vector<TGlyph> m_Glyphs;
    std::vector<TKerningPair> m_KerningPairs;
    int32_t m_LineHeight = 0;
};
