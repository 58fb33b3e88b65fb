// The per-pixel loops of the texel utilities over locked memory, shared by the
// surface and the texture forms of each operation.
#pragma once

#include "Engine/Graphics/TexelUtils.h"

namespace TexelPixels {

// Locked memory of width x height pixels in format.
struct TLockedArea {
    BYTE* bits = nullptr;
    INT pitch = 0;
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;

    BYTE* Row(UINT y) const { return bits + static_cast<ptrdiff_t>(y) * pitch; }
};

void Fill(const TLockedArea& area, const D3DXCOLOR& colour);
void WriteColumns(const TLockedArea& area, const TColorColumns& columns);
void WriteFunction(const TLockedArea& area, UINT level, const TTexelFunction& function);
void AlphaFromLuminance(const TLockedArea& area);
// Texel by texel over the common area of the two.
void Copy(const TLockedArea& destination, const TLockedArea& source);

} // namespace TexelPixels
