// Conversion between formats whose channels are whole bytes, straight from byte to byte.
// An 8-bit value comes out of the float route (DecodeSurface, then EncodeSurface)
// unchanged, so this gives the same bytes as that route without the picture of floats
// and the per-field arithmetic: the common loads (a JPEG, PNG, TGA or BMP into
// A8R8G8B8 or X8R8G8B8) cost a copy.
#pragma once

#include "Platform/Codecs/PixelConvert.h"

namespace Platform {

// Whether ConvertByteSurface takes the pair: both formats have whole-byte channels and
// the target holds no luminance (which is a weighted sum of floats).
bool IsByteConvertible(D3DFORMAT from, D3DFORMAT to);

// Converts width x height pixels from `from` (rows `sourcePitch` apart) into `to`.
// A colour key other than 0 compares with each pixel read as A8R8G8B8; a match becomes
// transparent black. False, with nothing written, for a pair IsByteConvertible refuses.
bool ConvertByteSurface(D3DFORMAT from, const BYTE* source, size_t sourcePitch, D3DFORMAT to, BYTE* dest,
                        size_t destPitch, UINT width, UINT height, DWORD colorKey);

} // namespace Platform
