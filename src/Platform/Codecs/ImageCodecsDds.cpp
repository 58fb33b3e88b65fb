// DDS files: a 128-byte header (magic, surface description, pixel format, caps)
// followed by the surfaces, face by face, each face from its top mip level down.
#include "Platform/Codecs/ImageCodecs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Platform {
namespace {

// Translates between DDS bytes and a DecodedImage, keeping the pixels in the format the file
// stores them in. DecodeDds checks the header, resolves the format through FormatFromFourCC or
// FormatFromMasks, adds up the bytes the surfaces need, and only then fills its output. EncodeDds
// goes the other way and searches the same kMaskedFormats table, so an entry there serves both
// reading and writing. Both reach header fields through the kOff constants, which count from the
// start of the file.
constexpr size_t kHeaderBytes = 128;
constexpr DWORD kDdsMagic = MAKEFOURCC('D', 'D', 'S', ' ');

constexpr DWORD DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000,
                DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000;
constexpr DWORD DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                DDPF_LUMINANCE = 0x20000, DDPF_BUMPDUDV = 0x80000;
constexpr DWORD DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr DWORD DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

// Offsets inside the file (the magic included).
constexpr size_t kOffSize = 4, kOffFlags = 8, kOffHeight = 12, kOffWidth = 16, kOffPitch = 20, kOffDepth = 24,
                 kOffMipCount = 28, kOffPfSize = 76, kOffPfFlags = 80, kOffFourCC = 84, kOffBitCount = 88,
                 kOffRMask = 92, kOffGMask = 96, kOffBMask = 100, kOffAMask = 104, kOffCaps = 108,
                 kOffCaps2 = 112;

// How an uncompressed format is described by bit count and channel masks.
struct MaskedFormat {
    D3DFORMAT format;
    DWORD flags; // DDPF_RGB, DDPF_LUMINANCE, DDPF_ALPHA or DDPF_BUMPDUDV (plus DDPF_ALPHAPIXELS)
    // Luminance entries keep their mask in r, and the alpha-only entry uses just a; channels a
    // format lacks are 0.
    DWORD bits, r, g, b, a;
};

// Entries are told apart by kind, bit count and all four masks together, so a new one must differ
// in at least one of these. A8R8G8B8 and X8R8G8B8, for example, differ here only in the alpha mask
// and its flag.
constexpr std::array kMaskedFormats = {
    MaskedFormat{D3DFMT_A8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    MaskedFormat{D3DFMT_X8R8G8B8, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    MaskedFormat{D3DFMT_A8B8G8R8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    MaskedFormat{D3DFMT_X8B8G8R8, DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    MaskedFormat{D3DFMT_R8G8B8, DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    MaskedFormat{D3DFMT_R5G6B5, DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0},
    MaskedFormat{D3DFMT_X1R5G5B5, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0},
    MaskedFormat{D3DFMT_A1R5G5B5, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    MaskedFormat{D3DFMT_A4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000},
    MaskedFormat{D3DFMT_X4R4G4B4, DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0},
    MaskedFormat{D3DFMT_R3G3B2, DDPF_RGB, 8, 0xE0, 0x1C, 0x3, 0},
    MaskedFormat{D3DFMT_A8R3G3B2, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    MaskedFormat{D3DFMT_A2B10G10R10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    MaskedFormat{D3DFMT_A2R10G10B10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    MaskedFormat{D3DFMT_G16R16, DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    MaskedFormat{D3DFMT_L8, DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0},
    MaskedFormat{D3DFMT_A8L8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 16, 0xFF, 0, 0, 0xFF00},
    MaskedFormat{D3DFMT_A4L4, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 8, 0xF, 0, 0, 0xF0},
    MaskedFormat{D3DFMT_L16, DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0},
    MaskedFormat{D3DFMT_A8, DDPF_ALPHA, 8, 0, 0, 0, 0xFF},
    MaskedFormat{D3DFMT_V8U8, DDPF_BUMPDUDV, 16, 0xFF, 0xFF00, 0, 0},
    MaskedFormat{D3DFMT_Q8W8V8U8, DDPF_BUMPDUDV, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    MaskedFormat{D3DFMT_V16U16, DDPF_BUMPDUDV, 32, 0xFFFF, 0xFFFF0000, 0, 0},
};

// Little-endian read; the caller must ensure that offset + 3 lies inside the data. The top byte is
// widened to DWORD before the shift because a value of 0x80 or more shifted by 24 would not fit a
// signed int.
DWORD ReadDword(const BYTE* data, size_t offset)
{
    return data[offset] | (data[offset + 1] << 8) | (data[offset + 2] << 16) |
           (static_cast<DWORD>(data[offset + 3]) << 24);
}

// Overwrites four bytes in place, lowest first, and never grows the vector: 124 becomes 7C 00 00
// 00.
void WriteDword(std::vector<BYTE>& out, size_t offset, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// Needs the whole file header, not just the pixel format block. Only an exact match counts;
// anything else gives D3DFMT_UNKNOWN.
D3DFORMAT FormatFromMasks(const BYTE* header)
{
    const DWORD flags = ReadDword(header, kOffPfFlags);
    const DWORD bits = ReadDword(header, kOffBitCount);
    const DWORD r = ReadDword(header, kOffRMask);
    DWORD g = ReadDword(header, kOffGMask), b = ReadDword(header, kOffBMask);
    // An alpha mask without an alpha flag is ignored, so a 32-bit RGB file with a leftover mask of
    // 0xFF000000 is read as X8R8G8B8.
    const DWORD a = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? ReadDword(header, kOffAMask) : 0;
    // Each table entry has exactly one of these kinds, so a header that sets two of them matches
    // nothing.
    const DWORD kind = flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA | DDPF_BUMPDUDV);
    // Some writers repeat the luminance mask in the green and blue masks.
    if (kind == DDPF_LUMINANCE && g == r && b == r)
        g = b = 0;
    for (const MaskedFormat& m : kMaskedFormats) {
        // The alpha flag is left out of the comparison because the mask already decides: a file
        // that sets the flag with a zero mask still matches the X format.
        const DWORD mKind = m.flags & ~DDPF_ALPHAPIXELS;
        if (mKind == kind && m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a)
            return m.format;
    }
    return D3DFMT_UNKNOWN;
}

D3DFORMAT FormatFromFourCC(DWORD fourCC)
{
    // D3DFORMAT defines its DXT values as the four-character codes themselves, so a cast is
    // enough.
    const auto format = static_cast<D3DFORMAT>(fourCC);
    // Besides the DXT codes, writers put plain format numbers here (float formats, A16B16G16R16).
    return IsConvertibleFormat(format) ? format : D3DFMT_UNKNOWN;
}

// Counts the levels down to 1x1, driven by the longer edge: 5x3 goes 5, 2, 1 and gives 3.
UINT FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT edge = std::max(width, height); edge > 1; edge /= 2)
        ++levels;
    return levels;
}

bool Fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}

} // namespace

// On failure `out` keeps its former contents and `error` holds the reason.
bool DecodeDds(const BYTE* data, size_t size, DecodedImage& out, std::string& error)
{
    // Must come first: the header reads below do no bounds checks of their own.
    if (data == nullptr || size < kHeaderBytes)
        return Fail(error, "DDS: file shorter than its header");
    // The size field counts the header without its four magic bytes, hence 124 and not 128.
    if (ReadDword(data, 0) != kDdsMagic || ReadDword(data, kOffSize) != 124 ||
        ReadDword(data, kOffPfSize) != 32)
        return Fail(error, "DDS: not a DDS header");
    const DWORD flags = ReadDword(data, kOffFlags);
    if ((flags & (DDSD_HEIGHT | DDSD_WIDTH)) != (DDSD_HEIGHT | DDSD_WIDTH))
        return Fail(error, "DDS: size missing");
    const DWORD caps2 = ReadDword(data, kOffCaps2);
    // A depth of 0 or 1 both describe a flat image.
    if ((caps2 & DDSCAPS2_VOLUME) || ReadDword(data, kOffDepth) > 1)
        return Fail(error, "DDS: volume textures are not supported");

    const UINT width = ReadDword(data, kOffWidth);
    const UINT height = ReadDword(data, kOffHeight);
    if (width == 0 || height == 0 || width > kMaxImageEdge || height > kMaxImageEdge)
        return Fail(error, "DDS: size out of range");

    const DWORD pfFlags = ReadDword(data, kOffPfFlags);
    const D3DFORMAT format =
        (pfFlags & DDPF_FOURCC) ? FormatFromFourCC(ReadDword(data, kOffFourCC)) : FormatFromMasks(data);
    if (format == D3DFMT_UNKNOWN)
        return Fail(error, "DDS: unsupported pixel format");

    // Without its flag the count field is ignored; a flagged count of 0 also means one level.
    UINT mipLevels = (flags & DDSD_MIPMAPCOUNT) ? ReadDword(data, kOffMipCount) : 1;
    if (mipLevels == 0)
        mipLevels = 1;
    // This bound also keeps `level` below 32 in the shifts that follow.
    if (mipLevels > FullChainLength(width, height))
        return Fail(error, "DDS: more mip levels than the size allows");

    bool isCube = false;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)
            return Fail(error, "DDS: cube maps must have all six faces");
        if (width != height)
            return Fail(error, "DDS: cube faces must be square");
        isCube = true;
    }
    const UINT faces = isCube ? 6 : 1;

    // Every byte the surfaces claim must be present before anything is copied.
    uint64_t needed = 0;
    // The shorter edge reaches 0 before the longer one is done, hence the clamp: 8x2 gives 8x2,
    // 4x1, 2x1, 1x1.
    for (UINT level = 0; level < mipLevels; ++level)
        needed += FormatSurfaceBytes(format, std::max(1u, width >> level), std::max(1u, height >> level));
    needed *= faces;
    // The subtraction cannot wrap, since size was checked against the header first. Extra bytes
    // after the last surface are accepted and ignored.
    if (needed > size - kHeaderBytes)
        return Fail(error, "DDS: file shorter than its surfaces");

    out = DecodedImage{};
    out.kind = ImageFileKind::Dds;
    out.fileFormat = out.format = format;
    out.width = width;
    out.height = height;
    out.mipLevels = mipLevels;
    out.isCube = isCube;
    out.surfaces.reserve(static_cast<size_t>(faces) * mipLevels);
    size_t offset = kHeaderBytes;
    // Level `level` of face `face` ends up at index face * mipLevels + level.
    for (UINT face = 0; face < faces; ++face)
        for (UINT level = 0; level < mipLevels; ++level) {
            ImageSurface surface;
            surface.width = std::max(1u, width >> level);
            surface.height = std::max(1u, height >> level);
            // Must use the same sizes as the sum above, which is what keeps `offset` within the
            // data.
            const size_t bytes = FormatSurfaceBytes(format, surface.width, surface.height);
            surface.bytes.assign(data + offset, data + offset + bytes);
            offset += bytes;
            out.surfaces.push_back(std::move(surface));
        }
    return true;
}

// The header comes from the image's fields and the surface bytes are appended unchanged, so the
// surfaces must already be in file order and agree with mipLevels and isCube.
std::vector<BYTE> EncodeDds(const DecodedImage& image)
{
    std::vector<BYTE> out(kHeaderBytes, 0);
    WriteDword(out, 0, kDdsMagic);
    WriteDword(out, kOffSize, 124);
    DWORD flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    if (image.mipLevels > 1)
        flags |= DDSD_MIPMAPCOUNT;
    if (IsBlockCompressed(image.format))
        flags |= DDSD_LINEARSIZE;
    WriteDword(out, kOffFlags, flags);
    WriteDword(out, kOffHeight, image.height);
    WriteDword(out, kOffWidth, image.width);
    // The field has two meanings: the byte size of the whole top level for block-compressed
    // formats, announced by DDSD_LINEARSIZE, and the bytes of one row for the others. DecodeDds
    // does not read it.
    WriteDword(out, kOffPitch,
               static_cast<DWORD>(IsBlockCompressed(image.format)
                                      ? FormatSurfaceBytes(image.format, image.width, image.height)
                                      : FormatRowBytes(image.format, image.width)));
    WriteDword(out, kOffMipCount, image.mipLevels);
    WriteDword(out, kOffPfSize, 32);

    const auto masked = std::find_if(kMaskedFormats.begin(), kMaskedFormats.end(),
                                     [&](const MaskedFormat& m) { return m.format == image.format; });
    if (masked != kMaskedFormats.end()) {
        WriteDword(out, kOffPfFlags, masked->flags);
        WriteDword(out, kOffBitCount, masked->bits);
        WriteDword(out, kOffRMask, masked->r);
        WriteDword(out, kOffGMask, masked->g);
        WriteDword(out, kOffBMask, masked->b);
        WriteDword(out, kOffAMask, masked->a);
    } else {
        // Formats without a table entry store their D3DFORMAT number as the code, the form
        // FormatFromFourCC reads back. Bit count and masks stay 0.
        WriteDword(out, kOffPfFlags, DDPF_FOURCC);
        WriteDword(out, kOffFourCC, image.format);
    }
    DWORD caps = DDSCAPS_TEXTURE;
    // DDSCAPS_COMPLEX marks a file with more than one surface, so either mip levels or cube faces
    // set it.
    if (image.mipLevels > 1)
        caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    if (image.isCube)
        caps |= DDSCAPS_COMPLEX;
    WriteDword(out, kOffCaps, caps);
    WriteDword(out, kOffCaps2, image.isCube ? (DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES) : 0);
    for (const ImageSurface& surface : image.surfaces)
        out.insert(out.end(), surface.bytes.begin(), surface.bytes.end());
    return out;
}

} // namespace Platform
