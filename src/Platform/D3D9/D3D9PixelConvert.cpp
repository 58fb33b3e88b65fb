/*
 * Converts pixels between D3D memory formats and float RGBA, one pixel or one solid block at a
 * time. Formats whose channels are bit fields of one small integer go through a layout table, so
 * that reading and writing share one description; the others have their own cases in ReadPixel and
 * WritePixel. Normalized channels pass through ToUnorm and FromUnorm, 16-bit floats through
 * FloatToHalf and HalfToFloat. No state is kept between calls, and the caller must pass a pointer
 * to the whole pixel or block.
 */
#include "Platform/D3D9/D3D9PixelConvert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Rounds to the nearest step, halves upward: 0.5 in 8 bits is 127.5 and gives 128. `bits` must
// stay below 32 for the shift; up to 24 bits the maximum is still exact as a float.
uint32_t ToUnorm(float value, uint32_t bits)
{
    const uint32_t max = (1u << bits) - 1;
    return static_cast<uint32_t>(std::lround(Clamp01(value) * static_cast<float>(max)));
}

// Masks the value itself, so callers may pass a word that is merely shifted, with higher channels
// still in it.
float FromUnorm(uint32_t value, uint32_t bits)
{
    const uint32_t max = (1u << bits) - 1;
    return static_cast<float>(value & max) / static_cast<float>(max);
}

// Goes through memcpy because a pixel address need not be aligned for T.
template <typename T> T Load(const BYTE* pixel)
{
    T value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

template <typename T> void Store(BYTE* pixel, T value)
{
    std::memcpy(pixel, &value, sizeof value);
}

// A packed pixel: each channel's bit count and lowest bit, or 0 bits for none.
struct PackedLayout {
    // At most 4, because LoadPacked copies this many bytes into a uint32_t.
    uint32_t bytes;
    uint32_t aBits, aShift, rBits, rShift, gBits, gShift, bBits, bShift;
};

// The rows give the byte count, then bits and shift for alpha, red, green and blue. R5G6B5 is 2
// bytes, no alpha, red 5 bits from bit 11, green 6 from bit 5, blue 5 from bit 0. `layout` is left
// unset when the result is false.
bool GetPackedLayout(D3DFORMAT format, PackedLayout& layout)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        layout = {4, 8, 24, 8, 16, 8, 8, 8, 0};
        return true;
    case D3DFMT_X8R8G8B8:
        layout = {4, 0, 0, 8, 16, 8, 8, 8, 0};
        return true;
    case D3DFMT_A8B8G8R8:
        layout = {4, 8, 24, 8, 0, 8, 8, 8, 16};
        return true;
    case D3DFMT_X8B8G8R8:
        layout = {4, 0, 0, 8, 0, 8, 8, 8, 16};
        return true;
    case D3DFMT_A2R10G10B10:
        layout = {4, 2, 30, 10, 20, 10, 10, 10, 0};
        return true;
    case D3DFMT_A2B10G10R10:
        layout = {4, 2, 30, 10, 0, 10, 10, 10, 20};
        return true;
    case D3DFMT_R5G6B5:
        layout = {2, 0, 0, 5, 11, 6, 5, 5, 0};
        return true;
    case D3DFMT_X1R5G5B5:
        layout = {2, 0, 0, 5, 10, 5, 5, 5, 0};
        return true;
    case D3DFMT_A1R5G5B5:
        layout = {2, 1, 15, 5, 10, 5, 5, 5, 0};
        return true;
    case D3DFMT_A4R4G4B4:
        layout = {2, 4, 12, 4, 8, 4, 4, 4, 0};
        return true;
    case D3DFMT_X4R4G4B4:
        layout = {2, 0, 0, 4, 8, 4, 4, 4, 0};
        return true;
    case D3DFMT_R3G3B2:
        layout = {1, 0, 0, 3, 5, 3, 2, 2, 0};
        return true;
    case D3DFMT_A8R3G3B2:
        layout = {2, 8, 8, 3, 5, 3, 2, 2, 0};
        return true;
    case D3DFMT_A8:
        layout = {1, 8, 0, 0, 0, 0, 0, 0, 0};
        return true;
    default:
        return false;
    }
}

uint32_t LoadPacked(const BYTE* pixel, uint32_t bytes)
{
    // Starts at zero so that the bytes a 1 or 2 byte pixel doesn't fill are defined.
    uint32_t value = 0;
    std::memcpy(&value, pixel, bytes);
    return value;
}

} // namespace

// Rounds to the nearest half, ties to the even one. 1.0 has the rebiased exponent 15 and becomes
// 0x3C00.
uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity stays infinity; a NaN keeps only its sign and becomes a quiet NaN, as its payload
    // might vanish when shortened.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    // Values of 65536 and up have no finite half and become infinity.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // Too small for a normal half, so the result is a multiple of 2^-24 with a zero exponent
    // field. Below 2^-25 even rounding can't reach the first multiple, and just the sign remains.
    if (exponent <= 0) {
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        // A subnormal half has no implied leading one, so it must be made explicit before
        // shifting. For 2^-24 the exponent is -9, the shift 23 and the result 0x0001.
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        const uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t midpoint = 1u << (shift - 1);
        // Rounding up from 0x3FF gives 0x400, which is exactly the smallest normal half.
        return static_cast<uint16_t>(sign | (half + (rest > midpoint || (rest == midpoint && (half & 1)))));
    }
    // Sign, exponent and mantissa are joined before rounding so that a carry can travel: 65520
    // starts as 0x7BFF with a remainder of exactly half, is odd, and becomes 0x7C00, infinity.
    uint32_t half = sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1)))
        ++half; // may carry into the exponent, which rounds up correctly
    return static_cast<uint16_t>(half);
}

float HalfToFloat(uint16_t value)
{
    const uint32_t sign = (value & 0x8000u) << 16;
    const uint32_t exponent = (value >> 10) & 0x1F;
    const uint32_t mantissa = value & 0x3FFu;
    // Zero and subnormals: the mantissa counts steps of 2^-24. Negating the magnitude also
    // preserves negative zero.
    if (exponent == 0) {
        const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
        return sign != 0 ? -magnitude : magnitude;
    }
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    // 112 is the difference of the biases, 127 - 15. Each finite half is exact as a float, so no
    // rounding is needed.
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

Rgba ColorToRgba(D3DCOLOR color)
{
    return {FromUnorm(color >> 16, 8), FromUnorm(color >> 8, 8), FromUnorm(color, 8),
            FromUnorm(color >> 24, 8)};
}

// Inverse of ColorToRgba: an 8-bit channel survives the round trip unchanged, while values outside
// 0..1 are clamped.
D3DCOLOR RgbaToColor(const Rgba& color)
{
    return (ToUnorm(color.a, 8) << 24) | (ToUnorm(color.r, 8) << 16) | (ToUnorm(color.g, 8) << 8) |
           ToUnorm(color.b, 8);
}

namespace {

// Rounds each channel to its own range: (1, 0.5, 0) gives red 31, green 32 and blue 0, which is
// 0xFC00.
uint16_t To565(const Rgba& color)
{
    const auto channel = [](float value, int maximum) {
        return static_cast<uint16_t>(
            std::lround(std::clamp(value, 0.0f, 1.0f) * static_cast<float>(maximum)));
    };
    return static_cast<uint16_t>(channel(color.r, 31) << 11 | channel(color.g, 63) << 5 |
                                 channel(color.b, 31));
}

// The colour half of a block: both end points the colour, every index 0 (or 3, the
// transparent entry of a DXT1 block whose end points are equal).
void WriteColorBlock(uint16_t color, bool transparent, BYTE* block)
{
    // Low byte first, as the format stores its end points. Equal end points put a DXT1 block in
    // its three-colour mode, where index 3 is transparent and index 0 is still the colour.
    block[0] = block[2] = static_cast<BYTE>(color & 0xFF);
    block[1] = block[3] = static_cast<BYTE>(color >> 8);
    // Four bytes hold sixteen 2-bit indices, so 0xFF makes each of them 3.
    std::memset(block + 4, transparent ? 0xFF : 0x00, 4);
}

} // namespace

// `block` needs 8 bytes for DXT1 and 16 for the others, whose alpha half comes first. It is
// untouched when the result is false.
bool EncodeSolidBlock(D3DFORMAT format, const Rgba& color, BYTE* block)
{
    const uint16_t color565 = To565(color);
    const auto alpha = static_cast<BYTE>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 255.0f));
    switch (format) {
    case D3DFMT_DXT1:
        // DXT1 has one bit of alpha, cut at the middle: 0.5 rounds to 0x80 and stays opaque.
        WriteColorBlock(color565, alpha < 0x80, block);
        return true;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: {
        // Sixteen 4-bit alphas.
        const auto nibble = static_cast<BYTE>(alpha >> 4);
        // The upper four bits of alpha fill both halves of each byte: 0x80 gives 0x88.
        std::memset(block, nibble | nibble << 4, 8);
        WriteColorBlock(color565, false, block + 8);
        return true;
    }
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        // Both alpha end points the alpha, every alpha index 0.
        block[0] = block[1] = alpha;
        // Six bytes hold the sixteen 3-bit indices.
        std::memset(block + 2, 0, 6);
        WriteColorBlock(color565, false, block + 8);
        return true;
    default:
        return false;
    }
}

// The list below must match the cases in ReadPixel and WritePixel. A format added to
// GetPackedLayout is picked up by all three without further change.
bool PixelConvertible(D3DFORMAT format)
{
    PackedLayout layout;
    if (GetPackedLayout(format, layout))
        return true;
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_G16R16:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F:
        return true;
    default:
        return false;
    }
}

Rgba ReadPixel(D3DFORMAT format, const BYTE* pixel)
{
    PackedLayout layout;
    if (GetPackedLayout(format, layout)) {
        const uint32_t value = LoadPacked(pixel, layout.bytes);
        // `none` stands in for an absent channel, so A8 reads as black with its alpha and X8R8G8B8
        // as opaque.
        const auto channel = [value](uint32_t bits, uint32_t shift, float none) {
            return bits == 0 ? none : FromUnorm(value >> shift, bits);
        };
        return {channel(layout.rBits, layout.rShift, 0.0f), channel(layout.gBits, layout.gShift, 0.0f),
                channel(layout.bBits, layout.bShift, 0.0f), channel(layout.aBits, layout.aShift, 1.0f)};
    }
    switch (format) {
    case D3DFMT_R8G8B8:
        // The bytes lie in memory as blue, green, red.
        return {FromUnorm(pixel[2], 8), FromUnorm(pixel[1], 8), FromUnorm(pixel[0], 8), 1.0f};
    case D3DFMT_L8: {
        const float l = FromUnorm(pixel[0], 8);
        return {l, l, l, 1.0f};
    }
    case D3DFMT_A8L8: {
        const float l = FromUnorm(pixel[0], 8);
        return {l, l, l, FromUnorm(pixel[1], 8)};
    }
    case D3DFMT_L16: {
        const float l = FromUnorm(Load<uint16_t>(pixel), 16);
        return {l, l, l, 1.0f};
    }
    case D3DFMT_G16R16:
        // Channels absent from the 16-bit and float colour formats read 1, unlike absent colours
        // in the packed formats, which read 0.
        return {FromUnorm(Load<uint16_t>(pixel), 16), FromUnorm(Load<uint16_t>(pixel + 2), 16), 1.0f, 1.0f};
    case D3DFMT_A16B16G16R16:
        return {FromUnorm(Load<uint16_t>(pixel), 16), FromUnorm(Load<uint16_t>(pixel + 2), 16),
                FromUnorm(Load<uint16_t>(pixel + 4), 16), FromUnorm(Load<uint16_t>(pixel + 6), 16)};
    case D3DFMT_R16F:
        return {HalfToFloat(Load<uint16_t>(pixel)), 1.0f, 1.0f, 1.0f};
    case D3DFMT_G16R16F:
        return {HalfToFloat(Load<uint16_t>(pixel)), HalfToFloat(Load<uint16_t>(pixel + 2)), 1.0f, 1.0f};
    case D3DFMT_A16B16G16R16F:
        return {HalfToFloat(Load<uint16_t>(pixel)), HalfToFloat(Load<uint16_t>(pixel + 2)),
                HalfToFloat(Load<uint16_t>(pixel + 4)), HalfToFloat(Load<uint16_t>(pixel + 6))};
    case D3DFMT_R32F:
        return {Load<float>(pixel), 1.0f, 1.0f, 1.0f};
    case D3DFMT_G32R32F:
        return {Load<float>(pixel), Load<float>(pixel + 4), 1.0f, 1.0f};
    case D3DFMT_A32B32G32R32F:
        return {Load<float>(pixel), Load<float>(pixel + 4), Load<float>(pixel + 8), Load<float>(pixel + 12)};
    default:
        // An unsupported format reads as opaque black; PixelConvertible tells the two apart.
        return {};
    }
}

void WritePixel(D3DFORMAT format, const Rgba& color, BYTE* pixel)
{
    PackedLayout layout;
    if (GetPackedLayout(format, layout)) {
        const auto channel = [](float value, uint32_t bits, uint32_t shift) {
            return bits == 0 ? 0u : ToUnorm(value, bits) << shift;
        };
        // Opaque red in A1R5G5B5 is 31 << 10 plus 1 << 15, which is 0xFC00. Absent channels
        // contribute no bits.
        uint32_t value =
            channel(color.r, layout.rBits, layout.rShift) | channel(color.g, layout.gBits, layout.gShift) |
            channel(color.b, layout.bBits, layout.bShift) | channel(color.a, layout.aBits, layout.aShift);
        // The unused bits of X formats read as set on real hardware.
        if (layout.aBits == 0 && layout.bytes == 4 && layout.rBits == 8)
            value |= 0xFF000000u;
        // Copies just the pixel's own bytes, so a narrow format doesn't overwrite its neighbour.
        std::memcpy(pixel, &value, layout.bytes);
        return;
    }
    // Luminance formats store this weighted sum. The weights add up to 1, so greys keep their
    // level; pure green becomes 150 in L8.
    const float l = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
    switch (format) {
    case D3DFMT_R8G8B8:
        pixel[0] = static_cast<BYTE>(ToUnorm(color.b, 8));
        pixel[1] = static_cast<BYTE>(ToUnorm(color.g, 8));
        pixel[2] = static_cast<BYTE>(ToUnorm(color.r, 8));
        break;
    case D3DFMT_L8:
        pixel[0] = static_cast<BYTE>(ToUnorm(l, 8));
        break;
    case D3DFMT_A8L8:
        pixel[0] = static_cast<BYTE>(ToUnorm(l, 8));
        pixel[1] = static_cast<BYTE>(ToUnorm(color.a, 8));
        break;
    case D3DFMT_L16:
        Store(pixel, static_cast<uint16_t>(ToUnorm(l, 16)));
        break;
    case D3DFMT_G16R16:
        Store(pixel, static_cast<uint16_t>(ToUnorm(color.r, 16)));
        Store(pixel + 2, static_cast<uint16_t>(ToUnorm(color.g, 16)));
        break;
    case D3DFMT_A16B16G16R16:
        Store(pixel, static_cast<uint16_t>(ToUnorm(color.r, 16)));
        Store(pixel + 2, static_cast<uint16_t>(ToUnorm(color.g, 16)));
        Store(pixel + 4, static_cast<uint16_t>(ToUnorm(color.b, 16)));
        Store(pixel + 6, static_cast<uint16_t>(ToUnorm(color.a, 16)));
        break;
    // Float formats are stored without clamping, so values outside 0..1 survive.
    case D3DFMT_R16F:
        Store(pixel, FloatToHalf(color.r));
        break;
    case D3DFMT_G16R16F:
        Store(pixel, FloatToHalf(color.r));
        Store(pixel + 2, FloatToHalf(color.g));
        break;
    case D3DFMT_A16B16G16R16F:
        Store(pixel, FloatToHalf(color.r));
        Store(pixel + 2, FloatToHalf(color.g));
        Store(pixel + 4, FloatToHalf(color.b));
        Store(pixel + 6, FloatToHalf(color.a));
        break;
    case D3DFMT_R32F:
        Store(pixel, color.r);
        break;
    case D3DFMT_G32R32F:
        Store(pixel, color.r);
        Store(pixel + 4, color.g);
        break;
    case D3DFMT_A32B32G32R32F:
        Store(pixel, color.r);
        Store(pixel + 4, color.g);
        Store(pixel + 8, color.b);
        Store(pixel + 12, color.a);
        break;
    default:
        break;
    }
}

// Where depth and stencil share a word, the old word is loaded and only the requested part
// replaced. A request for a part the format lacks has no effect.
void WriteDepthStencil(D3DFORMAT format, BYTE* pixel, bool writeDepth, float depth, bool writeStencil,
                       DWORD stencil)
{
    const float z = Clamp01(depth);
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        if (writeDepth)
            Store(pixel, static_cast<uint16_t>(ToUnorm(z, 16)));
        break;
    // Depth takes the upper 15 bits and stencil bit 0: depth 1 with stencil 1 gives 0xFFFF.
    case D3DFMT_D15S1: {
        uint16_t value = Load<uint16_t>(pixel);
        if (writeDepth)
            value = static_cast<uint16_t>((value & 1u) | (ToUnorm(z, 15) << 1));
        if (writeStencil)
            value = static_cast<uint16_t>((value & ~1u) | (stencil & 1u));
        Store(pixel, value);
        break;
    }
    case D3DFMT_D32:
    case D3DFMT_D32_LOCKABLE:
        // Needs double: as a float, 4294967295 would round to 2^32, and depth 1 would overflow the
        // 32 bits.
        if (writeDepth)
            Store(pixel, static_cast<uint32_t>(std::llround(static_cast<double>(z) * 4294967295.0)));
        break;
    case D3DFMT_D32F_LOCKABLE:
        if (writeDepth)
            Store(pixel, z);
        break;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D24FS8: {
        uint32_t value = Load<uint32_t>(pixel);
        if (writeDepth) {
            const uint32_t depthBits =
                format == D3DFMT_D24FS8 ? (std::bit_cast<uint32_t>(z) >> 8) & 0xFFFFFFu : ToUnorm(z, 24);
            // Keeps the low byte, which holds the stencil. In D24S8, depth 1 over stencil 5 gives
            // 0xFFFFFF05.
            value = (value & 0xFFu) | (depthBits << 8);
        }
        if (writeStencil && format != D3DFMT_D24X8) {
            // D24X4S4 has four stencil bits, so 0x1F is stored as 0x0F and the unused four bits
            // keep their value.
            const uint32_t mask = format == D3DFMT_D24X4S4 ? 0x0Fu : 0xFFu;
            value = (value & ~mask) | (stencil & mask);
        }
        Store(pixel, value);
        break;
    }
    case D3DFMT_S8_LOCKABLE:
        if (writeStencil)
            pixel[0] = static_cast<BYTE>(stencil);
        break;
    default:
        break;
    }
}

} // namespace Platform
