// Windows and OS/2 bitmaps: uncompressed 1, 2, 4, 8, 16, 24 and 32-bit pixels, with bit-field
// masks for 16 and 32 bits, bottom-up or top-down; run-length coded 4 and 8-bit
// pixels (ImageCodecsBmpRle.cpp); and the 24/32-bit writer.
#include "Platform/Codecs/ImageCodecs.h"

#include <bit>
#include <cstring>

namespace Platform {

// Defined in ImageCodecsBmpRle.cpp.
bool ExpandBmpRunLength(const BYTE* data, size_t size, UINT bits, UINT width, UINT height,
                        std::vector<BYTE>& indices);
namespace {

constexpr size_t kFileHeaderBytes = 14;
// Header sizes: OS/2 core, the shortest second OS/2 header (up to the bit depth),
// the Windows info header; and where the optional fields end.
constexpr DWORD kCoreHeader = 12, kShortestInfoHeader = 16, kWindowsInfoHeader = 40;
// Each value is the offset just past a field: compression lies at 16 to 19, the palette count at
// 32 to 35.
constexpr DWORD kCompressionEnd = 20, kPaletteCountEnd = 36;
constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

DWORD Dword(const BYTE* p)
{
    // Built byte by byte, so p needs no alignment. The top byte is widened to DWORD first because
    // shifting it as an int could run into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}
UINT Word(const BYTE* p)
{
    return p[0] | (p[1] << 8);
}

void PutWord(std::vector<BYTE>& out, size_t at, UINT v)
{
    out[at] = static_cast<BYTE>(v);
    out[at + 1] = static_cast<BYTE>(v >> 8);
}
void PutDword(std::vector<BYTE>& out, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A channel given by a bit mask, scaled to 8 bits.
BYTE MaskedChannel(DWORD pixel, DWORD mask)
{
    // A zero mask would give a shift of 32 and a division by zero below.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint64_t max = mask >> shift;
    const uint64_t value = (pixel & mask) >> shift;
    // Rounds to nearest. With mask 0x7C00 the shift is 10 and max is 31, so a value of 16 gives
    // (16 * 255 + 15) / 31 = 132, and 31 gives 255. The arithmetic is 64-bit because a wide mask
    // times 255 overflows 32 bits.
    return static_cast<BYTE>((value * 255 + max / 2) / max);
}

// What ParseInfo learns from the headers. Offsets count from the start of the file. A mask of zero
// means that the channel is absent, and the palette fields matter only up to 8 bits per pixel.
struct BmpInfo {
    UINT width = 0, height = 0;
    bool topDown = false;
    UINT bits = 0;
    DWORD compression = BI_RGB;
    DWORD masks[4] = {}; // red, green, blue, alpha
    UINT paletteEntries = 0;
    size_t paletteOffset = 0;
    UINT paletteEntryBytes = 4;
    size_t pixelOffset = 0;
};

bool Fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}

// Reads and checks the headers and the palette's extent. It does not check the pixel data against
// the file size; DecodeBmp does that before using pixelOffset.
bool ParseInfo(const BYTE* data, size_t size, BmpInfo& info, std::string& error)
{
    // 26 bytes cover the file header and a whole core header, so the reads at fixed offsets up to
    // dib + 11 stay inside, and the subtraction in the next size check cannot wrap.
    if (size < kFileHeaderBytes + 12 || data[0] != 'B' || data[1] != 'M')
        return Fail(error, "BMP: not a bitmap file");
    info.pixelOffset = Dword(data + 10);
    const BYTE* dib = data + kFileHeaderBytes;
    const DWORD dibSize = Dword(dib);
    if (dibSize < kCoreHeader || dibSize > size - kFileHeaderBytes)
        return Fail(error, "BMP: truncated header");
    // 64 bits wide so that negating the lowest 32-bit height is still defined.
    int64_t height;
    if (dibSize == kCoreHeader) { // OS/2 core header: 16-bit sizes, 3-byte palette entries
        info.width = Word(dib + 4);
        height = Word(dib + 6);
        info.bits = Word(dib + 10);
        info.paletteEntryBytes = 3;
    } else {
        if (dibSize < kShortestInfoHeader)
            return Fail(error, "BMP: unknown header");
        // The second OS/2 header may stop after any field from the bit depth on; the
        // fields it leaves out are zero. Its first 40 bytes are laid out as the Windows one.
        info.width = static_cast<UINT>(std::max<int32_t>(0, static_cast<int32_t>(Dword(dib + 4))));
        height = static_cast<int32_t>(Dword(dib + 8));
        info.bits = Word(dib + 14);
        if (dibSize >= kCompressionEnd)
            info.compression = Dword(dib + 16);
        if (dibSize >= kPaletteCountEnd)
            info.paletteEntries = Dword(dib + 32);
        // Below the Windows size, compression 3 is the OS/2 Huffman coding, not bit fields.
        if (dibSize < kWindowsInfoHeader && info.compression != BI_RGB && info.compression != BI_RLE8 &&
            info.compression != BI_RLE4)
            return Fail(error, "BMP: compressed bitmaps are not supported");
    }
    info.topDown = height < 0;
    const int64_t rows = height < 0 ? -height : height;
    // The edge limit also bounds later products: 16384 x 16384 pixels of 4 bytes are 2^30 bytes,
    // which fits even a 32-bit size_t.
    if (info.width == 0 || rows == 0 || info.width > kMaxImageEdge || rows > kMaxImageEdge)
        return Fail(error, "BMP: size out of range");
    info.height = static_cast<UINT>(rows);

    if (info.compression == BI_BITFIELDS || info.compression == BI_ALPHABITFIELDS) {
        const UINT maskCount = info.compression == BI_ALPHABITFIELDS ? 4 : 3;
        // Masks follow a 40-byte header, or sit inside a larger (V4/V5) one.
        if (kFileHeaderBytes + kWindowsInfoHeader + 4 * maskCount > size)
            return Fail(error, "BMP: truncated masks");
        // Offset 40 serves both layouts: it is the first byte after a 40-byte header and also
        // where the larger headers keep their red mask.
        for (UINT i = 0; i < maskCount; ++i)
            info.masks[i] = Dword(dib + kWindowsInfoHeader + 4 * i);
        // A header this long has its own alpha mask at offset 52, so it counts even with plain
        // BI_BITFIELDS, which reads just three masks above.
        if (dibSize >= 56)
            info.masks[3] = Dword(dib + 52);
        if (info.bits != 16 && info.bits != 32)
            return Fail(error, "BMP: bit fields need 16 or 32 bits");
    } else if (info.compression == BI_RLE8 || info.compression == BI_RLE4) {
        if (info.bits != (info.compression == BI_RLE8 ? 8u : 4u) || info.topDown)
            return Fail(error, "BMP: run-length coding needs bottom-up 8 or 4-bit pixels");
    } else if (info.compression != BI_RGB) {
        return Fail(error, "BMP: compressed bitmaps are not supported");
    } else if (info.bits == 16) {
        // The default 16-bit layout is five bits per channel. The top bit gets no mask, so these
        // pixels decode as opaque.
        info.masks[0] = 0x7C00, info.masks[1] = 0x3E0, info.masks[2] = 0x1F;
    } else if (info.bits == 32) {
        // The fourth byte is taken as alpha for now; DecodeBmp settles whether it was only padding
        // once it has seen every pixel.
        info.masks[0] = 0xFF0000, info.masks[1] = 0xFF00, info.masks[2] = 0xFF, info.masks[3] = 0xFF000000;
    }

    switch (info.bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        const UINT maxEntries = 1u << info.bits;
        // A count of 0 means a full palette, 16 entries at 4 bits for example. Larger counts are
        // cut to what an index can reach.
        if (info.paletteEntries == 0 || info.paletteEntries > maxEntries)
            info.paletteEntries = maxEntries;
        // No masks can lie between header and palette here, since bit fields were accepted only
        // with 16 or 32 bits.
        info.paletteOffset = kFileHeaderBytes + dibSize;
        if (info.paletteOffset + static_cast<size_t>(info.paletteEntries) * info.paletteEntryBytes > size)
            return Fail(error, "BMP: truncated palette");
        break;
    }
    case 16:
    case 24:
    case 32:
        break;
    default:
        return Fail(error, "BMP: unsupported bit depth");
    }
    return true;
}

size_t RowStride(const BmpInfo& info)
{
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which rounds up to
    // 4 words or 16 bytes.
    return ((static_cast<size_t>(info.width) * info.bits + 31) / 32) * 4;
}

void PaletteColour(const BmpInfo& info, const BYTE* data, UINT index, BYTE* dest)
{
    // A pixel may name an entry beyond a short palette. It becomes black, which keeps the copy
    // below within the range ParseInfo checked.
    if (index >= info.paletteEntries) {
        dest[0] = dest[1] = dest[2] = 0;
    } else {
        // Entries are stored blue, green, red, the same order as the target. Copying three bytes
        // suits both entry sizes and skips the fourth byte of the longer one.
        std::memcpy(dest, data + info.paletteOffset + index * info.paletteEntryBytes, 3);
    }
    dest[3] = 255;
}

void DecodePixel(const BmpInfo& info, const BYTE* data, const BYTE* row, UINT x, BYTE* dest)
{
    switch (info.bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        // The leftmost pixel sits in the highest bits. At 2 bits per pixel, x = 5 starts at bit
        // 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
        const size_t bit = static_cast<size_t>(x) * info.bits;
        PaletteColour(info, data, (row[bit / 8] >> (8 - info.bits - bit % 8)) & ((1u << info.bits) - 1),
                      dest);
        break;
    }
    case 24:
        std::memcpy(dest, row + x * 3, 3);
        dest[3] = 255;
        break;
    default: {
        // Only 16 and 32 bits get here, as ParseInfo refuses other depths. The masks are held red
        // first while the target stores blue first, hence the reversed indices.
        const DWORD pixel = info.bits == 16 ? Word(row + x * 2) : Dword(row + x * 4);
        dest[0] = MaskedChannel(pixel, info.masks[2]);
        dest[1] = MaskedChannel(pixel, info.masks[1]);
        dest[2] = MaskedChannel(pixel, info.masks[0]);
        dest[3] = info.masks[3] ? MaskedChannel(pixel, info.masks[3]) : 255;
        break;
    }
    }
}

bool DecodeRunLengthPixels(const BmpInfo& info, const BYTE* data, size_t size, ImageSurface& surface,
                           std::string& error)
{
    // Must come before the subtraction below, which would wrap for an offset past the end.
    if (info.pixelOffset > size)
        return Fail(error, "BMP: file shorter than its pixels");
    std::vector<BYTE> indices;
    if (!ExpandBmpRunLength(data + info.pixelOffset, size - info.pixelOffset, info.bits, info.width,
                            info.height, indices))
        return Fail(error, "BMP: broken run-length data");
    // Each index takes one byte, with rows following each other without padding.
    for (UINT y = 0; y < info.height; ++y) // the runs start at the bottom row
        for (UINT x = 0; x < info.width; ++x)
            PaletteColour(info, data, indices[static_cast<size_t>(info.height - 1 - y) * info.width + x],
                          &surface.bytes[(static_cast<size_t>(y) * info.width + x) * 4]);
    return true;
}

} // namespace

bool DecodeBmp(const BYTE* data, size_t size, DecodedImage& out, std::string& error)
{
    BmpInfo info;
    if (data == nullptr || !ParseInfo(data, size, info, error))
        return false;
    const bool runLength = info.compression == BI_RLE8 || info.compression == BI_RLE4;
    const size_t stride = RowStride(info);
    // The offset is tested first so that the subtraction cannot wrap.
    if (!runLength && (info.pixelOffset > size || stride * info.height > size - info.pixelOffset))
        return Fail(error, "BMP: file shorter than its pixels");
    // A run codes at most 255 pixels in two bytes.
    if (runLength &&
        static_cast<uint64_t>(info.width) * info.height > static_cast<uint64_t>(size) * 128 + 65536)
        return Fail(error, "BMP: file shorter than its pixels");

    // Memory is claimed only after the size has been weighed against the file. A run-length file
    // of 100 bytes may claim at most 100 * 128 + 65536 = 78336 pixels.
    ImageSurface surface;
    surface.width = info.width;
    surface.height = info.height;
    surface.bytes.resize(static_cast<size_t>(info.width) * info.height * 4);
    if (runLength && !DecodeRunLengthPixels(info, data, size, surface, error))
        return false;
    bool anyAlpha = false;
    // Skipped for run-length files, whose pixels are already in place, top row first and opaque.
    for (UINT y = 0; y < info.height && !runLength; ++y) {
        const UINT sourceRow = info.topDown ? y : info.height - 1 - y;
        const BYTE* row = data + info.pixelOffset + sourceRow * stride;
        for (UINT x = 0; x < info.width; ++x) {
            BYTE* dest = &surface.bytes[(static_cast<size_t>(y) * info.width + x) * 4];
            DecodePixel(info, data, row, x, dest);
            anyAlpha = anyAlpha || dest[3] != 0;
        }
    }
    // A 32-bit bitmap whose fourth byte is zero everywhere is opaque (that byte is padding).
    const bool hasAlpha = info.masks[3] != 0 && anyAlpha;
    if (info.masks[3] != 0 && !anyAlpha && !runLength)
        for (size_t i = 3; i < surface.bytes.size(); i += 4)
            surface.bytes[i] = 255;

    // The caller's image is replaced only now, so a failed read leaves it untouched.
    out = DecodedImage{};
    out.kind = ImageFileKind::Bmp;
    // Palette and run-length files have no alpha mask, so they are reported as X8R8G8B8.
    out.fileFormat = info.bits == 24   ? D3DFMT_R8G8B8
                     : info.bits == 16 ? (hasAlpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5)
                     : hasAlpha        ? D3DFMT_A8R8G8B8
                                       : D3DFMT_X8R8G8B8;
    out.format = D3DFMT_A8R8G8B8;
    out.width = info.width;
    out.height = info.height;
    out.surfaces.push_back(std::move(surface));
    return true;
}

// Needs height rows at bgra, each with width * 4 readable bytes. A 3 x 2 image at 24 bits has a
// stride of 12 and gives 54 + 24 = 78 bytes. With keepAlpha, DecodeBmp reads the alpha back,
// except that an image whose alpha is zero throughout returns as opaque.
std::vector<BYTE> EncodeBmp(const BYTE* bgra, size_t pitch, UINT width, UINT height, bool keepAlpha)
{
    const UINT bits = keepAlpha ? 32 : 24;
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t headerBytes = kFileHeaderBytes + 40;
    // The zero fill supplies the row padding and the header fields not set below, such as the
    // palette count.
    std::vector<BYTE> out(headerBytes + stride * height, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutDword(out, 2, static_cast<DWORD>(out.size()));
    PutDword(out, 10, static_cast<DWORD>(headerBytes));
    PutDword(out, 14, 40);
    PutDword(out, 18, width);
    PutDword(out, 22, height); // positive: rows stored bottom-up
    PutWord(out, 26, 1);
    PutWord(out, 28, bits);
    PutDword(out, 30, BI_RGB);
    PutDword(out, 34, static_cast<DWORD>(stride * height));
    PutDword(out, 38, 2835); // 72 dots per inch
    PutDword(out, 42, 2835);
    for (UINT y = 0; y < height; ++y) {
        const BYTE* source = bgra + static_cast<size_t>(y) * pitch;
        // Source rows run top to bottom, so row 0 goes to the last place in the file.
        BYTE* dest = out.data() + headerBytes + (height - 1 - y) * stride;
        for (UINT x = 0; x < width; ++x)
            std::memcpy(dest + x * (bits / 8), source + x * 4, bits / 8);
    }
    return out;
}

} // namespace Platform
