// Memory layout of the Direct3D 9 pixel formats: block sizes, pitches and sizes.
//
// Uncompressed formats are blocks of one pixel; the DXT formats are 4x4 blocks of
// 8 (DXT1) or 16 bytes; the packed YUV formats are 2x1 blocks of 4 bytes.
#pragma once

#include "Platform/D3D9/D3D9Formats.h"

#include <cstddef>

namespace Platform {

struct FormatInfo {
    UINT blockWidth = 1;  // pixels across one block
    UINT blockHeight = 1; // pixels down one block
    UINT blockBytes = 0;  // 0: not a surface format the layer knows
    bool depth = false;
    bool stencil = false;
    UINT stencilBits = 0;
    bool lockableDepth = false; // a depth format whose memory the application may read
    bool compressed = false;

    bool Known() const { return blockBytes != 0; }
};

FormatInfo GetFormatInfo(D3DFORMAT format);

// Bytes from one row of blocks to the next (the pitch a lock reports).
UINT FormatRowPitch(D3DFORMAT format, UINT width);
// Rows of blocks that a surface of the given height holds.
UINT FormatRowCount(D3DFORMAT format, UINT height);
// Bytes of one surface of the given size.
size_t FormatSurfaceSize(D3DFORMAT format, UINT width, UINT height);

// Formats whose textures may be read as sRGB (D3DUSAGE_QUERY_SRGBREAD) and whose
// render targets may be written as sRGB (D3DUSAGE_QUERY_SRGBWRITE).
bool SrgbReadFormat(D3DFORMAT format);
bool SrgbWriteFormat(D3DFORMAT format);

bool IsDepthFormat(D3DFORMAT format);
bool IsCompressedFormat(D3DFORMAT format);

// "D3DFMT_A8R8G8B8" and so on; "UNKNOWN FORMAT" for a value with no name.
const char* FormatName(D3DFORMAT format);

} // namespace Platform
