#include "Platform/D3DX9/D3DX9ImageLoad.h"

#include "Platform/Codecs/ByteSurfaceConvert.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Platform {
namespace {

constexpr D3DFORMAT kFormatFromFile = static_cast<D3DFORMAT>(0xFFFFFFFDu); // D3DFMT_FROM_FILE

UINT RoundUpToPowerOfTwo(UINT n)
{
    UINT p = 1;
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

UINT ChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT edge = std::max(width, height); edge > 1; edge /= 2)
        ++levels;
    return levels;
}

bool IsDefaultSize(UINT size)
{
    return size == 0 || size == kD3DXDefault;
}
bool IsFileSize(UINT size)
{
    return size == kD3DXDefaultNonPow2 || size == kD3DXFromFile;
}

// Formats tried, in order, when the device does not take the wanted one: the
// nearest ones that keep alpha when the picture has alpha.
const std::vector<D3DFORMAT>& Substitutes(D3DFORMAT wanted)
{
    static const std::vector<D3DFORMAT> withAlpha = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5,
                                                     D3DFMT_A8R3G3B2, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    static const std::vector<D3DFORMAT> opaque = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                                  D3DFMT_X1R5G5B5, D3DFMT_R8G8B8,   D3DFMT_A1R5G5B5};
    return FormatHasAlpha(wanted) ? withAlpha : opaque;
}

D3DFORMAT FitFormat(D3DFORMAT wanted, const TextureLimits& limits)
{
    const auto usable = [&](D3DFORMAT f) {
        return IsConvertibleFormat(f) && (!limits.formatSupported || limits.formatSupported(f));
    };
    if (usable(wanted))
        return wanted;
    for (D3DFORMAT f : Substitutes(wanted))
        if (usable(f))
            return f;
    return D3DFMT_UNKNOWN;
}

DWORD EffectiveFilter(DWORD filter)
{
    return filter == kD3DXDefault ? (kD3DXFilterTriangle | kD3DXFilterDither) : filter;
}

DWORD EffectiveMipFilter(DWORD mipFilter)
{
    if (mipFilter == kD3DXDefault)
        return kD3DXFilterBox;
    return mipFilter & ~(kD3DXSkipDdsMipLevelsMask << kD3DXSkipDdsMipLevelsShift);
}

bool Dithers(DWORD filter)
{
    return (filter & kD3DXFilterDither) != 0;
}

std::vector<BYTE> Encode(const FloatImage& picture, D3DFORMAT format, bool dither)
{
    std::vector<BYTE> bytes(FormatSurfaceBytes(format, picture.width, picture.height));
    EncodeSurface(format, picture, bytes.data(), FormatRowBytes(format, picture.width), dither);
    return bytes;
}

void ApplyColorKey(FloatImage& picture, DWORD colorKey)
{
    if (colorKey == 0)
        return;
    // The key compares as 8-bit A8R8G8B8; matching pixels become transparent black.
    const auto byte = [](float v) {
        return std::isnan(v) ? 0u : static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (ColorF& c : picture.pixels) {
        const DWORD argb = (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        if (argb == colorKey)
            c = ColorF{};
    }
}

FloatImage DecodeLevel(const DecodedImage& image, UINT face, UINT level, DWORD colorKey)
{
    const ImageSurface& surface = image.Surface(face, level);
    FloatImage picture(surface.width, surface.height);
    DecodeSurface(image.format, surface.bytes.data(), FormatRowBytes(image.format, surface.width), picture);
    ApplyColorKey(picture, colorKey);
    return picture;
}

constexpr UINT kBlockEdge = 4; // pixels of a DXT block along each edge

// A DXT level into an uncompressed format one row of blocks at a time: each pixel goes
// through the same float values as a whole-picture decode would give it, and the dither
// pattern repeats every four rows, so the bytes are the same without a float copy of
// the whole level.
std::vector<BYTE> ConvertBlockRows(D3DFORMAT sourceFormat, const ImageSurface& surface, D3DFORMAT format,
                                   DWORD colorKey, bool dither)
{
    std::vector<BYTE> bytes(FormatSurfaceBytes(format, surface.width, surface.height));
    const size_t sourcePitch = FormatRowBytes(sourceFormat, surface.width);
    const size_t pitch = FormatRowBytes(format, surface.width);
    FloatImage strip(surface.width, kBlockEdge);
    for (UINT top = 0; top < surface.height; top += kBlockEdge) {
        strip.height = std::min(kBlockEdge, surface.height - top); // only the last row of blocks is shorter
        strip.pixels.resize(size_t{strip.width} * strip.height);
        DecodeSurface(sourceFormat, surface.bytes.data() + top / kBlockEdge * sourcePitch, sourcePitch,
                      strip);
        ApplyColorKey(strip, colorKey);
        EncodeSurface(format, strip, bytes.data() + top * pitch, pitch, dither);
    }
    return bytes;
}

// A stored level of the wanted size in another format, converted without a float
// picture of the whole level where the formats allow; nothing where they do not.
std::optional<std::vector<BYTE>> ConvertStoredLevel(D3DFORMAT sourceFormat, const ImageSurface& surface,
                                                    D3DFORMAT format, DWORD colorKey, bool dither)
{
    if (IsBlockCompressed(sourceFormat) && IsConvertibleFormat(format) && !IsBlockCompressed(format))
        return ConvertBlockRows(sourceFormat, surface, format, colorKey, dither);
    if (!IsByteConvertible(sourceFormat, format))
        return std::nullopt;
    std::vector<BYTE> bytes(FormatSurfaceBytes(format, surface.width, surface.height));
    ConvertByteSurface(sourceFormat, surface.bytes.data(), FormatRowBytes(sourceFormat, surface.width),
                       format, bytes.data(), FormatRowBytes(format, surface.width), surface.width,
                       surface.height, colorKey);
    return bytes;
}

} // namespace

void SkipTopLevels(DecodedImage& image, DWORD mipFilter)
{
    if (mipFilter == kD3DXDefault || image.kind != ImageFileKind::Dds)
        return;
    const UINT skip =
        std::min((mipFilter >> kD3DXSkipDdsMipLevelsShift) & kD3DXSkipDdsMipLevelsMask, image.mipLevels - 1);
    if (skip == 0)
        return;
    std::vector<ImageSurface> kept;
    for (UINT face = 0; face < image.FaceCount(); ++face)
        for (UINT level = skip; level < image.mipLevels; ++level)
            kept.push_back(std::move(image.surfaces[face * image.mipLevels + level]));
    image.surfaces = std::move(kept);
    image.mipLevels -= skip;
    image.width = image.surfaces[0].width;
    image.height = image.surfaces[0].height;
}

PlanResult PlanTexture(const DecodedImage& image, const TextureRequest& request, const TextureLimits& limits,
                       TexturePlan& plan)
{
    // Sizes: 0 and D3DX_DEFAULT take the file's rounded up to powers of two,
    // D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE take it as it is.
    bool roundUp = false;
    const auto resolve = [&](UINT requested, UINT fromFile) {
        if (IsDefaultSize(requested)) {
            roundUp = true;
            return fromFile;
        }
        return IsFileSize(requested) ? fromFile : requested;
    };
    UINT width = resolve(request.width, image.width);
    UINT height = resolve(request.height, image.height);

    const D3DFORMAT wanted = (request.format == D3DFMT_UNKNOWN || request.format == kFormatFromFile)
                                 ? image.fileFormat
                                 : request.format;
    const D3DFORMAT format = FitFormat(wanted, limits);
    if (format == D3DFMT_UNKNOWN)
        return PlanResult::NoFormat;

    const auto levelsFor = [&](UINT w, UINT h) {
        const UINT full = ChainLength(w, h);
        if (!limits.mipmaps)
            return 1u;
        if (request.mipLevels == 0 || request.mipLevels == kD3DXDefault)
            return full;
        if (request.mipLevels == kD3DXFromFile)
            return std::min(image.mipLevels, full);
        return std::min(request.mipLevels, full);
    };
    const bool singleLevel = levelsFor(width, height) == 1;
    if (limits.powerOfTwo && !(limits.nonPowerOfTwoSingle && singleLevel))
        roundUp = true;
    if (roundUp) {
        width = RoundUpToPowerOfTwo(width);
        height = RoundUpToPowerOfTwo(height);
    }
    if (limits.squareOnly)
        width = height = std::max(width, height);
    if (IsBlockCompressed(format)) { // a compressed top level holds whole blocks
        width = (width + 3) & ~3u;
        height = (height + 3) & ~3u;
    }
    if (width > limits.maxWidth || height > limits.maxHeight)
        return PlanResult::TooLarge;

    plan.width = width;
    plan.height = height;
    plan.levels = levelsFor(width, height);
    plan.format = format;
    return PlanResult::Ok;
}

FloatImage DecodeTopLevelArea(const DecodedImage& image, UINT face, DWORD colorKey, UINT left, UINT top,
                              UINT right, UINT bottom)
{
    if (IsBlockCompressed(image.format)) {
        FloatImage whole = DecodeLevel(image, face, 0, colorKey);
        return CropImage(whole, left, top, right, bottom);
    }
    // Only the area is converted, so a small part of a large picture stays cheap.
    const ImageSurface& surface = image.Surface(face, 0);
    const size_t pitch = FormatRowBytes(image.format, surface.width);
    const size_t pixelBytes = FormatBitsPerPixel(image.format) / 8;
    FloatImage picture(right - left, bottom - top);
    DecodeSurface(image.format, surface.bytes.data() + top * pitch + left * pixelBytes, pitch, picture);
    ApplyColorKey(picture, colorKey);
    return picture;
}

std::vector<BYTE> FitAndEncode(const FloatImage& picture, UINT width, UINT height, D3DFORMAT format,
                               DWORD filter)
{
    filter = EffectiveFilter(filter);
    return Encode(ResampleImage(picture, width, height, FilterKindFromFlags(filter)), format,
                  Dithers(filter));
}

// Whether a stored level can stand for a level of width x height. A block-compressed
// level holds whole 4x4 blocks, so a 13x7 level and the 16x8 level a texture must
// have in its place hold the same blocks: they are taken byte for byte.
bool SameStoredSize(const DecodedImage& image, const ImageSurface& surface, UINT width, UINT height)
{
    if (surface.width == width && surface.height == height)
        return true;
    const auto blocks = [](UINT edge) { return (edge + 3) / 4; };
    return IsBlockCompressed(image.format) && blocks(surface.width) == blocks(width) &&
           blocks(surface.height) == blocks(height);
}

// The file level that a plan of this top size starts from: the first stored level
// of exactly that size (a file with mips asked for at half size uses its own
// second level), else level 0.
UINT FirstMatchingLevel(const DecodedImage& image, UINT face, const TexturePlan& plan)
{
    for (UINT level = 0; level < image.mipLevels; ++level) {
        if (SameStoredSize(image, image.Surface(face, level), plan.width, plan.height))
            return level;
    }
    return 0;
}

std::vector<std::vector<BYTE>> MakeFaceLevels(const DecodedImage& image, UINT face, const TexturePlan& plan,
                                              const TextureRequest& request)
{
    const DWORD filter = EffectiveFilter(request.filter);
    const DWORD mipFilter = EffectiveMipFilter(request.mipFilter);
    const UINT first = FirstMatchingLevel(image, face, plan);
    std::vector<std::vector<BYTE>> levels;
    std::optional<FloatImage> previous; // the picture of the level before, when it was made
    for (UINT level = 0; level < plan.levels; ++level) {
        const UINT width = std::max(1u, plan.width >> level);
        const UINT height = std::max(1u, plan.height >> level);
        const UINT fileLevel = first + level;
        const ImageSurface* stored = fileLevel < image.mipLevels ? &image.Surface(face, fileLevel) : nullptr;
        const bool fileHasLevel = stored != nullptr && stored->width == width && stored->height == height;
        if (stored != nullptr && SameStoredSize(image, *stored, width, height) &&
            image.format == plan.format && request.colorKey == 0) {
            // The file's own level in the wanted format: taken as stored.
            levels.push_back(image.Surface(face, fileLevel).bytes);
            previous.reset();
            continue;
        }
        const bool dither = Dithers(level == 0 ? filter : mipFilter);
        if (fileHasLevel) {
            std::optional<std::vector<BYTE>> converted =
                ConvertStoredLevel(image.format, *stored, plan.format, request.colorKey, dither);
            if (converted) {
                levels.push_back(std::move(*converted));
                previous.reset();
                continue;
            }
        }
        FloatImage picture;
        if (fileHasLevel) {
            picture = DecodeLevel(image, face, fileLevel, request.colorKey);
        } else if (level == 0) {
            picture = ResampleImage(DecodeLevel(image, face, 0, request.colorKey), width, height,
                                    FilterKindFromFlags(filter));
        } else {
            if (!previous) // the level before was taken or converted from the file's bytes
                previous = DecodeLevel(image, face, fileLevel - 1, request.colorKey);
            picture = NextMipLevel(*previous, FilterKindFromFlags(mipFilter));
        }
        levels.push_back(Encode(picture, plan.format, dither));
        previous = std::move(picture);
    }
    return levels;
}

} // namespace Platform
