/*
 * Translates a D3DFORMAT into the GL storage format, client format and type, and channel swizzle
 * that go with it. GetGLFormat picks a case in a switch, and small builders fill the GLFormat:
 * Native for plain texels, Compressed for blocks, Depth for depth-stencil, with WithSrgb adding an
 * sRGB form on top. Formats the switch doesn't list go through a depth test, then a conversion
 * test. Nothing here calls GL or keeps state.
 */
#include "Platform/GL/GLFormats.h"

#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/D3D9/D3D9PixelConvert.h"

namespace Platform {

namespace {

// The four entries give the source of the R, G, B and A that a shader reads, in that order.
constexpr std::array<GLint, 4> kRgba{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
// Hides the unused X bits. X4R4G4B4 needs this because it is stored as GL_RGBA4, where those bits
// land in a real alpha channel.
constexpr std::array<GLint, 4> kRgbOne{GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
constexpr std::array<GLint, 4> kLuminance{GL_RED, GL_RED, GL_RED, GL_ONE};
// The luminance byte comes first in memory and uploads as red, alpha second as green: bytes 80 40
// (hex) read as 80 80 80 40.
constexpr std::array<GLint, 4> kLuminanceAlpha{GL_RED, GL_RED, GL_RED, GL_GREEN};
constexpr std::array<GLint, 4> kAlphaOnly{GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
// Float and signed formats read 1 in the channels they lack.
constexpr std::array<GLint, 4> kRedOnes{GL_RED, GL_ONE, GL_ONE, GL_ONE};
constexpr std::array<GLint, 4> kRedGreenOnes{GL_RED, GL_GREEN, GL_ONE, GL_ONE};

GLFormat Native(GLenum internalFormat, GLenum format, GLenum type, std::array<GLint, 4> swizzle = kRgba)
{
    GLFormat result;
    result.internalFormat = internalFormat;
    result.format = format;
    result.type = type;
    result.swizzle = swizzle;
    return result;
}

GLFormat Compressed(GLenum internalFormat)
{
    GLFormat result;
    result.internalFormat = internalFormat;
    result.compressed = true;
    return result;
}

// The sRGB forms of the S3TC formats (EXT_texture_compression_s3tc_srgb).
constexpr GLenum kSrgbDxt1 = 0x8C4D, kSrgbDxt3 = 0x8C4E, kSrgbDxt5 = 0x8C4F;

// Takes its argument by value and returns the changed copy, so it can wrap another builder's
// result.
GLFormat WithSrgb(GLFormat format, GLenum srgbFormat)
{
    format.srgbFormat = srgbFormat;
    return format;
}

GLFormat Depth(GLenum internalFormat)
{
    GLFormat result;
    result.internalFormat = internalFormat;
    result.format = GL_DEPTH_STENCIL;
    result.type = GL_UNSIGNED_INT_24_8;
    result.depth = true;
    return result;
}

} // namespace

GLFormat GetGLFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        // With a _REV type the first component sits in the lowest bits: 0xFF112233 gives blue 33,
        // green 22, red 11, alpha FF.
        return WithSrgb(Native(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV), GL_SRGB8_ALPHA8);
    case D3DFMT_X8R8G8B8:
        return WithSrgb(Native(GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kRgbOne), GL_SRGB8);
    case D3DFMT_A8B8G8R8:
        return Native(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case D3DFMT_R5G6B5:
        // No _REV here: the first component, red, takes the highest bits, so 0xF800 is pure red.
        return Native(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    case D3DFMT_A1R5G5B5:
        return Native(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case D3DFMT_X1R5G5B5:
        return Native(GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgbOne);
    case D3DFMT_A4R4G4B4:
        return Native(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    case D3DFMT_X4R4G4B4:
        return Native(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgbOne);
    case D3DFMT_A2R10G10B10:
        return Native(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case D3DFMT_A2B10G10R10:
        // Red is in the low ten bits, hence GL_RGBA where A2R10G10B10 needs GL_BGRA.
        return Native(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case D3DFMT_L8:
        return Native(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kLuminance);
    case D3DFMT_A8:
        return Native(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kAlphaOnly);
    case D3DFMT_A8L8:
        return Native(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, kLuminanceAlpha);
    case D3DFMT_L16:
        return Native(GL_R16, GL_RED, GL_UNSIGNED_SHORT, kLuminance);
    case D3DFMT_V8U8:
        return Native(GL_RG8_SNORM, GL_RG, GL_BYTE, kRedGreenOnes);
    case D3DFMT_V16U16:
        return Native(GL_RG16_SNORM, GL_RG, GL_SHORT, kRedGreenOnes);
    case D3DFMT_Q8W8V8U8:
        return Native(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    case D3DFMT_G16R16:
        return Native(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, kRedGreenOnes);
    case D3DFMT_A16B16G16R16:
        return Native(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    case D3DFMT_R16F:
        return Native(GL_R16F, GL_RED, GL_HALF_FLOAT, kRedOnes);
    case D3DFMT_G16R16F:
        return Native(GL_RG16F, GL_RG, GL_HALF_FLOAT, kRedGreenOnes);
    case D3DFMT_A16B16G16R16F:
        return Native(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case D3DFMT_R32F:
        return Native(GL_R32F, GL_RED, GL_FLOAT, kRedOnes);
    case D3DFMT_G32R32F:
        return Native(GL_RG32F, GL_RG, GL_FLOAT, kRedGreenOnes);
    case D3DFMT_A32B32G32R32F:
        return Native(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    case D3DFMT_DXT1:
        // The RGBA variant keeps the transparent texels of DXT1's three-colour blocks; the RGB one
        // would read them as opaque black.
        return WithSrgb(Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT), kSrgbDxt1);
    // DXT2 and DXT3 share one block layout and differ only in whether the colours are
    // premultiplied by alpha, as do DXT4 and DXT5.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        return WithSrgb(Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT), kSrgbDxt3);
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return WithSrgb(Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), kSrgbDxt5);
    case D3DFMT_D32F_LOCKABLE:
        // Returns ahead of the general depth test below, whose storage is 24-bit fixed point.
        return Depth(GL_DEPTH32F_STENCIL8);
    default:
        break;
    }
    if (IsDepthFormat(format))
        return Depth(GL_DEPTH24_STENCIL8);
    // Client texels are four 32-bit floats (16 bytes) while GL stores half floats (8 bytes), so
    // values are rounded to half precision.
    if (PixelConvertible(format)) {
        GLFormat converted = Native(GL_RGBA16F, GL_RGBA, GL_FLOAT);
        converted.converted = true;
        return converted;
    }
    // An internalFormat of 0 makes Known() false.
    return {};
}

} // namespace Platform
