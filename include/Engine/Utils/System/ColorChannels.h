// The program's rule for turning colour channels of 0..1 into packed ARGB colours:
// a channel at or above 1 is 255, at or below 0 (or not a number) is 0, anything
// between is rounded to the nearest of 0..255.
#pragma once

#include "Platform/Types.h"

inline DWORD ColorChannelByte(float value)
{
    if (value >= 1.0f)
        return 255;
    if (!(value > 0.0f))
        return 0;
    return static_cast<DWORD>(value * 255.0f + 0.5f);
}

// Alpha in the most significant byte, then red, green and blue.
inline DWORD PackColorChannels(float alpha, float red, float green, float blue)
{
    return ColorChannelByte(alpha) << 24 | ColorChannelByte(red) << 16 | ColorChannelByte(green) << 8 |
           ColorChannelByte(blue);
}

// An opaque colour (alpha 255).
inline DWORD OpaqueColor(float red, float green, float blue)
{
    return PackColorChannels(1.0f, red, green, blue);
}
