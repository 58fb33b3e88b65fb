// Writes a small seed corpus for the image fuzz targets: one file of each kind the
// loader reads, made with the layer's own writers.
//
//   ImageSeeds <folder>
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/ResourceTable.h"

// The image tests' synthetic pictures (by path: the fuzz scripts build with the
// layer's include path alone).
#include "../tests/Platform/Codecs/ImageCodecsTestUtil.h"

#include <fstream>
#include <string>

const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0};

namespace {

void Write(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Platform::DecodedImage Dds(D3DFORMAT format, UINT edge, UINT levels, bool cube)
{
    // A byte of its own for every surface, so each stands apart in the file.
    return ImageTestUtil::SquareDds(
        format, edge, levels, cube, [&](UINT face, UINT level, Platform::ImageSurface& surface) {
            surface.bytes.assign(Platform::FormatSurfaceBytes(format, surface.width, surface.height),
                                 static_cast<BYTE>(0x40 + face * 16 + level));
        });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = std::string(argv[1]) + "/";
    std::vector<BYTE> bgra(8 * 8 * 4);
    for (size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = static_cast<BYTE>(i * 7);
    Write(folder + "seed.png", Platform::EncodePng(bgra.data(), 32, 8, 8));
    Write(folder + "seed.jpg", Platform::EncodeJpeg(bgra.data(), 32, 8, 8));
    Write(folder + "seed24.bmp", Platform::EncodeBmp(bgra.data(), 32, 8, 8, false));
    Write(folder + "seed32.bmp", Platform::EncodeBmp(bgra.data(), 32, 8, 8, true));
    Write(folder + "dxt1.dds", Platform::EncodeDds(Dds(D3DFMT_DXT1, 8, 4, false)));
    Write(folder + "dxt5cube.dds", Platform::EncodeDds(Dds(D3DFMT_DXT5, 4, 3, true)));
    Write(folder + "argb.dds", Platform::EncodeDds(Dds(D3DFMT_A8R8G8B8, 4, 3, false)));
    Write(folder + "r5g6b5.dds", Platform::EncodeDds(Dds(D3DFMT_R5G6B5, 4, 1, false)));
    std::vector<BYTE> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 32, 0x28};
    for (BYTE v : {0x83, 1, 2, 3, 4, 0x03, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})
        tga.push_back(v);
    Write(folder + "rle.tga", tga);
    return 0;
}
