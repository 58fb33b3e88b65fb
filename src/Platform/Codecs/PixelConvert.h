// Pixel formats in CPU memory: sizes, and conversion of whole surfaces to and from
// floating-point RGBA, the common form the image loader filters and converts through.
#pragma once

#include "Platform/D3D9/D3D9Formats.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Platform {

struct ColorF {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// A picture as RGBA floats, rows top to bottom, no padding.
struct FloatImage {
    UINT width = 0;
    UINT height = 0;
    std::vector<ColorF> pixels;

    FloatImage() = default;
    FloatImage(UINT w, UINT h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    ColorF& At(UINT x, UINT y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const ColorF& At(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool IsBlockCompressed(D3DFORMAT format);
// Formats whose pixels DecodeSurface and EncodeSurface understand.
bool IsConvertibleFormat(D3DFORMAT format);
bool FormatHasAlpha(D3DFORMAT format);
// Bits of one pixel; 4 or 8 for the DXT formats, 0 for formats the layer cannot hold.
UINT FormatBitsPerPixel(D3DFORMAT format);

// Where the channels of a format sit when each is one whole byte of an unsigned value
// (A8R8G8B8, X8R8G8B8, R8G8B8, A8B8G8R8, L8, A8L8, A8, ...): byte offsets within a pixel,
// kNoChannel for a channel the format lacks.
struct ByteChannels {
    static constexpr int kNoChannel = -1;
    UINT bytes = 0;
    int r = kNoChannel, g = kNoChannel, b = kNoChannel, a = kNoChannel, l = kNoChannel;
};
// Nothing for formats with any other field (packed, wider, signed, float, DXT).
std::optional<ByteChannels> FormatByteChannels(D3DFORMAT format);

// Bytes of one row of pixels (of one row of 4x4 blocks for the DXT formats).
size_t FormatRowBytes(D3DFORMAT format, UINT width);
// Rows of pixels, or of blocks, that a surface of this height stores.
UINT FormatStoredRows(D3DFORMAT format, UINT height);
// Bytes of a tightly packed surface; 0 for a format the layer cannot hold.
size_t FormatSurfaceBytes(D3DFORMAT format, UINT width, UINT height);

// Reads width x height pixels stored with the given row pitch (a block-row pitch
// for DXT). Channels the format lacks read as 1 for alpha and as 0 for colour,
// luminance fills red, green and blue. False for formats outside the list.
bool DecodeSurface(D3DFORMAT format, const BYTE* source, size_t pitch, FloatImage& out);

// Writes the image into memory of the given format and pitch. Values are clamped
// to the format's range and rounded; with dither an ordered pattern spreads the
// rounding error of fields narrower than 8 bits. False for formats outside the list.
bool EncodeSurface(D3DFORMAT format, const FloatImage& image, BYTE* dest, size_t pitch, bool dither);

// The DXT block codecs (also used by the two functions above).
void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, ColorF out[16]);
void EncodeDxtBlock(D3DFORMAT format, const ColorF in[16], BYTE* block);

} // namespace Platform
