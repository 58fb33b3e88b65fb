// PNG through libpng's simplified reading interface, which keeps libpng's own
// error recovery inside the library.
#include "Platform/Codecs/ImageCodecs.h"

#include <png.h>

#include <memory>

namespace Platform {
namespace {

struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

D3DFORMAT FileFormatOf(png_uint_32 format)
{
    const bool alpha = (format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if ((format & PNG_FORMAT_FLAG_COLOR) == 0)
        return alpha ? D3DFMT_A8L8 : D3DFMT_L8;
    return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

} // namespace

bool DecodePng(const BYTE* data, size_t size, DecodedImage& out, std::string& error)
{
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, data, size)) {
        error = std::string("PNG: ") + png.image.message;
        return false;
    }
    const UINT width = png.image.width, height = png.image.height;
    if (width == 0 || height == 0 || width > kMaxImageEdge || height > kMaxImageEdge) {
        error = "PNG: size out of range";
        return false;
    }
    // Deflate packs at most about 1032 bytes into one, so a file that is too short
    // for even 1-bit rows is rejected before its pixels are allocated.
    const uint64_t leastRawBytes = static_cast<uint64_t>(height) * (1 + (width + 7) / 8);
    if (leastRawBytes > static_cast<uint64_t>(size) * 1032) {
        error = "PNG: file shorter than its pixels";
        return false;
    }
    const D3DFORMAT fileFormat = FileFormatOf(png.image.format);
    png.image.format = PNG_FORMAT_BGRA; // the byte order of D3DFMT_A8R8G8B8
    ImageSurface surface;
    surface.width = width;
    surface.height = height;
    surface.bytes.resize(static_cast<size_t>(width) * height * 4);
    if (!png_image_finish_read(&png.image, nullptr, surface.bytes.data(), static_cast<png_int_32>(width * 4),
                               nullptr)) {
        error = std::string("PNG: ") + png.image.message;
        return false;
    }
    out = DecodedImage{};
    out.kind = ImageFileKind::Png;
    out.fileFormat = fileFormat;
    out.format = D3DFMT_A8R8G8B8;
    out.width = width;
    out.height = height;
    out.surfaces.push_back(std::move(surface));
    return true;
}

std::vector<BYTE> EncodePng(const BYTE* bgra, size_t pitch, UINT width, UINT height)
{
    PngImage png;
    png.image.width = width;
    png.image.height = height;
    png.image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    // libpng counts the stride in components, which for 8-bit BGRA are bytes.
    const auto stride = static_cast<png_int_32>(pitch);
    if (!png_image_write_to_memory(&png.image, nullptr, &bytes, 0, bgra, stride, nullptr))
        return {};
    std::vector<BYTE> out(bytes);
    if (!png_image_write_to_memory(&png.image, out.data(), &bytes, 0, bgra, stride, nullptr))
        return {};
    out.resize(bytes);
    return out;
}

} // namespace Platform
