// Resampling of RGBA float pictures: the filters behind D3DX's filter flags, and
// the mip-level reduction.
#pragma once

#include "Platform/Codecs/PixelConvert.h"

namespace Platform {

enum class ImageFilterKind {
    None,     // no scaling: the picture is copied to the top-left, the rest is transparent black
    Point,    // nearest source pixel
    Linear,   // bilinear between the four nearest source pixels
    Triangle, // tent filter as wide as the scale, every source pixel weighted
    Box,      // average of the source area each target pixel covers
};

// The kind selected by the low byte of a D3DX filter value (1 none, 2 point,
// 3 linear, 4 triangle, 5 box); anything else gives the triangle filter.
ImageFilterKind FilterKindFromFlags(DWORD filter);

// The picture scaled to width x height (both at least 1). Edges clamp.
FloatImage ResampleImage(const FloatImage& source, UINT width, UINT height, ImageFilterKind kind);

// The next mip level: half the size in each direction, never below 1.
FloatImage NextMipLevel(const FloatImage& source, ImageFilterKind kind);

// Pixels inside the rectangle [left, right) x [top, bottom), which must lie inside the image.
FloatImage CropImage(const FloatImage& source, UINT left, UINT top, UINT right, UINT bottom);

} // namespace Platform
