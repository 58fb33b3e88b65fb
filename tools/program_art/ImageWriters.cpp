/*
 * Encodes pictures as JPEG or PNG and packs several PNGs into one icon file. Both encoders take
 * the pixels a row at a time through the same row helper. JPEG goes straight to disk, while PNG is
 * gathered in memory, because the icon's directory must state each picture's length and position
 * before the picture data begins. A PNG that fails comes back empty, and the icon writer then
 * gives up before it opens its file.
 */
#include "ImageWriters.h"

#include <cstdio>
#include <fstream>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace ProgramArt {

namespace {

constexpr int kJpegQuality = 92;
constexpr int kLargestIconEdge = 256;

// Shifts the wanted byte down and masks off the rest: 0xFF336699 with a shift of 16 gives 0x33.
// Working on the value keeps the result independent of the machine's byte order.
unsigned char Channel(uint32_t pixel, int shift)
{
    return static_cast<unsigned char>((pixel >> shift) & 0xFF);
}

// Rows of R, G, B (and A) bytes.
std::vector<unsigned char> Row(const Image& image, int y, bool alpha)
{
    std::vector<unsigned char> row;
    // Four bytes a pixel covers both forms; without alpha a quarter stays spare.
    row.reserve(static_cast<size_t>(image.width) * 4);
    for (int x = 0; x < image.width; ++x) {
        const uint32_t pixel = image.At(x, y);
        row.push_back(Channel(pixel, 16));
        row.push_back(Channel(pixel, 8));
        row.push_back(Channel(pixel, 0));
        if (alpha)
            row.push_back(Channel(pixel, 24));
    }
    return row;
}

// Called by libpng with each piece of output, so it must append and never replace. The io pointer
// is the vector that EncodePng registers.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Low half first, to match Put16's low byte first: 0x00000116 is stored as 16 01 00 00.
void Put32(std::vector<unsigned char>& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

bool WriteJpeg(const Image& image, const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the compressor is created, since creation itself
    // can report errors through it.
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file.get());
    compress.image_width = static_cast<JDIMENSION>(image.width);
    compress.image_height = static_cast<JDIMENSION>(image.height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality follows, as
    // the defaults would overwrite it.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, kJpegQuality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    for (int y = 0; y < image.height; ++y) {
        std::vector<unsigned char> row = Row(image, y, false);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    return std::ferror(file.get()) == 0;
}

std::vector<unsigned char> EncodePng(const Image& image)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // An error inside libpng jumps back to this test with a nonzero value. The null check comes
    // first, so the jump buffer is not touched when either structure could not be made.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        std::vector<unsigned char> row = Row(image, y, true);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteIcon(const std::vector<Image>& images, const std::string& path)
{
    constexpr unsigned kDirectorySize = 6;
    constexpr unsigned kEntrySize = 16;
    constexpr unsigned kIconType = 1;
    constexpr unsigned kPlanes = 1;
    constexpr unsigned kBitsPerPixel = 32;
    std::vector<std::vector<unsigned char>> encoded;
    for (const Image& image : images) {
        if (image.width > kLargestIconEdge || image.height > kLargestIconEdge)
            return false;
        encoded.push_back(EncodePng(image));
        if (encoded.back().empty())
            return false;
    }
    std::vector<unsigned char> file;
    Put16(file, 0);
    Put16(file, kIconType);
    Put16(file, static_cast<unsigned>(images.size()));
    // Picture data starts after the whole directory: four images give 6 + 16 * 4 = 70. If the
    // first PNG takes 500 bytes, the second starts at 570.
    unsigned offset = kDirectorySize + kEntrySize * static_cast<unsigned>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // An edge of 256 becomes 0 and 48 stays 48; the size check above keeps larger edges from
        // wrapping to a false value.
        file.push_back(static_cast<unsigned char>(images[i].width % kLargestIconEdge));
        file.push_back(static_cast<unsigned char>(images[i].height % kLargestIconEdge));
        file.push_back(0); // no palette
        file.push_back(0);
        Put16(file, kPlanes);
        Put16(file, kBitsPerPixel);
        Put32(file, static_cast<unsigned>(encoded[i].size()));
        Put32(file, offset);
        offset += static_cast<unsigned>(encoded[i].size());
    }
    // Must follow the order of the directory entries, because the offsets were summed in that
    // order.
    for (const auto& png : encoded)
        file.insert(file.end(), png.begin(), png.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace ProgramArt
