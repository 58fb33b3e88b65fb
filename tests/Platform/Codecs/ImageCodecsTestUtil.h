// Helpers shared by the image tests and the image fuzz seeds: exact-size copies (so
// AddressSanitizer sees any read past the end) and small synthetic pictures.
#pragma once

#include "Platform/Codecs/ImageCodecs.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace ImageTestUtil {

// A heap block of exactly the bytes given: one byte more is out of bounds.
class ExactBuffer {
public:
    explicit ExactBuffer(const std::vector<BYTE>& bytes, size_t keep = SIZE_MAX)
        : m_size(std::min(keep, bytes.size())), m_data(new BYTE[m_size ? m_size : 1])
    {
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(m_size), m_data.get());
    }
    const BYTE* data() const { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    size_t m_size;
    std::unique_ptr<BYTE[]> m_data;
};

// BGRA bytes of a w x h picture: red rises along x, green along y, blue fixed, alpha given.
inline std::vector<BYTE> GradientBgra(UINT w, UINT h, BYTE alpha = 255)
{
    std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 64;
            p[1] = static_cast<BYTE>(h > 1 ? y * 255 / (h - 1) : 0);
            p[2] = static_cast<BYTE>(w > 1 ? x * 255 / (w - 1) : 0);
            p[3] = alpha;
        }
    return pixels;
}

inline std::vector<BYTE> SolidBgra(UINT w, UINT h, BYTE b, BYTE g, BYTE r, BYTE a)
{
    std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = a;
    }
    return pixels;
}

// A square DDS image in `format`: each face's chain of levels, halving down to 1,
// with the bytes of every surface written by fill(face, level, surface).
template <typename Fill>
Platform::DecodedImage SquareDds(D3DFORMAT format, UINT edge, UINT levels, bool cube, Fill fill)
{
    Platform::DecodedImage image;
    image.kind = Platform::ImageFileKind::Dds;
    image.format = image.fileFormat = format;
    image.width = image.height = edge;
    image.mipLevels = levels;
    image.isCube = cube;
    for (UINT face = 0; face < (cube ? 6u : 1u); ++face)
        for (UINT level = 0; level < levels; ++level) {
            Platform::ImageSurface surface;
            surface.width = surface.height = std::max(1u, edge >> level);
            fill(face, level, surface);
            image.surfaces.push_back(std::move(surface));
        }
    return image;
}

// A DDS image in `format` whose every surface is filled with one colour. One
// tile (a pixel, or a 4x4 block) is encoded and repeated, so large files are cheap.
inline Platform::DecodedImage SolidDds(D3DFORMAT format, UINT edge, UINT levels, bool cube,
                                       Platform::ColorF color = {0.25f, 0.5f, 0.75f, 1.0f})
{
    const bool blocks = Platform::IsBlockCompressed(format);
    Platform::FloatImage tile(blocks ? 4 : 1, blocks ? 4 : 1);
    for (auto& p : tile.pixels)
        p = color;
    std::vector<BYTE> tileBytes(Platform::FormatSurfaceBytes(format, tile.width, tile.height));
    Platform::EncodeSurface(format, tile, tileBytes.data(), Platform::FormatRowBytes(format, tile.width),
                            false);

    return SquareDds(format, edge, levels, cube, [&](UINT, UINT, Platform::ImageSurface& surface) {
        const size_t bytes = Platform::FormatSurfaceBytes(format, surface.width, surface.height);
        for (size_t i = 0; i < bytes; i += tileBytes.size())
            surface.bytes.insert(surface.bytes.end(), tileBytes.begin(), tileBytes.end());
    });
}

} // namespace ImageTestUtil
