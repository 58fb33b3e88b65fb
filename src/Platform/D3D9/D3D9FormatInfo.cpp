/*
 * Describes each pixel format as a block of pixels with a byte size, and derives row pitch, row
 * count and surface size from that one description. GetFormatInfo is the central table: the pitch,
 * size, depth and compression queries go through it, so a format added there reaches them all. The
 * sRGB checks and the name lookup keep their own lists and must be extended separately. No state
 * is held, so the functions can be called in any order.
 */
#include "Platform/D3D9/D3D9FormatInfo.h"

namespace Platform {

namespace {

// For formats whose pixels each take a whole number of bytes. The depth, stencil and compression
// fields keep their false or zero defaults.
constexpr FormatInfo Pixel(UINT bytes)
{
    return FormatInfo{1, 1, bytes};
}
// For formats that pack several pixels into one unit without counting as compressed.
constexpr FormatInfo Block(UINT width, UINT height, UINT bytes)
{
    return FormatInfo{width, height, bytes};
}
// The DXT formats share the 4x4 block and differ only in its bytes.
constexpr FormatInfo Compressed(UINT bytes)
{
    FormatInfo info{4, 4, bytes};
    info.compressed = true;
    return info;
}
constexpr FormatInfo Depth(UINT bytes, UINT stencilBits, bool lockable)
{
    FormatInfo info{1, 1, bytes};
    info.depth = true;
    // Derived from the bit count so that the flag and stencilBits cannot disagree.
    info.stencil = stencilBits != 0;
    info.stencilBits = stencilBits;
    info.lockableDepth = lockable;
    return info;
}

} // namespace

// Returns the layout by value. A format without a case comes back with zero block bytes, so
// callers test Known() before relying on a size.
FormatInfo GetFormatInfo(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A32B32G32R32F:
        return Pixel(16);
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return Pixel(8);
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_A2B10G10R10_XR_BIAS:
        return Pixel(4);
    case D3DFMT_R8G8B8:
        return Pixel(3);
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_CxV8U8:
        return Pixel(2);
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return Pixel(1);
    case D3DFMT_A1:
        // Eight pixels share a byte, so a row of 10 pixels takes (10 + 7) / 8 = 2 bytes.
        return Block(8, 1, 1);
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
    case D3DFMT_R8G8_B8G8:
    case D3DFMT_G8R8_G8B8:
        // Two neighbouring pixels share one 4-byte unit, so an odd width is rounded up: 5 pixels
        // take 3 units, 12 bytes.
        return Block(2, 1, 4);
    case D3DFMT_DXT1:
        return Compressed(8);
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return Compressed(16);
    case D3DFMT_D16_LOCKABLE:
        return Depth(2, 0, true);
    case D3DFMT_D16:
        return Depth(2, 0, false);
    case D3DFMT_D15S1:
        return Depth(2, 1, false);
    case D3DFMT_D32:
    case D3DFMT_D24X8:
        return Depth(4, 0, false);
    case D3DFMT_D24X4S4:
        return Depth(4, 4, false);
    case D3DFMT_D24S8:
    case D3DFMT_D24FS8:
        return Depth(4, 8, false);
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D32_LOCKABLE:
        return Depth(4, 0, true);
    case D3DFMT_S8_LOCKABLE:
        // Stencil only, but built as a depth format, so IsDepthFormat is true for it.
        return Depth(1, 8, true);
    default:
        // The 1x1 block keeps the divisions in FormatRowPitch and FormatRowCount defined, while
        // zero bytes makes pitch and size 0. D3DFMT_UNKNOWN, the index formats and
        // D3DFMT_VERTEXDATA end here even though FormatName knows them.
        return FormatInfo{1, 1, 0};
    }
}

bool SrgbWriteFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Built on the write list, so a format added to SrgbWriteFormat becomes readable as sRGB as well.
bool SrgbReadFormat(D3DFORMAT format)
{
    return SrgbWriteFormat(format) || format == D3DFMT_DXT1 || format == D3DFMT_DXT2 ||
           format == D3DFMT_DXT3 || format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

UINT FormatRowPitch(D3DFORMAT format, UINT width)
{
    const FormatInfo info = GetFormatInfo(format);
    // Rounds the width up to whole blocks: DXT1 at width 10 gives (10 + 3) / 4 = 3 blocks, 24
    // bytes. Rows get no further alignment, so R8G8B8 at width 5 has a pitch of 15.
    return (width + info.blockWidth - 1) / info.blockWidth * info.blockBytes;
}

UINT FormatRowCount(D3DFORMAT format, UINT height)
{
    const FormatInfo info = GetFormatInfo(format);
    // A partial block still takes a full row, so DXT levels of height 4, 2 and 1 each hold one
    // row.
    return (height + info.blockHeight - 1) / info.blockHeight;
}

size_t FormatSurfaceSize(D3DFORMAT format, UINT width, UINT height)
{
    // The cast comes first so that the product is computed in size_t rather than UINT. DXT5 at
    // 10x6 has a pitch of 48 and 2 rows, 96 bytes.
    return static_cast<size_t>(FormatRowPitch(format, width)) * FormatRowCount(format, height);
}

bool IsDepthFormat(D3DFORMAT format)
{
    return GetFormatInfo(format).depth;
}
// False for the packed YUV formats and D3DFMT_A1, although their blocks also span several pixels.
bool IsCompressedFormat(D3DFORMAT format)
{
    return GetFormatInfo(format).compressed;
}

// Returns string literals, so the result is never null, needs no freeing and stays valid for the
// whole run.
const char* FormatName(D3DFORMAT format)
{
    switch (format) {
// The # operator turns the argument into text as written, so each case and its name come from one
// spelling. Listing two names of equal value would not compile, since the case labels would clash.
#define GLIMM_FORMAT_NAME(name)                                                                              \
    case name:                                                                                               \
        return #name;
        GLIMM_FORMAT_NAME(D3DFMT_UNKNOWN)
        GLIMM_FORMAT_NAME(D3DFMT_R8G8B8)
        GLIMM_FORMAT_NAME(D3DFMT_A8R8G8B8)
        GLIMM_FORMAT_NAME(D3DFMT_X8R8G8B8)
        GLIMM_FORMAT_NAME(D3DFMT_R5G6B5)
        GLIMM_FORMAT_NAME(D3DFMT_X1R5G5B5)
        GLIMM_FORMAT_NAME(D3DFMT_A1R5G5B5)
        GLIMM_FORMAT_NAME(D3DFMT_A4R4G4B4)
        GLIMM_FORMAT_NAME(D3DFMT_R3G3B2)
        GLIMM_FORMAT_NAME(D3DFMT_A8)
        GLIMM_FORMAT_NAME(D3DFMT_A8R3G3B2)
        GLIMM_FORMAT_NAME(D3DFMT_X4R4G4B4)
        GLIMM_FORMAT_NAME(D3DFMT_A2B10G10R10)
        GLIMM_FORMAT_NAME(D3DFMT_A8B8G8R8)
        GLIMM_FORMAT_NAME(D3DFMT_X8B8G8R8)
        GLIMM_FORMAT_NAME(D3DFMT_G16R16)
        GLIMM_FORMAT_NAME(D3DFMT_A2R10G10B10)
        GLIMM_FORMAT_NAME(D3DFMT_A16B16G16R16)
        GLIMM_FORMAT_NAME(D3DFMT_A8P8)
        GLIMM_FORMAT_NAME(D3DFMT_P8)
        GLIMM_FORMAT_NAME(D3DFMT_L8)
        GLIMM_FORMAT_NAME(D3DFMT_A8L8)
        GLIMM_FORMAT_NAME(D3DFMT_A4L4)
        GLIMM_FORMAT_NAME(D3DFMT_V8U8)
        GLIMM_FORMAT_NAME(D3DFMT_L6V5U5)
        GLIMM_FORMAT_NAME(D3DFMT_X8L8V8U8)
        GLIMM_FORMAT_NAME(D3DFMT_Q8W8V8U8)
        GLIMM_FORMAT_NAME(D3DFMT_V16U16)
        GLIMM_FORMAT_NAME(D3DFMT_A2W10V10U10)
        GLIMM_FORMAT_NAME(D3DFMT_UYVY)
        GLIMM_FORMAT_NAME(D3DFMT_R8G8_B8G8)
        GLIMM_FORMAT_NAME(D3DFMT_YUY2)
        GLIMM_FORMAT_NAME(D3DFMT_G8R8_G8B8)
        GLIMM_FORMAT_NAME(D3DFMT_DXT1)
        GLIMM_FORMAT_NAME(D3DFMT_DXT2)
        GLIMM_FORMAT_NAME(D3DFMT_DXT3)
        GLIMM_FORMAT_NAME(D3DFMT_DXT4)
        GLIMM_FORMAT_NAME(D3DFMT_DXT5)
        GLIMM_FORMAT_NAME(D3DFMT_D16_LOCKABLE)
        GLIMM_FORMAT_NAME(D3DFMT_D32)
        GLIMM_FORMAT_NAME(D3DFMT_D15S1)
        GLIMM_FORMAT_NAME(D3DFMT_D24S8)
        GLIMM_FORMAT_NAME(D3DFMT_D24X8)
        GLIMM_FORMAT_NAME(D3DFMT_D24X4S4)
        GLIMM_FORMAT_NAME(D3DFMT_D16)
        GLIMM_FORMAT_NAME(D3DFMT_D32F_LOCKABLE)
        GLIMM_FORMAT_NAME(D3DFMT_D24FS8)
        GLIMM_FORMAT_NAME(D3DFMT_D32_LOCKABLE)
        GLIMM_FORMAT_NAME(D3DFMT_S8_LOCKABLE)
        GLIMM_FORMAT_NAME(D3DFMT_L16)
        GLIMM_FORMAT_NAME(D3DFMT_VERTEXDATA)
        GLIMM_FORMAT_NAME(D3DFMT_INDEX16)
        GLIMM_FORMAT_NAME(D3DFMT_INDEX32)
        GLIMM_FORMAT_NAME(D3DFMT_Q16W16V16U16)
        GLIMM_FORMAT_NAME(D3DFMT_MULTI2_ARGB8)
        GLIMM_FORMAT_NAME(D3DFMT_R16F)
        GLIMM_FORMAT_NAME(D3DFMT_G16R16F)
        GLIMM_FORMAT_NAME(D3DFMT_A16B16G16R16F)
        GLIMM_FORMAT_NAME(D3DFMT_R32F)
        GLIMM_FORMAT_NAME(D3DFMT_G32R32F)
        GLIMM_FORMAT_NAME(D3DFMT_A32B32G32R32F)
        GLIMM_FORMAT_NAME(D3DFMT_CxV8U8)
        GLIMM_FORMAT_NAME(D3DFMT_A1)
        GLIMM_FORMAT_NAME(D3DFMT_A2B10G10R10_XR_BIAS)
        GLIMM_FORMAT_NAME(D3DFMT_BINARYBUFFER)
#undef GLIMM_FORMAT_NAME
    default:
        return "UNKNOWN FORMAT";
    }
}

} // namespace Platform
