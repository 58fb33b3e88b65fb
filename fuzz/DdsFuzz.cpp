// libFuzzer target: the DDS reader, then the decoding of every surface it accepted.
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/ResourceTable.h"

#include <string>

// The layer's resource functions need a table; this program embeds nothing.
const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::DecodedImage image;
    std::string error;
    if (!Platform::DecodeDds(data, size, image, error))
        return 0;
    for (const Platform::ImageSurface& surface : image.surfaces) {
        // Small surfaces only: the point is the bounds of the reader, not decoding speed.
        if (static_cast<size_t>(surface.width) * surface.height > 256 * 256)
            continue;
        Platform::FloatImage pixels(surface.width, surface.height);
        Platform::DecodeSurface(image.format, surface.bytes.data(),
                                Platform::FormatRowBytes(image.format, surface.width), pixels);
    }
    return 0;
}
