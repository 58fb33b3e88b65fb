/*
 * Converts surfaces between their stored Direct3D formats and float RGBA pictures, and answers
 * size and channel questions about those formats. A table describes where each uncompressed format
 * keeps its channels; decoding and encoding look the format up once per surface and then run a
 * packed-integer or a floating-point routine per pixel. Block-compressed formats are not in the
 * table, so the public functions that accept them test for them first and hand 4x4 blocks to the
 * DXT block coder. A format found in neither group yields false, zero or an empty result.
 */
#include "Platform/Codecs/PixelConvert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace Platform {
namespace {

// One field of a packed pixel: its lowest bit and its width.
struct Field {
    // Counted from the start of the pixel in little-endian order. Float layouts go beyond 64,
    // which is fine because they use shift / 8 as a byte offset and do not shift an integer.
    BYTE shift = 0;
    // Zero means the format lacks this channel; readers then supply a default and writers skip it.
    BYTE bits = 0;
};

enum class Kind {
    Unsigned, // colour and alpha fields scaled to 0..1
    Signed,   // two's complement fields scaled to -1..1 (bump formats)
    Half,     // 16-bit floats, red first
    Float,    // 32-bit floats, red first
};

// Layout of an uncompressed format. A luminance field fills red, green and blue.
struct Layout {
    D3DFORMAT format;
    BYTE bytes;
    Kind kind;
    Field r, g, b, a, l;
};

constexpr Field none{};

// The fields follow the order r, g, b, a, l. A new packed format must fit in 8 bytes, since packed
// pixels pass through one 64-bit integer; float formats may be longer.
constexpr std::array kLayouts = {
    Layout{D3DFMT_A8R8G8B8, 4, Kind::Unsigned, {16, 8}, {8, 8}, {0, 8}, {24, 8}, none},
    Layout{D3DFMT_X8R8G8B8, 4, Kind::Unsigned, {16, 8}, {8, 8}, {0, 8}, none, none},
    Layout{D3DFMT_A8B8G8R8, 4, Kind::Unsigned, {0, 8}, {8, 8}, {16, 8}, {24, 8}, none},
    Layout{D3DFMT_X8B8G8R8, 4, Kind::Unsigned, {0, 8}, {8, 8}, {16, 8}, none, none},
    Layout{D3DFMT_R8G8B8, 3, Kind::Unsigned, {16, 8}, {8, 8}, {0, 8}, none, none},
    Layout{D3DFMT_R5G6B5, 2, Kind::Unsigned, {11, 5}, {5, 6}, {0, 5}, none, none},
    Layout{D3DFMT_X1R5G5B5, 2, Kind::Unsigned, {10, 5}, {5, 5}, {0, 5}, none, none},
    Layout{D3DFMT_A1R5G5B5, 2, Kind::Unsigned, {10, 5}, {5, 5}, {0, 5}, {15, 1}, none},
    Layout{D3DFMT_A4R4G4B4, 2, Kind::Unsigned, {8, 4}, {4, 4}, {0, 4}, {12, 4}, none},
    Layout{D3DFMT_X4R4G4B4, 2, Kind::Unsigned, {8, 4}, {4, 4}, {0, 4}, none, none},
    Layout{D3DFMT_R3G3B2, 1, Kind::Unsigned, {5, 3}, {2, 3}, {0, 2}, none, none},
    Layout{D3DFMT_A8R3G3B2, 2, Kind::Unsigned, {5, 3}, {2, 3}, {0, 2}, {8, 8}, none},
    Layout{D3DFMT_A2R10G10B10, 4, Kind::Unsigned, {20, 10}, {10, 10}, {0, 10}, {30, 2}, none},
    Layout{D3DFMT_A2B10G10R10, 4, Kind::Unsigned, {0, 10}, {10, 10}, {20, 10}, {30, 2}, none},
    Layout{D3DFMT_G16R16, 4, Kind::Unsigned, {0, 16}, {16, 16}, none, none, none},
    Layout{D3DFMT_A16B16G16R16, 8, Kind::Unsigned, {0, 16}, {16, 16}, {32, 16}, {48, 16}, none},
    Layout{D3DFMT_A8, 1, Kind::Unsigned, none, none, none, {0, 8}, none},
    Layout{D3DFMT_L8, 1, Kind::Unsigned, none, none, none, none, {0, 8}},
    Layout{D3DFMT_A8L8, 2, Kind::Unsigned, none, none, none, {8, 8}, {0, 8}},
    Layout{D3DFMT_A4L4, 1, Kind::Unsigned, none, none, none, {4, 4}, {0, 4}},
    Layout{D3DFMT_L16, 2, Kind::Unsigned, none, none, none, none, {0, 16}},
    Layout{D3DFMT_V8U8, 2, Kind::Signed, {0, 8}, {8, 8}, none, none, none},
    Layout{D3DFMT_Q8W8V8U8, 4, Kind::Signed, {0, 8}, {8, 8}, {16, 8}, {24, 8}, none},
    Layout{D3DFMT_V16U16, 4, Kind::Signed, {0, 16}, {16, 16}, none, none, none},
    Layout{D3DFMT_R16F, 2, Kind::Half, {0, 16}, none, none, none, none},
    Layout{D3DFMT_G16R16F, 4, Kind::Half, {0, 16}, {16, 16}, none, none, none},
    Layout{D3DFMT_A16B16G16R16F, 8, Kind::Half, {0, 16}, {16, 16}, {32, 16}, {48, 16}, none},
    Layout{D3DFMT_R32F, 4, Kind::Float, {0, 32}, none, none, none, none},
    Layout{D3DFMT_G32R32F, 8, Kind::Float, {0, 32}, {32, 32}, none, none, none},
    Layout{D3DFMT_A32B32G32R32F, 16, Kind::Float, {0, 32}, {32, 32}, {64, 32}, {96, 32}, none},
};

// The result points into the constant table, so it stays valid and nobody frees it. Null means the
// format is block-compressed or unknown.
const Layout* FindLayout(D3DFORMAT format)
{
    for (const Layout& layout : kLayouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

// Meant for block-compressed formats: any other value would also get 16.
UINT DxtBlockBytes(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 ? 8 : 16;
}

// --- bit-level helpers ----------------------------------------------------------

uint64_t LoadLittleEndian(const BYTE* p, UINT bytes)
{
    uint64_t value = 0;
    // Building the value byte by byte needs no alignment: bytes 34 12 (hex) give 0x1234. The limit
    // of 8 keeps the shift inside 64 bits.
    for (UINT i = 0; i < bytes && i < 8; ++i)
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

void StoreLittleEndian(BYTE* p, UINT bytes, uint64_t value)
{
    for (UINT i = 0; i < bytes && i < 8; ++i)
        p[i] = static_cast<BYTE>(value >> (8 * i));
}

// Largest value the field can hold, also used as its mask: 5 bits give 31. Shifting by 64 would be
// undefined, hence the separate case.
uint64_t FieldMax(Field f)
{
    return (f.bits >= 64) ? ~0ull : ((1ull << f.bits) - 1);
}

float ReadUnsigned(uint64_t pixel, Field f)
{
    return static_cast<float>((pixel >> f.shift) & FieldMax(f)) / static_cast<float>(FieldMax(f));
}

// Two's complement has one more negative value than positive ones. In 8 bits 0x7F gives 127 / 127
// = 1, while 0x80 gives -128 / 127, just under -1, so it is clamped and both 0x80 and 0x81 read as
// -1.
float ReadSigned(uint64_t pixel, Field f)
{
    const int64_t raw = static_cast<int64_t>((pixel >> f.shift) & FieldMax(f));
    const int64_t half = int64_t{1} << (f.bits - 1);
    const int64_t value = raw >= half ? raw - 2 * half : raw;
    return std::max(-1.0f, static_cast<float>(value) / static_cast<float>(half - 1));
}

float HalfToFloat(uint16_t h)
{
    const int sign = (h >> 15) & 1;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return sign ? -value : value;
}

uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    // Handled before the range tests, since comparisons with NaN are false and it would fall
    // through to the rounding code.
    if (std::isnan(f))
        return 0x7E00;
    const float magnitude = std::fabs(f);
    // 65520 lies halfway between the largest half, 65504, and the next step, 65536; from there on
    // values round to infinity.
    if (magnitude >= 65520.0f)
        return sign | 0x7C00;
    // Below half of the smallest subnormal, so it rounds to zero and keeps its sign.
    if (magnitude < std::ldexp(1.0f, -24) / 2)
        return sign;
    int exponent;
    std::frexp(magnitude, &exponent); // magnitude = m * 2^exponent, m in [0.5, 1)
    if (exponent < -13) {             // subnormal half
        // Counts steps of 2^-24. If rounding reaches 1024, the bits become 0x0400, which is
        // exactly the smallest normal half, so no carry handling is needed.
        const auto mantissa = static_cast<uint16_t>(std::lround(std::ldexp(magnitude, 24)));
        return sign | mantissa;
    }
    long scaled = std::lround(std::ldexp(magnitude, 11 - exponent)); // 11 significant bits
    // frexp puts the mantissa in [0.5, 1), one power of two away from the half's 1.x form, so the
    // bias of 15 becomes 14. For 1.0 the exponent is 1, biased is 15 and scaled is 1024, giving
    // 0x3C00.
    int biased = exponent + 14;
    // For example, 1.9999 scales to about 2047.9 and rounds to 2048. It becomes 1024 with the
    // exponent one higher, which is 2.0; without this the mask below would drop the carry and
    // store 1.0.
    if (scaled == 2048) { // rounding carried into the next power of two
        scaled = 1024;
        ++biased;
    }
    if (biased >= 31)
        return sign | 0x7C00;
    return static_cast<uint16_t>(sign | (biased << 10) | (scaled & 0x3FF));
}

// 4x4 ordered dither offsets in (-0.5, 0.5).
float DitherOffset(UINT x, UINT y)
{
    static constexpr BYTE kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Adding a half centres the 16 steps around zero, from -0.46875 to 0.46875, so dithering does
    // not brighten or darken a flat area. The pattern repeats every four pixels both ways.
    return (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
}

// Float sources (half and float formats, and what filters make of infinities) can
// hold NaN, which has no integer value: it is stored as 0.
double FiniteOrZero(float value) { return std::isnan(value) ? 0.0 : static_cast<double>(value); }

uint64_t QuantizeUnsigned(float value, Field f, float dither)
{
    const double max = static_cast<double>(FieldMax(f));
    // Dither is added to coarse fields alone; at 8 bits or more the steps are taken as they are.
    const double spread = f.bits < 8 ? dither : 0.0;
    // The 0.5 turns floor into rounding. In a 5-bit field 0.5 becomes 15.5, which is stored as 15
    // or 16 depending on the dither. Since the offset stays within half a step, 0 and 1 still give
    // exactly 0 and 31.
    const double v = std::clamp(FiniteOrZero(value), 0.0, 1.0) * max + 0.5 + spread;
    return static_cast<uint64_t>(std::clamp(std::floor(v), 0.0, max)) << f.shift;
}

uint64_t QuantizeSigned(float value, Field f)
{
    const int64_t half = int64_t{1} << (f.bits - 1);
    // Scaling by half - 1 keeps the range symmetric: in 8 bits -1 becomes -127, stored as 0x81,
    // and 0x80 is not produced.
    const double v = std::clamp(FiniteOrZero(value), -1.0, 1.0) * static_cast<double>(half - 1);
    const int64_t q = static_cast<int64_t>(std::lround(v));
    // A negative q has ones in its upper bits; the mask removes them so they cannot spill into
    // neighbouring fields.
    return (static_cast<uint64_t>(q) & FieldMax(f)) << f.shift;
}

// The weights add up to 1, so a grey pixel keeps its value when stored as luminance.
float Luminance(const ColorF& c)
{
    return 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
}

// --- one pixel ------------------------------------------------------------------

ColorF ReadPackedPixel(const Layout& layout, const BYTE* p)
{
    const uint64_t pixel = LoadLittleEndian(p, layout.bytes);
    const auto read = [&](Field f, float missing) {
        // Has to come before the readers, which would divide by zero for a field without bits.
        if (f.bits == 0)
            return missing;
        return layout.kind == Kind::Signed ? ReadSigned(pixel, f) : ReadUnsigned(pixel, f);
    };
    ColorF c;
    if (layout.l.bits) {
        c.r = c.g = c.b = read(layout.l, 0.0f);
    } else {
        // Two-channel formats read blue as 1, as the sampler does; alpha-only formats read black.
        const float missingBlue = layout.r.bits ? 1.0f : 0.0f;
        c.r = read(layout.r, 0.0f);
        c.g = read(layout.g, layout.r.bits ? 1.0f : 0.0f);
        c.b = read(layout.b, missingBlue);
    }
    // Formats without alpha read as opaque, luminance ones included.
    c.a = read(layout.a, 1.0f);
    return c;
}

ColorF ReadFloatPixel(const Layout& layout, const BYTE* p)
{
    // Values for channels the format lacks: an R32F pixel holding 0.25 reads as (0.25, 1, 1, 1).
    float channel[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    const Field fields[4] = {layout.r, layout.g, layout.b, layout.a};
    for (int i = 0; i < 4; ++i) {
        if (fields[i].bits == 0)
            continue;
        const BYTE* at = p + fields[i].shift / 8;
        if (layout.kind == Kind::Half) {
            channel[i] = HalfToFloat(static_cast<uint16_t>(LoadLittleEndian(at, 2)));
        } else {
            // Copying the bytes avoids a misaligned float read, as p can be any byte address.
            std::memcpy(&channel[i], at, 4);
        }
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

// Gathers the channels into one integer and stores it low byte first. Channels without a field are
// dropped, so an A8 pixel keeps its alpha and loses its colour.
void WritePackedPixel(const Layout& layout, const ColorF& c, BYTE* p, float dither)
{
    uint64_t pixel = 0;
    const auto write = [&](Field f, float value) {
        if (f.bits == 0)
            return;
        pixel |= layout.kind == Kind::Signed ? QuantizeSigned(value, f) : QuantizeUnsigned(value, f, dither);
    };
    if (layout.l.bits) {
        write(layout.l, Luminance(c));
    } else {
        write(layout.r, c.r);
        write(layout.g, c.g);
        write(layout.b, c.b);
    }
    write(layout.a, c.a);
    // Padding bits of the X formats are written as ones, as the hardware formats expect.
    const uint64_t used = [&] {
        uint64_t mask = 0;
        for (Field f : {layout.r, layout.g, layout.b, layout.a, layout.l})
            if (f.bits)
                mask |= FieldMax(f) << f.shift;
        return mask;
    }();
    // A shift by 64 is undefined, so 8-byte pixels take the first branch; 3 bytes give 0xFFFFFF.
    const uint64_t all = layout.bytes >= 8 ? ~0ull : ((1ull << (8 * layout.bytes)) - 1);
    // For X1R5G5B5 the fields use 0x7FFF, so this sets 0x8000. R5G6B5 has no spare bits and stays
    // unchanged.
    if (layout.kind == Kind::Unsigned && layout.a.bits == 0)
        pixel |= all & ~used;
    StoreLittleEndian(p, layout.bytes, pixel);
}

void WriteFloatPixel(const Layout& layout, const ColorF& c, BYTE* p)
{
    const float channel[4] = {c.r, c.g, c.b, c.a};
    const Field fields[4] = {layout.r, layout.g, layout.b, layout.a};
    for (int i = 0; i < 4; ++i) {
        if (fields[i].bits == 0)
            continue;
        BYTE* at = p + fields[i].shift / 8;
        if (layout.kind == Kind::Half)
            StoreLittleEndian(at, 2, FloatToHalf(channel[i]));
        else
            std::memcpy(at, &channel[i], 4);
    }
}

// --- DXT surfaces ---------------------------------------------------------------

void DecodeDxtSurface(D3DFORMAT format, const BYTE* source, size_t pitch, FloatImage& out)
{
    const UINT blockBytes = DxtBlockBytes(format);
    ColorF texels[16];
    // Rounds up to whole blocks: a height of 5 gives two rows of blocks, and the bounds tests in
    // the inner loops discard the three texel rows that fall outside.
    for (UINT by = 0; by < (out.height + 3) / 4; ++by) {
        const BYTE* row = source + by * pitch;
        for (UINT bx = 0; bx < (out.width + 3) / 4; ++bx) {
            DecodeDxtBlock(format, row + bx * blockBytes, texels);
            for (UINT y = 0; y < 4 && by * 4 + y < out.height; ++y)
                for (UINT x = 0; x < 4 && bx * 4 + x < out.width; ++x)
                    out.At(bx * 4 + x, by * 4 + y) = texels[y * 4 + x];
        }
    }
}

// The image must not be empty, because width - 1 and height - 1 would wrap; EncodeSurface checks
// this before calling.
void EncodeDxtSurface(D3DFORMAT format, const FloatImage& image, BYTE* dest, size_t pitch)
{
    const UINT blockBytes = DxtBlockBytes(format);
    ColorF texels[16];
    for (UINT by = 0; by < (image.height + 3) / 4; ++by) {
        BYTE* row = dest + by * pitch;
        for (UINT bx = 0; bx < (image.width + 3) / 4; ++bx) {
            // Blocks that overhang a small surface repeat its last row and column.
            for (UINT y = 0; y < 4; ++y)
                for (UINT x = 0; x < 4; ++x)
                    texels[y * 4 + x] = image.At(std::min(bx * 4 + x, image.width - 1),
                                                 std::min(by * 4 + y, image.height - 1));
            EncodeDxtBlock(format, texels, row + bx * blockBytes);
        }
    }
}

} // namespace

bool IsBlockCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

bool IsConvertibleFormat(D3DFORMAT format)
{
    return IsBlockCompressed(format) || FindLayout(format) != nullptr;
}

// True for DXT1 too, as its blocks can hold transparent texels. The fourth channel of a signed
// format such as Q8W8V8U8 is bump data and does not count.
bool FormatHasAlpha(D3DFORMAT format)
{
    if (IsBlockCompressed(format))
        return true;
    const Layout* layout = FindLayout(format);
    return layout != nullptr && layout->a.bits != 0 && layout->kind != Kind::Signed;
}

// A DXT1 block spends 8 bytes on 16 pixels, hence 4 bits; the other DXT formats spend 16 bytes,
// hence 8. Unknown formats give 0.
UINT FormatBitsPerPixel(D3DFORMAT format)
{
    if (format == D3DFMT_DXT1)
        return 4;
    if (IsBlockCompressed(format))
        return 8;
    const Layout* layout = FindLayout(format);
    return layout ? layout->bytes * 8u : 0u;
}

// Succeeds when every channel present is one whole, aligned byte, so callers can move bytes
// without bit work. A8R8G8B8 gives r = 2, g = 1, b = 0 and a = 3; R5G6B5 and G16R16 give nothing.
// Absent channels keep the default offset from ByteChannels.
std::optional<ByteChannels> FormatByteChannels(D3DFORMAT format)
{
    const Layout* layout = FindLayout(format);
    if (layout == nullptr || layout->kind != Kind::Unsigned)
        return std::nullopt;
    ByteChannels channels;
    channels.bytes = layout->bytes;
    const auto place = [](Field f, int& offset) {
        if (f.bits == 0)
            return true;
        offset = f.shift / 8;
        return f.bits == 8 && f.shift % 8 == 0;
    };
    if (!place(layout->r, channels.r) || !place(layout->g, channels.g) || !place(layout->b, channels.b) ||
        !place(layout->a, channels.a) || !place(layout->l, channels.l))
        return std::nullopt;
    return channels;
}

// Tightly packed size with no row alignment added. For block formats it covers a row of blocks:
// DXT1 at width 5 needs two blocks, 16 bytes. The minimum of one block applies even to width 0,
// while uncompressed formats give 0.
size_t FormatRowBytes(D3DFORMAT format, UINT width)
{
    if (IsBlockCompressed(format))
        return static_cast<size_t>(std::max(1u, (width + 3) / 4)) * DxtBlockBytes(format);
    const Layout* layout = FindLayout(format);
    return layout ? static_cast<size_t>(width) * layout->bytes : 0;
}

UINT FormatStoredRows(D3DFORMAT format, UINT height)
{
    return IsBlockCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
}

// An unknown format gives 0 through its row size, so callers can tell it from a real surface.
size_t FormatSurfaceBytes(D3DFORMAT format, UINT width, UINT height)
{
    return FormatRowBytes(format, width) * FormatStoredRows(format, height);
}

// The caller sizes out beforehand; its width and height decide how much of source is read, so
// source must hold that many rows at the given pitch. A false result leaves out untouched.
bool DecodeSurface(D3DFORMAT format, const BYTE* source, size_t pitch, FloatImage& out)
{
    if (IsBlockCompressed(format)) {
        DecodeDxtSurface(format, source, pitch, out);
        return true;
    }
    const Layout* layout = FindLayout(format);
    if (layout == nullptr)
        return false;
    const bool isFloat = layout->kind == Kind::Half || layout->kind == Kind::Float;
    for (UINT y = 0; y < out.height; ++y) {
        const BYTE* row = source + y * pitch;
        for (UINT x = 0; x < out.width; ++x) {
            const BYTE* p = row + static_cast<size_t>(x) * layout->bytes;
            out.At(x, y) = isFloat ? ReadFloatPixel(*layout, p) : ReadPackedPixel(*layout, p);
        }
    }
    return true;
}

// Dither affects just unsigned fields narrower than 8 bits; DXT, signed and float formats ignore
// it. An empty image succeeds without writing, and an unknown format returns false before dest is
// touched. Bytes between the end of a row and the next pitch are left alone.
bool EncodeSurface(D3DFORMAT format, const FloatImage& image, BYTE* dest, size_t pitch, bool dither)
{
    if (IsBlockCompressed(format)) {
        if (image.width && image.height)
            EncodeDxtSurface(format, image, dest, pitch);
        return true;
    }
    const Layout* layout = FindLayout(format);
    if (layout == nullptr)
        return false;
    const bool isFloat = layout->kind == Kind::Half || layout->kind == Kind::Float;
    for (UINT y = 0; y < image.height; ++y) {
        BYTE* row = dest + y * pitch;
        for (UINT x = 0; x < image.width; ++x) {
            BYTE* p = row + static_cast<size_t>(x) * layout->bytes;
            if (isFloat)
                WriteFloatPixel(*layout, image.At(x, y), p);
            else
                WritePackedPixel(*layout, image.At(x, y), p, dither ? DitherOffset(x, y) : 0.0f);
        }
    }
    return true;
}

} // namespace Platform
