/*
 * Loads a bitmap font from a single binary image, made of a header, glyph records, kerning records
 * and an encoded texture, into a table indexed by ANSI byte. LoadFromFile and LoadFromResource
 * just fetch the bytes; Load does the parsing and checks the sizes before it changes any member,
 * so an image refused there leaves the font as it was. GetGlyph then serves lookups from the
 * table. The shared information display and the colour conversion at the end do not touch font
 * data.
 */
#include "Engine/Graphics/BinaryFont.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ObjectInformationDisplay.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/CodePages.h"

#include <cstring>
#include <memory>

namespace {

// Positions and sizes are in texels here; Load turns them into texture fractions.
struct GlyphRecord {
    uint8_t code;
    int32_t xOffset, yOffset, x, y, width, height, advance;
};

// Assembles the value byte by byte, low byte first, so records need no alignment: 0x34, 0x12 gives
// 0x1234.
uint16_t Read16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Read32(const uint8_t* bytes)
{
    // The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t ReadInt32(const uint8_t* bytes)
{
    return static_cast<int32_t>(Read32(bytes));
}

// One UTF-16 code unit as a byte of the system ANSI code page.
uint8_t ToAnsi(uint16_t codeUnit)
{
    // A character the code page lacks becomes its default character, so several code units can end
    // up at the same byte.
    const WCHAR wide = codeUnit;
    char ansi = 0;
    WideCharToMultiByte(CP_ACP, 0, &wide, 1, &ansi, 1, nullptr, nullptr);
    return static_cast<uint8_t>(ansi);
}

// The code sits at the start of a four-byte slot, of which one or two bytes are read, so the other
// fields begin at offset 4 in either format. The last one ends at byte 32.
GlyphRecord ReadGlyphRecord(const uint8_t* record, bool wideCodes)
{
    GlyphRecord glyph{};
    glyph.code = wideCodes ? ToAnsi(Read16(record)) : record[0];
    glyph.xOffset = ReadInt32(record + 4);
    glyph.yOffset = ReadInt32(record + 8);
    glyph.x = ReadInt32(record + 12);
    glyph.y = ReadInt32(record + 16);
    glyph.width = ReadInt32(record + 20);
    glyph.height = ReadInt32(record + 24);
    glyph.advance = ReadInt32(record + 28);
    return glyph;
}

} // namespace

BinaryFont::BinaryFont() = default;

BinaryFont::~BinaryFont() = default;

bool BinaryFont::Load(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || length < kHeaderSize || std::memcmp(bytes, "fnt0", 4) != 0)
        return false;
    const bool wideCodes = bytes[4] == '1';
    const uint32_t textureWidth = Read32(bytes + 12);
    const uint32_t textureHeight = Read32(bytes + 16);
    // The lengths and counts are widened to 64 bits so that the offsets below cannot wrap around
    // and slip under the length check.
    const uint64_t textureLength = Read32(bytes + 20);
    const uint64_t glyphCount = Read32(bytes + 24);
    const uint64_t kerningCount = Read32(bytes + 28);
    const uint64_t kerningStart = kHeaderSize + glyphCount * kGlyphRecordSize;
    const uint64_t textureStart = kerningStart + kerningCount * kKerningRecordSize;
    // An image whose counts reach past its end is refused like a wrong magic.
    if (textureStart + textureLength > length)
        return false;

    m_LineHeight = static_cast<int32_t>(Read32(bytes + 8));
    std::vector<GlyphRecord> records;
    records.reserve(glyphCount);
    for (uint64_t i = 0; i < glyphCount; ++i)
        records.push_back(ReadGlyphRecord(bytes + kHeaderSize + i * kGlyphRecordSize, wideCodes));

    // Glyphs are indexed by a full byte without a further check, so the table size must cover all
    // 256 codes.
    if (m_Glyphs.size() < kGlyphTableSize)
        m_Glyphs.resize(kGlyphTableSize);
    const auto width = static_cast<float>(textureWidth);
    const auto height = static_cast<float>(textureHeight);
    for (const GlyphRecord& record : records) {
        TGlyph& glyph = m_Glyphs[record.code];
        glyph.width = static_cast<float>(record.width);
        glyph.height = static_cast<float>(record.height);
        // A glyph 16 texels wide in a texture of width 256 gets du = 0.0625.
        glyph.du = glyph.width / width;
        glyph.dv = glyph.height / height;
        glyph.xOffset = static_cast<float>(record.xOffset);
        glyph.yOffset = static_cast<float>(record.yOffset);
        glyph.advance = static_cast<float>(record.advance);
        glyph.defined = true;
        const float u = static_cast<float>(record.x) / width;
        const float v = static_cast<float>(record.y) / height;
        // The corners go round from top left to top right, bottom right and bottom left.
        glyph.texCoords.push_back({u, v});
        glyph.texCoords.push_back({u + glyph.du, v});
        glyph.texCoords.push_back({u + glyph.du, v + glyph.dv});
        glyph.texCoords.push_back({u, v + glyph.dv});
    }

    m_KerningPairs.resize(kerningCount);
    for (uint64_t i = 0; i < kerningCount; ++i) {
        const uint8_t* record = bytes + kerningStart + i * kKerningRecordSize;
        TKerningPair& pair = m_KerningPairs[i];
        pair = {Read16(record), Read16(record + 2), ReadInt32(record + 4)};
        // The amount is stored with the first glyph under the second one's byte: a pair A, V with
        // -2 puts -2 into A's table at V. Pair codes are 16 bits wide in both formats and pass
        // through the same conversion as wide glyph codes.
        m_Glyphs[ToAnsi(pair.first)].kerning[ToAnsi(pair.second)] = pair.amount;
    }

    // A later load replaces the texture of the earlier one.
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // The default sizes may round the texture up to powers of two, which does no harm because
    // glyph coordinates are fractions. The metrics are already stored at this point, so a failure
    // here returns false with the new ones in place.
    const HRESULT hr = manager->CreateTextureFromFileInMemoryEx(
        bytes + textureStart, static_cast<UINT>(textureLength), D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN,
        D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, D3DX_FILTER_BOX, nullptr, m_pTexture.Receive());
    return SUCCEEDED(hr);
}

bool BinaryFont::LoadFromFile(const char* path)
{
    FILE* file = crt::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t read = 0;
    // A read error ends the loop just like the end of the file; data cut short is left to the size
    // check in Load, which also refuses an empty file.
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);
    return Load(bytes.data(), bytes.size());
}

bool BinaryFont::LoadFromResource(const char* name)
{
    // A null name means the executable itself, so resources of a DLL are not searched.
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(module, name, RT_RCDATA);
    if (found == nullptr)
        return false;
    const HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return false;
    // Resource memory belongs to the module, so there is nothing to free after loading.
    return Load(data, SizeofResource(module, found));
}

const BinaryFont::TGlyph& BinaryFont::GetGlyph(int code) const
{
    static const TGlyph kUndefined;
    // The mask lets callers pass a signed char: -28 becomes 228. Before the first load the table
    // is empty and every code yields the undefined glyph.
    const auto index = static_cast<size_t>(code & 0xFF);
    return index < m_Glyphs.size() ? m_Glyphs[index] : kUndefined;
}

CObjectInformationDisplay* BinaryFont::GetInstance()
{
    // Never destroyed: scene objects reach it while they are destroyed at exit.
    static CObjectInformationDisplay* const instance = new CObjectInformationDisplay();
    return instance;
}

D3DCOLOR BinaryFont::ToVertexColor(const D3DXCOLOR& color)
{
    // Clamping keeps each channel within its byte, so the shifted parts cannot overlap. A value of
    // 0.5 gives 128, and opaque red becomes 0xFFFF0000.
    const auto channel = [](float value) -> DWORD {
        if (value >= 1.0f)
            return 255;
        if (value <= 0.0f)
            return 0;
        return static_cast<DWORD>(value * 255.0f + 0.5f);
    };
    return channel(color.a) << 24 | channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}
