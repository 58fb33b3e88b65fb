// PNG through libpng's full reading interface. The stored samples are taken as
// they are: 16-bit samples are scaled to 8 bits (rounded), and a gAMA or sRGB
// chunk changes nothing, since textures hold the file's values, not light levels.
// libpng reports fatal errors by longjmp to the setjmp in ReadPngRows, which holds
// only plain C data; the C++ objects it fills were made by its caller.
#include "Platform/Codecs/ImageCodecs.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace Platform {
namespace {

struct MemoryReader {
    const BYTE* data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->position)
        png_error(png, "file ends early");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}

void OnPngError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(text, 200, "%s", message);
    png_longjmp(png, 1);
}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int colorType = 0;
};

D3DFORMAT FileFormatOf(int colorType, bool transparency)
{
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        return alpha ? D3DFMT_A8L8 : D3DFMT_L8;
    return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Asks libpng for 8-bit B, G, R, A rows whatever the file stores; returns the
// number of interlace passes to read.
int RequestBgra(png_structp png, png_infop info, int colorType, int bitDepth)
{
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // only adds alpha where there is none
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// Reads the header into `header`, then (when `surface` is given) the rows into it.
bool ReadPngRows(MemoryReader* reader, PngHeader* header, ImageSurface* surface, D3DFORMAT* fileFormat,
                 char* message)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, ReadFromMemory);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->colorType = png_get_color_type(png, info);
    *fileFormat = FileFormatOf(header->colorType, png_get_valid(png, info, PNG_INFO_tRNS) != 0);
    if (surface != nullptr && surface->width == header->width && surface->height == header->height) {
        // Each pass of an interlaced file fills in more pixels of the same rows.
        const int passes = RequestBgra(png, info, header->colorType, png_get_bit_depth(png, info));
        const size_t rowBytes = static_cast<size_t>(header->width) * 4;
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < header->height; ++y)
                png_read_row(png, surface->bytes.data() + y * rowBytes, nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool DecodePng(const BYTE* data, size_t size, DecodedImage& out, std::string& error)
{
    char message[200] = "not a PNG file";
    MemoryReader reader{data, size, 0};
    PngHeader header;
    D3DFORMAT fileFormat = D3DFMT_UNKNOWN;
    if (data == nullptr || !ReadPngRows(&reader, &header, nullptr, &fileFormat, message)) {
        error = std::string("PNG: ") + message;
        return false;
    }
    const UINT width = header.width, height = header.height;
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
    ImageSurface surface;
    surface.width = width;
    surface.height = height;
    surface.bytes.resize(static_cast<size_t>(width) * height * 4);
    reader.position = 0;
    if (!ReadPngRows(&reader, &header, &surface, &fileFormat, message)) {
        error = std::string("PNG: ") + message;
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
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    // libpng counts the stride in components, which for 8-bit BGRA are bytes.
    const auto stride = static_cast<png_int_32>(pitch);
    std::vector<BYTE> out;
    if (png_image_write_to_memory(&image, nullptr, &bytes, 0, bgra, stride, nullptr)) {
        out.resize(bytes);
        if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, bgra, stride, nullptr))
            out.clear();
        out.resize(bytes);
    }
    png_image_free(&image);
    return out;
}

} // namespace Platform
