/*
 * Builds TGA, BMP and DDS files as byte vectors and streams JPEG rows through libjpeg. The first
 * three append a header field by field with Put16 and Put32, then the pixels, and hand the buffer
 * to WriteBytes, so the file is opened only once its content is complete. WriteJpeg instead opens
 * the file at the start and encodes row by row. TGA and DDS share PutPixels and keep alpha, while
 * BMP and JPEG store three channels.
 */
#include "Writers.h"

#include <cstdio>
#include <fstream>
#include <jpeglib.h>

namespace {

// Low byte first on any host, the order TGA and BMP fields need: a width of 1024 goes out as 00
// 04.
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A path that cannot be opened leaves the stream failed, so the write does nothing and the result
// is false.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Pixels as B, G, R, A bytes, rows from the top.
void PutPixels(std::vector<uint8_t>& out, const Image& image)
{
    for (const Rgba& p : image.pixels)
        out.insert(out.end(), {p.b, p.g, p.r, p.a});
}

// DDS header values (the documented file layout).
constexpr uint32_t kDdsMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagsCapsHeightWidthPitchFormat = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;
constexpr uint32_t kPixelFormatRgbAlpha = 0x40 | 0x1;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCaps2CubeAllFaces = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;

} // namespace

bool WriteTga(const std::filesystem::path& path, const Image& image)
{
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // uncompressed true colour
    // The TGA header holds each side in 16 bits, so neither may exceed 65535.
    Put16(out, static_cast<uint16_t>(image.width));
    Put16(out, static_cast<uint16_t>(image.height));
    out.push_back(32);   // bits a pixel
    out.push_back(0x28); // 8 alpha bits, rows from the top
    PutPixels(out, image);
    return WriteBytes(path, out);
}

// A BITMAPFILEHEADER and a BITMAPINFOHEADER, then B, G, R rows from the bottom, each
// padded to four bytes; alpha is dropped.
bool WriteBmp(const std::filesystem::path& path, const Image& image)
{
    constexpr uint32_t kHeadersSize = 14 + 40;
    // Rounds up to a multiple of four: 5 pixels need 15 bytes and take a row of 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, kHeadersSize + pixelBytes);
    Put32(out, 0);
    Put32(out, kHeadersSize);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    // A positive height tells readers that the bottom row comes first, which the loop below
    // follows.
    Put32(out, static_cast<uint32_t>(image.height));
    Put16(out, 1);  // planes
    Put16(out, 24); // bits a pixel
    Put32(out, 0);  // uncompressed
    Put32(out, pixelBytes);
    Put32(out, 2835); // 72 dots an inch, both ways
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.At(x, y);
            out.insert(out.end(), {p.b, p.g, p.r});
        }
        // Zeros fill the row up to rowBytes, so the data matches the pixelBytes already stored in
        // the header.
        out.resize(out.size() + rowBytes - static_cast<uint32_t>(image.width) * 3, 0);
    }
    return WriteBytes(path, out);
}

bool WriteJpeg(const std::filesystem::path& path, const Image& image, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // info keeps a pointer to errors, so errors must outlive it; it is set before
    // jpeg_create_compress because that call can already report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, which must be set first, and they would overwrite a
    // quality chosen earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    // libjpeg expects exactly image_height rows before jpeg_finish_compress.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.At(x, y);
            row[static_cast<size_t>(x) * 3] = p.r;
            row[static_cast<size_t>(x) * 3 + 1] = p.g;
            row[static_cast<size_t>(x) * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Sends the last encoded data to file, which libjpeg leaves open; the fclose result then
    // covers the final flush.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

bool WriteDds(const std::filesystem::path& path, const std::vector<Image>& faces)
{
    if (faces.empty())
        return false;
    // The header takes its size from the first face alone, so the others must match it.
    const Image& first = faces.front();
    const bool cube = faces.size() == 6;
    std::vector<uint8_t> out;
    Put32(out, kDdsMagic);
    Put32(out, kHeaderSize);
    Put32(out, kFlagsCapsHeightWidthPitchFormat);
    Put32(out, static_cast<uint32_t>(first.height));
    Put32(out, static_cast<uint32_t>(first.width));
    Put32(out, static_cast<uint32_t>(first.width) * 4); // pitch
    Put32(out, 0);                                      // depth
    Put32(out, 1);                                      // mipmap count
    for (int i = 0; i < 11; ++i)
        Put32(out, 0); // reserved
    Put32(out, kPixelFormatSize);
    Put32(out, kPixelFormatRgbAlpha);
    Put32(out, 0);  // four-character code
    Put32(out, 32); // bits a pixel
    // Masks for red, green, blue and alpha in a little-endian 32-bit pixel: blue in the lowest
    // byte matches the order PutPixels writes.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, kCapsTexture | (cube ? kCapsComplex : 0u));
    Put32(out, cube ? kCaps2CubeAllFaces : 0u);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0); // reserved
    for (const Image& face : faces)
        PutPixels(out, face);
    return WriteBytes(path, out);
}
