/*
 * Saves a GDI bitmap as a 24-bit file. WriteBitmapFile describes the wanted format in an info
 * header, has GDI convert the rows to it, then writes the headers that Headers builds from that
 * same description, followed by the rows. The headers are put together byte by byte, so structure
 * padding cannot get into the file.
 */
#include "BitmapFile.h"

#include "Platform/Win32/Gdi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr uint16_t kBitsPerPixel = 24;

// The file's fields are little-endian whatever the machine.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        out.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

std::vector<uint8_t> Headers(const BITMAPINFOHEADER& info)
{
    std::vector<uint8_t> out;
    out.reserve(kPixelOffset);
    out.push_back('B');
    out.push_back('M');
    // The size of the whole file: the pixel bytes plus the 54 bytes of both headers.
    PutLittleEndian(out, info.biSizeImage + kPixelOffset, 4);
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, kPixelOffset, 4);
    PutLittleEndian(out, info.biSize, 4);
    PutLittleEndian(out, static_cast<uint32_t>(info.biWidth), 4);
    PutLittleEndian(out, static_cast<uint32_t>(info.biHeight), 4);
    PutLittleEndian(out, info.biPlanes, 2);
    PutLittleEndian(out, info.biBitCount, 2);
    PutLittleEndian(out, info.biCompression, 4);
    PutLittleEndian(out, info.biSizeImage, 4);
    // Four fields of 4 bytes bring the 24 written since biSize to the 40 that biSize states.
    for (int field = 0; field < 4; ++field) // resolutions and colour counts
        PutLittleEndian(out, 0, 4);
    return out;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void WriteBitmapFile(HDC hdc, const char* path, HBITMAP bitmap, int width, int height)
{
    // Both sizes are converted to unsigned below, where a negative one would turn into a huge
    // buffer size.
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info{};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = kInfoHeaderSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = kBitsPerPixel;
    header.biCompression = BI_RGB;
    // Rows are padded to whole 32-bit words.
    const uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    // A width of 5 takes 15 bytes, padded to 16; with 10 rows that makes 160.
    header.biSizeImage = rowSize * static_cast<uint32_t>(height);

    std::vector<uint8_t> pixels(header.biSizeImage);
    // The rows are read before the file is opened, so a failed read leaves an existing file at the
    // path as it was.
    if (GetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == 0)
        return;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file)
        return;
    const std::vector<uint8_t> headers = Headers(header);
    std::fwrite(headers.data(), 1, headers.size(), file.get());
    std::fwrite(pixels.data(), 1, pixels.size(), file.get());
}
