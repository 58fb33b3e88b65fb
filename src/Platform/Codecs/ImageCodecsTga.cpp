// TGA files: true-colour, grey and colour-mapped images, plain or run-length
// encoded, with either vertical origin. Every read goes through a bounds-checked cursor.
#include "Platform/Codecs/ImageCodecs.h"

#include <cstring>

namespace Platform {
namespace {

// ParseHeader reads up to byte 17, so both public functions compare the size with this before they
// call it.
constexpr size_t kHeaderBytes = 18;

// A read position inside the file that refuses to pass its end.
class Cursor {
public:
    Cursor(const BYTE* data, size_t size, size_t offset) : m_data(data), m_size(size), m_offset(offset) {}
    // Hands out a pointer to the next count bytes and steps past them. On failure neither out nor
    // the position changes. The test subtracts instead of adding, so a huge count cannot wrap
    // round and pass; the m_offset > m_size part keeps that subtraction from going below zero. A
    // count of 0 succeeds even at the very end.
    bool Take(size_t count, const BYTE*& out)
    {
        if (m_offset > m_size || count > m_size - m_offset)
            return false;
        out = m_data + m_offset;
        m_offset += count;
        return true;
    }

private:
    // Borrowed from the caller: pointers handed out by Take stay valid just as long as the file
    // buffer does.
    const BYTE* m_data;
    size_t m_size;
    size_t m_offset;
};

struct TgaHeader {
    BYTE idLength, colorMapType, imageType;
    UINT mapFirst, mapLength, mapEntryBits;
    UINT width, height, bits;
    BYTE descriptor;
};

UINT Word(const BYTE* p)
{
    return p[0] | (p[1] << 8);
}

TgaHeader ParseHeader(const BYTE* p)
{
    // Bytes 8 to 11, the image's screen position, are skipped because decoding does not use them.
    return {p[0], p[1], p[2], Word(p + 3), Word(p + 5), p[7], Word(p + 12), Word(p + 14), p[16], p[17]};
}

bool IsRunLength(const TgaHeader& h)
{
    return h.imageType >= 9;
}
// Run-length types are the plain ones plus 8, so masking folds 9, 10 and 11 onto 1 (mapped), 2
// (true colour) and 3 (grey).
UINT BaseType(const TgaHeader& h)
{
    return h.imageType & 7;
}

bool IsValidEntryBits(UINT bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Later code leans on these checks: pixel sizes reaching ExpandPixel are limited to the ones it
// handles, mapped images have one-byte indices and a non-empty map, and neither dimension is zero.
// A true-colour or grey file may still carry a map, whose entry size DecodeTga checks itself.
bool HeaderIsPlausible(const TgaHeader& h)
{
    if (h.colorMapType > 1 || h.width == 0 || h.height == 0)
        return false;
    switch (h.imageType) {
    case 1:
    case 9:
        return h.colorMapType == 1 && h.bits == 8 && IsValidEntryBits(h.mapEntryBits) && h.mapLength > 0;
    case 2:
    case 10:
        return IsValidEntryBits(h.bits);
    case 3:
    case 11:
        return h.bits == 8 || h.bits == 16;
    default:
        return false;
    }
}

// One stored pixel (or colour-map entry) of `bits` bits as B, G, R, A bytes.
void ExpandPixel(const BYTE* p, UINT bits, bool grey, BYTE bgra[4])
{
    if (grey) {
        bgra[0] = bgra[1] = bgra[2] = p[0];
        bgra[3] = bits == 16 ? p[1] : 255;
        return;
    }
    switch (bits) {
    case 15:
    case 16: {
        const UINT v = Word(p);
        // Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7
        // = 255 and 16 gives 128 | 4 = 132. A bare shift would make white 248.
        const auto five = [](UINT x) { return static_cast<BYTE>((x << 3) | (x >> 2)); };
        bgra[0] = five(v & 31);
        bgra[1] = five((v >> 5) & 31);
        bgra[2] = five((v >> 10) & 31);
        bgra[3] = (bits == 16 && !(v & 0x8000)) ? 0 : 255;
        break;
    }
    case 24:
        bgra[0] = p[0];
        bgra[1] = p[1];
        bgra[2] = p[2];
        bgra[3] = 255;
        break;
    // Just 32 bits is left here, and its bytes are already in B, G, R, A order.
    default:
        std::memcpy(bgra, p, 4);
        break;
    }
}

// Reports how the file stored its colours; the decoded surface is A8R8G8B8 whatever this returns.
// For mapped images the entry size counts, not the 8-bit index.
D3DFORMAT FileFormatOf(const TgaHeader& h)
{
    const UINT alphaBits = h.descriptor & 15;
    if (BaseType(h) == 3)
        return h.bits == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
    const UINT bits = BaseType(h) == 1 ? h.mapEntryBits : h.bits;
    switch (bits) {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return alphaBits ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    case 24:
        return BaseType(h) == 1 ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8;
    default:
        return alphaBits ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
}

// 16-bit TGA without alpha bits carries no alpha: the top bit is padding.
bool PixelsCarryAlpha(const TgaHeader& h)
{
    const UINT bits = BaseType(h) == 1 ? h.mapEntryBits : h.bits;
    return bits != 16 || (h.descriptor & 15) != 0;
}

bool Fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}

} // namespace

// Checks the header, steps over the identifier, expands the colour map, unpacks pixels in file
// order and finally reorders them to start at the top left. The cursor must meet these parts in
// that order. out is assigned at the end, so a failed call leaves it as it was and sets error.
bool DecodeTga(const BYTE* data, size_t size, DecodedImage& out, std::string& error)
{
    if (data == nullptr || size < kHeaderBytes)
        return Fail(error, "TGA: file shorter than its header");
    const TgaHeader h = ParseHeader(data);
    if (!HeaderIsPlausible(h))
        return Fail(error, "TGA: unsupported or corrupt header");
    if (h.width > kMaxImageEdge || h.height > kMaxImageEdge)
        return Fail(error, "TGA: size out of range");

    Cursor cursor(data, size, kHeaderBytes);
    const BYTE* skipped;
    if (!cursor.Take(h.idLength, skipped))
        return Fail(error, "TGA: truncated identifier");

    // The colour map, expanded to BGRA, when the file has one (even when unused).
    std::vector<BYTE> palette;
    if (h.colorMapType == 1) {
        if (!IsValidEntryBits(h.mapEntryBits))
            return Fail(error, "TGA: bad colour map entry size");
        const BYTE* entries;
        const UINT entryBytes = (h.mapEntryBits + 7) / 8;
        if (!cursor.Take(static_cast<size_t>(h.mapLength) * entryBytes, entries))
            return Fail(error, "TGA: truncated colour map");
        palette.resize(static_cast<size_t>(h.mapLength) * 4);
        for (UINT i = 0; i < h.mapLength; ++i)
            ExpandPixel(entries + i * entryBytes, h.mapEntryBits, false, &palette[i * 4]);
    }

    const bool grey = BaseType(h) == 3;
    const bool mapped = BaseType(h) == 1;
    const UINT pixelBytes = (h.bits + 7) / 8;
    const bool keepAlpha = PixelsCarryAlpha(h);
    const size_t count = static_cast<size_t>(h.width) * h.height;
    // Plain pixels must all be there; a run-length packet of at least two bytes
    // gives at most 128 pixels. Both are checked before the picture is allocated.
    if (!IsRunLength(h) && count * pixelBytes > size)
        return Fail(error, "TGA: file shorter than its pixels");
    // Two bytes for 128 pixels is 64 pixels per byte, so a 100-byte file can describe at most
    // 6400. This is a cheap bound against the whole file; the cursor still catches data that runs
    // out later.
    if (IsRunLength(h) && count > static_cast<uint64_t>(size) * 64)
        return Fail(error, "TGA: file shorter than its pixels");

    std::vector<BYTE> pixels(count * 4);
    const auto store = [&](const BYTE* p, size_t index) -> bool {
        BYTE* dest = &pixels[index * 4];
        if (mapped) {
            const UINT entry = p[0];
            // Stored indices count from mapFirst, while palette starts at 0. With mapFirst 16 and
            // mapLength 4, index 18 reads entry 2 and index 20 is refused. Testing entry <
            // mapFirst first keeps the unsigned subtraction from wrapping.
            if (entry < h.mapFirst || entry - h.mapFirst >= h.mapLength)
                return false;
            std::memcpy(dest, &palette[(entry - h.mapFirst) * 4], 4);
        } else {
            ExpandPixel(p, h.bits, grey, dest);
        }
        if (!keepAlpha)
            dest[3] = 255;
        return true;
    };

    size_t index = 0;
    while (index < count) {
        const BYTE* p;
        // A plain file is treated as a series of one-pixel literal runs, so both encodings share
        // the inner loop.
        size_t run = 1;
        bool repeat = false;
        if (IsRunLength(h)) {
            if (!cursor.Take(1, p))
                return Fail(error, "TGA: truncated run");
            // The low seven bits hold the length minus one and the top bit marks a repeat: 0x83 is
            // one stored pixel used four times, 0x03 is four stored pixels.
            run = (p[0] & 0x7F) + 1u;
            repeat = (p[0] & 0x80) != 0;
            // Runs may continue from one row to the next, but not past the last pixel, where store
            // would write outside the buffer.
            if (run > count - index)
                return Fail(error, "TGA: run passes the end of the image");
        }
        for (size_t i = 0; i < run; ++i) {
            // A repeat takes its pixel once, at i == 0, and p keeps pointing at it for the rest of
            // the run; a literal run takes a new one each time.
            if ((i == 0 || !repeat) && !cursor.Take(pixelBytes, p))
                return Fail(error, "TGA: file shorter than its pixels");
            if (!store(p, index++))
                return Fail(error, "TGA: colour index outside the map");
        }
    }

    // Stored bottom-up unless the descriptor says top-down; right-to-left when bit 4 is set.
    ImageSurface surface;
    surface.width = h.width;
    surface.height = h.height;
    surface.bytes.resize(pixels.size());
    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    for (UINT y = 0; y < h.height; ++y) {
        // In a bottom-up image of height 4, output row 0 comes from stored row 3.
        const UINT sourceRow = topDown ? y : h.height - 1 - y;
        for (UINT x = 0; x < h.width; ++x) {
            const UINT sourceColumn = rightToLeft ? h.width - 1 - x : x;
            std::memcpy(&surface.bytes[(static_cast<size_t>(y) * h.width + x) * 4],
                        &pixels[(static_cast<size_t>(sourceRow) * h.width + sourceColumn) * 4], 4);
        }
    }

    out = DecodedImage{};
    out.kind = ImageFileKind::Tga;
    out.fileFormat = FileFormatOf(h);
    out.format = D3DFMT_A8R8G8B8;
    out.width = h.width;
    out.height = h.height;
    out.surfaces.push_back(std::move(surface));
    return true;
}

// TGA has no signature at its start, so this can only judge whether the header makes sense. Other
// data may pass by chance, and DecodeTga can still reject a file accepted here.
bool LooksLikeTga(const BYTE* data, size_t size)
{
    return data != nullptr && size >= kHeaderBytes && HeaderIsPlausible(ParseHeader(data));
}

} // namespace Platform
