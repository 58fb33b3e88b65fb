/*
 * Encodes images as 4x4 DXT1 or DXT5 blocks and stores them with their mip chains in a DDS file.
 * WriteCompressedDds writes the header, then for each face takes the levels from MipChain, passes
 * them through CompressBlocks and appends the result, largest level first. CompressBlocks gathers
 * 16 pixels at a time for PutColourBlock, preceded by PutAlphaBlock for DXT5. The order of the
 * appends is the file layout, so moving one changes the format.
 */
#include "BlockCompression.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

// Low byte first on any host, as DDS fields and index words are little-endian: kDdsMagic goes out
// as 44 44 53 20.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// DDS header values (the documented file layout).
constexpr uint32_t kDdsMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagsCaps = 0x1, kFlagsHeight = 0x2, kFlagsWidth = 0x4, kFlagsPixelFormat = 0x1000;
constexpr uint32_t kFlagsMipMapCount = 0x20000, kFlagsLinearSize = 0x80000;
constexpr uint32_t kPixelFormatFourCc = 0x4;
constexpr uint32_t kFourCcDxt1 = 0x31545844; // "DXT1"
constexpr uint32_t kFourCcDxt5 = 0x35545844; // "DXT5"
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeAllFaces = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;

// Truncates to 5, 6 and 5 bits with red on top: 200, 100, 50 become 25, 25, 6.
uint16_t To565(const Rgba& c)
{
    return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// Refills the lost low bits from each channel's top bits, so 0 stays 0 and full scale returns to
// 255; a five-bit 25 gives 200 | 6 = 206.
Rgba From565(uint16_t v)
{
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255};
}

int Distance(const Rgba& a, const Rgba& b)
{
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

void PutColourBlock(std::vector<uint8_t>& out, const std::array<Rgba, 16>& pixels)
{
    // Endpoints: the corners of the colours' bounding box; four-colour mode needs c0 > c1.
    Rgba low{255, 255, 255, 255}, high{0, 0, 0, 255};
    for (const Rgba& p : pixels) {
        low = {std::min(low.r, p.r), std::min(low.g, p.g), std::min(low.b, p.b), 255};
        high = {std::max(high.r, p.r), std::max(high.g, p.g), std::max(high.b, p.b), 255};
    }
    uint16_t c0 = To565(high), c1 = To565(low);
    if (c0 < c1)
        std::swap(c0, c1);
    uint32_t indices = 0;
    // Equal endpoints put DXT1 into its three-colour mode, where index 3 is transparent black; the
    // indices then stay 0, which means c0 in either mode.
    if (c0 != c1) {
        // Matches against the endpoints as a decoder will see them, after the rounding to 565.
        // Reds of 255 and 0 give the palette 255, 0, 170, 85.
        const Rgba a = From565(c0), b = From565(c1);
        const std::array<Rgba, 4> palette{a, b,
                                          Rgba{uint8_t((2 * a.r + b.r) / 3), uint8_t((2 * a.g + b.g) / 3),
                                               uint8_t((2 * a.b + b.b) / 3), 255},
                                          Rgba{uint8_t((a.r + 2 * b.r) / 3), uint8_t((a.g + 2 * b.g) / 3),
                                               uint8_t((a.b + 2 * b.b) / 3), 255}};
        for (int i = 0; i < 16; ++i) {
            uint32_t best = 0;
            for (uint32_t k = 1; k < 4; ++k)
                if (Distance(pixels[size_t(i)], palette[k]) < Distance(pixels[size_t(i)], palette[best]))
                    best = k;
            // Pixel 0 takes the lowest two bits and pixel 15 the highest.
            indices |= best << (2 * i);
        }
    }
    out.insert(out.end(), {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8)});
    Put32(out, indices);
}

void PutAlphaBlock(std::vector<uint8_t>& out, const std::array<Rgba, 16>& pixels)
{
    uint8_t a0 = 0, a1 = 255;
    for (const Rgba& p : pixels) {
        a0 = std::max(a0, p.a);
        a1 = std::min(a1, p.a);
    }
    // Eight-level mode (a0 > a1); a flat block uses index 0 throughout.
    std::array<int, 8> levels{a0, a1};
    // Index 1 is a1, while indices 2 to 7 step down from a0 towards it: 255 and 0 give 218, 182,
    // 145, 109, 72, 36.
    for (int k = 1; k <= 6; ++k)
        levels[size_t(k + 1)] = ((7 - k) * a0 + k * a1) / 7;
    uint64_t bits = 0;
    if (a0 != a1)
        for (int i = 0; i < 16; ++i) {
            uint64_t best = 0;
            for (uint64_t k = 1; k < 8; ++k)
                if (std::abs(pixels[size_t(i)].a - levels[k]) < std::abs(pixels[size_t(i)].a - levels[best]))
                    best = k;
            bits |= best << (3 * i);
        }
    out.push_back(a0);
    out.push_back(a1);
    // Sixteen three-bit indices fill 48 bits, so six bytes follow the two endpoints and complete
    // an 8-byte block.
    for (int i = 0; i < 6; ++i)
        out.push_back(uint8_t(bits >> (8 * i)));
}

} // namespace

std::vector<Image> MipChain(const Image& image)
{
    std::vector<Image> chain{image};
    // A side that reaches 1 stays there while the other goes on halving: 8x2 is followed by 4x1,
    // 2x1 and 1x1.
    while (chain.back().width > 1 || chain.back().height > 1) {
        // Valid only until the push_back below, which may relocate the images, so it is taken
        // afresh each round.
        const Image& above = chain.back();
        Image level(std::max(1, above.width / 2), std::max(1, above.height / 2));
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x) {
                int sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp serves a side already at 1, where both samples read the same
                        // pixel.
                        const Rgba& p = above.At(std::min(2 * x + dx, above.width - 1),
                                                 std::min(2 * y + dy, above.height - 1));
                        sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                    }
                // Adding 2 rounds to nearest: 0, 0, 255, 255 sum to 510 and give 128.
                level.At(x, y) = {uint8_t((sum[0] + 2) / 4), uint8_t((sum[1] + 2) / 4),
                                  uint8_t((sum[2] + 2) / 4), uint8_t((sum[3] + 2) / 4)};
            }
        chain.push_back(std::move(level));
    }
    return chain;
}

std::vector<uint8_t> CompressBlocks(const Image& image, BlockFormat format)
{
    std::vector<uint8_t> out;
    for (int by = 0; by < image.height; by += 4)
        for (int bx = 0; bx < image.width; bx += 4) {
            std::array<Rgba, 16> pixels;
            // Levels under 4x4 repeat their edge pixels.
            for (int i = 0; i < 16; ++i)
                pixels[size_t(i)] =
                    image.At(std::min(bx + i % 4, image.width - 1), std::min(by + i / 4, image.height - 1));
            if (format == BlockFormat::Dxt5)
                PutAlphaBlock(out, pixels);
            PutColourBlock(out, pixels);
        }
    return out;
}

bool WriteCompressedDds(const std::filesystem::path& path, const std::vector<Image>& faces,
                        BlockFormat format)
{
    if (faces.empty())
        return false;
    const Image& first = faces.front();
    const bool cube = faces.size() == 6;
    // Runs MipChain on a blank image of the same size, so the count agrees with the levels written
    // below: 256x256 gives 9. The faces must all share the first one's size.
    const auto levels = uint32_t(MipChain(Image(first.width, first.height)).size());
    const uint32_t blockBytes = format == BlockFormat::Dxt1 ? 8 : 16;
    std::vector<uint8_t> out;
    Put32(out, kDdsMagic);
    Put32(out, kHeaderSize);
    Put32(out,
          kFlagsCaps | kFlagsHeight | kFlagsWidth | kFlagsPixelFormat | kFlagsMipMapCount | kFlagsLinearSize);
    Put32(out, uint32_t(first.height));
    Put32(out, uint32_t(first.width));
    // Bytes in the top level of one face, partial blocks counted whole: 256x256 in DXT1 is 64 * 64
    // * 8 = 32768.
    Put32(out,
          uint32_t(std::max(1, (first.width + 3) / 4) * std::max(1, (first.height + 3) / 4)) * blockBytes);
    Put32(out, 0); // depth
    Put32(out, levels);
    for (int i = 0; i < 11; ++i)
        Put32(out, 0); // reserved
    Put32(out, kPixelFormatSize);
    Put32(out, kPixelFormatFourCc);
    Put32(out, format == BlockFormat::Dxt1 ? kFourCcDxt1 : kFourCcDxt5);
    for (int i = 0; i < 5; ++i)
        Put32(out, 0); // bit count and masks
    Put32(out, kCapsTexture | kCapsComplex | kCapsMipMap);
    Put32(out, cube ? kCaps2CubeAllFaces : 0u);
    for (int i = 0; i < 3; ++i)
        Put32(out, 0);
    for (const Image& face : faces)
        for (const Image& level : MipChain(face)) {
            const std::vector<uint8_t> blocks = CompressBlocks(level, format);
            out.insert(out.end(), blocks.begin(), blocks.end());
        }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(file);
}
