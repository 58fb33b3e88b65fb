// Reading and writing single pixels of the uncompressed colour formats, and
// depth-stencil values, for clears, fills and format-converting copies.
#pragma once

#include "Platform/D3D9/D3D9Formats.h"
#include "Platform/D3DX9/D3DMathTypes.h"

namespace Platform {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba ColorToRgba(D3DCOLOR color);
D3DCOLOR RgbaToColor(const Rgba& color);

// Whether ReadPixel and WritePixel handle the format.
bool PixelConvertible(D3DFORMAT format);
// Reads one pixel; formats without alpha read alpha 1, single channels read red.
Rgba ReadPixel(D3DFORMAT format, const BYTE* pixel);
void WritePixel(D3DFORMAT format, const Rgba& color, BYTE* pixel);

// One 4x4 block of a DXT format of a single colour; false for other formats.
bool EncodeSolidBlock(D3DFORMAT format, const Rgba& color, BYTE* block);

// Writes the depth (0..1) and/or the stencil value of one depth-stencil pixel.
void WriteDepthStencil(D3DFORMAT format, BYTE* pixel, bool writeDepth, float depth, bool writeStencil,
                       DWORD stencil);

uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t value);

} // namespace Platform
