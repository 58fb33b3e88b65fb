// libFuzzer target: the image entry point, every file kind recognised by content.
#include "Platform/ImageCodecs.h"
#include "Platform/ImageFilter.h"
#include "Platform/ResourceTable.h"

#include <string>

const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::DecodedImage image;
    std::string error;
    if (!Platform::DecodeImageFile(data, size, image, &error))
        return 0;
    const Platform::ImageSurface& top = image.Surface(0, 0);
    if (static_cast<size_t>(top.width) * top.height > 128 * 128)
        return 0;
    Platform::FloatImage pixels(top.width, top.height);
    Platform::DecodeSurface(image.format, top.bytes.data(), Platform::FormatRowBytes(image.format, top.width),
                            pixels);
    const Platform::FloatImage half = Platform::NextMipLevel(pixels, Platform::ImageFilterKind::Box);
    std::vector<BYTE> dxt(Platform::FormatSurfaceBytes(D3DFMT_DXT5, half.width, half.height));
    Platform::EncodeSurface(D3DFMT_DXT5, half, dxt.data(), Platform::FormatRowBytes(D3DFMT_DXT5, half.width),
                            true);
    return 0;
}
