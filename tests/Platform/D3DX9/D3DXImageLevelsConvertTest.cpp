// Levels converted from a stored level without a float picture of the whole level must
// hold the bytes the float route (decode to floats, colour key, encode) gives.
#include "Platform/D3DX9/D3DX9ImageLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace Platform;

constexpr UINT kWidth = 13; // not a whole number of DXT blocks either way
constexpr UINT kHeight = 7;

DecodedImage RandomImage(D3DFORMAT format, std::mt19937& random)
{
    DecodedImage image;
    image.kind = ImageFileKind::Dds;
    image.fileFormat = image.format = format;
    image.width = kWidth;
    image.height = kHeight;
    std::vector<BYTE> bytes(FormatSurfaceBytes(format, kWidth, kHeight));
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(random());
    image.surfaces.push_back({kWidth, kHeight, std::move(bytes)});
    return image;
}

FloatImage Decoded(const DecodedImage& image)
{
    FloatImage picture(image.width, image.height);
    DecodeSurface(image.format, image.surfaces[0].bytes.data(), FormatRowBytes(image.format, image.width),
                  picture);
    return picture;
}

std::vector<BYTE> Encoded(const FloatImage& picture, D3DFORMAT format, bool dither)
{
    std::vector<BYTE> bytes(FormatSurfaceBytes(format, picture.width, picture.height));
    EncodeSurface(format, picture, bytes.data(), FormatRowBytes(format, picture.width), dither);
    return bytes;
}

// The pixel at (x, y) as the colour key compares it: A8R8G8B8, rounded in floats.
DWORD KeyOf(const FloatImage& picture, UINT x, UINT y)
{
    const auto byte = [](float v) { return static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const ColorF& c = picture.At(x, y);
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

void ApplyKey(FloatImage& picture, DWORD key)
{
    for (UINT y = 0; y < picture.height; ++y)
        for (UINT x = 0; x < picture.width; ++x)
            if (KeyOf(picture, x, y) == key)
                picture.At(x, y) = ColorF{};
}

TEST(D3DXImageLevels, ConvertedLevelsMatchTheFloatRouteForEverySourceAndTarget)
{
    const D3DFORMAT sources[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_A8B8G8R8,
                                 D3DFMT_X8B8G8R8, D3DFMT_L8,       D3DFMT_A8L8,   D3DFMT_A8,
                                 D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5};
    // The 8-bit targets, and packed ones whose dither the block-row route must keep.
    const D3DFORMAT targets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,       D3DFMT_A8B8G8R8,
                                 D3DFMT_X8B8G8R8, D3DFMT_A8,       D3DFMT_R5G6B5,       D3DFMT_A4R4G4B4,
                                 D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A16B16G16R16F};
    std::mt19937 random(96);
    for (D3DFORMAT source : sources) {
        const DecodedImage image = RandomImage(source, random);
        const FloatImage picture = Decoded(image);
        for (D3DFORMAT target : targets) {
            for (bool keyed : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "from " << source << " to " << target << (keyed ? " keyed" : ""));
                TextureRequest request;
                request.colorKey = keyed ? KeyOf(picture, 5, 4) : 0;
                // Two levels: the second is made from the first's floats, which the
                // direct routes leave to be decoded afterwards.
                const TexturePlan plan{kWidth, kHeight, 2, target};
                FloatImage expected = picture;
                ApplyKey(expected, request.colorKey);
                const auto levels = MakeFaceLevels(image, 0, plan, request);
                ASSERT_EQ(levels.size(), 2u);
                // A level already in the wanted format is taken byte for byte, X bits and all.
                const bool taken = source == target && !keyed;
                EXPECT_EQ(levels[0], taken ? image.surfaces[0].bytes
                                           : Encoded(expected, target, true)); // the default filter dithers
                EXPECT_EQ(levels[1], Encoded(NextMipLevel(expected, ImageFilterKind::Box), target, false));
            }
        }
    }
}

} // namespace
