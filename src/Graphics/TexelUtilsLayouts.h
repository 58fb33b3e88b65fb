// The pixel layouts of the texel utilities and the dispatch from a format to its
// layout. Each layout is a type, so the pixel loops of an operation are compiled
// once per layout with constant shifts and masks.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>

namespace TexelLayouts {

// One channel: `bits` wide at `shift`; 0 bits means the format lacks it.
struct TField {
    uint32_t shift = 0;
    uint32_t bits = 0;

    constexpr bool Present() const { return bits != 0; }
    constexpr uint32_t Max() const { return (1u << bits) - 1u; }
    constexpr uint32_t Mask() const { return Max() << shift; }
};

// The integer part of value x max, the value clamped to 0..1 and NaN taken as 0.
inline uint32_t Quantize(float value, uint32_t max)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return max;
    return static_cast<uint32_t>(value * static_cast<float>(max));
}

// The alpha the whole-image writers derive from colour: the mean of the channels.
inline float MeanOfColour(float red, float green, float blue)
{
    return (red + green + blue) * 0.33333334f;
}

template <uint32_t Bytes, TField Red, TField Green, TField Blue, TField Alpha> struct TLayout {
    static constexpr uint32_t kBytes = Bytes;
    static constexpr bool kHasAlpha = Alpha.Present();

    // Pixels are little-endian words.
    static uint32_t Load(const BYTE* pixel)
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < Bytes; ++i)
            value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
        return value;
    }
    static void Store(BYTE* pixel, uint32_t value)
    {
        for (uint32_t i = 0; i < Bytes; ++i)
            pixel[i] = static_cast<BYTE>(value >> (8 * i));
    }

    static float Channel(uint32_t value, TField field)
    {
        if (!field.Present())
            return 0.0f;
        return static_cast<float>((value >> field.shift) & field.Max()) / static_cast<float>(field.Max());
    }
    static uint32_t Put(uint32_t value, TField field, float channel)
    {
        if (!field.Present())
            return value;
        return (value & ~field.Mask()) | (Quantize(channel, field.Max()) << field.shift);
    }

    static D3DXCOLOR Read(const BYTE* pixel)
    {
        const uint32_t value = Load(pixel);
        return D3DXCOLOR(Channel(value, Red), Channel(value, Green), Channel(value, Blue),
                         Channel(value, Alpha));
    }
    // Red, green and blue; every other bit stays.
    static void WriteColour(BYTE* pixel, float red, float green, float blue)
    {
        Store(pixel, Put(Put(Put(Load(pixel), Red, red), Green, green), Blue, blue));
    }
    static void WriteAlpha(BYTE* pixel, float alpha) { Store(pixel, Put(Load(pixel), Alpha, alpha)); }
};

using T32Bit = TLayout<4, TField{16, 8}, TField{8, 8}, TField{0, 8}, TField{24, 8}>;
using T565 = TLayout<2, TField{11, 5}, TField{5, 6}, TField{0, 5}, TField{}>;
using T1555 = TLayout<2, TField{10, 5}, TField{5, 5}, TField{0, 5}, TField{15, 1}>;
using T4444 = TLayout<2, TField{8, 4}, TField{4, 4}, TField{0, 4}, TField{12, 4}>;
using T332 = TLayout<2, TField{5, 3}, TField{2, 3}, TField{0, 2}, TField{8, 8}>;
using TV8U8 = TLayout<2, TField{0, 8}, TField{8, 8}, TField{}, TField{}>;
using TL6V5U5 = TLayout<2, TField{0, 5}, TField{5, 5}, TField{10, 6}, TField{}>;

// Calls visit with a value of the format's layout type; false, without a call, for a
// format outside the groups.
template <typename Visitor> bool VisitLayout(D3DFORMAT format, Visitor&& visit)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        visit(T32Bit{});
        return true;
    case D3DFMT_R5G6B5:
        visit(T565{});
        return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        visit(T1555{});
        return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        visit(T4444{});
        return true;
    case D3DFMT_A8R3G3B2:
        visit(T332{});
        return true;
    case D3DFMT_V8U8:
        visit(TV8U8{});
        return true;
    case D3DFMT_L6V5U5:
        visit(TL6V5U5{});
        return true;
    default:
        return false;
    }
}

} // namespace TexelLayouts
