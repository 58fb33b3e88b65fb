// JPEG through libjpeg-turbo. libjpeg reports fatal errors by calling error_exit,
// which must not return; it jumps back to the setjmp in the two small functions
// below. Those functions hold only plain C data, so no destructor is skipped: the
// C++ objects they fill were created by their callers before the jump point.
#include "Platform/Codecs/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace Platform {
namespace {

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set when the picture data ended before the last row: libjpeg goes on with
    // grey for what is missing, as it does for every reader.
    bool endedEarly;
};

void OnJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        reinterpret_cast<JpegError*>(info->err)->endedEarly = true;
}

JpegError* InitError(JpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    error.message[0] = '\0';
    error.endedEarly = false;
    return &error;
}

// A file whose data ends early may still claim any size; the rows libjpeg invents
// for it are only accepted up to this many picture bytes per file byte, so a few
// bytes cannot make the reader fill a huge picture.
constexpr size_t kMaxInventedBytesPerFileByte = 4096;

bool FitsTruncatedFile(const jpeg_decompress_struct& info, size_t fileSize)
{
    const uint64_t pictureBytes = static_cast<uint64_t>(info.output_width) * info.output_height * 4;
    return pictureBytes <= static_cast<uint64_t>(fileSize) * kMaxInventedBytesPerFileByte;
}

// CMYK and YCCK files come out of libjpeg as C, M, Y, K bytes. Adobe's writers store
// them inverted (an Adobe marker says so): there 255 means no ink.
void CmykRowToBgra(BYTE* row, UINT width, bool inverted)
{
    for (UINT x = 0; x < width; ++x) {
        BYTE* p = row + x * 4;
        const UINT c = inverted ? p[0] : 255u - p[0], m = inverted ? p[1] : 255u - p[1],
                   y = inverted ? p[2] : 255u - p[2], k = inverted ? p[3] : 255u - p[3];
        p[0] = static_cast<BYTE>((y * k + 127) / 255);
        p[1] = static_cast<BYTE>((m * k + 127) / 255);
        p[2] = static_cast<BYTE>((c * k + 127) / 255);
        p[3] = 255;
    }
}

// Fills `surface` with BGRA rows; false with the library's message in `error`.
bool ReadJpeg(const BYTE* data, size_t size, ImageSurface* surface, D3DFORMAT* fileFormat, JpegError* error)
{
    jpeg_decompress_struct info;
    info.err = &error->manager;
    if (setjmp(error->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageEdge ||
        info.image_height > kMaxImageEdge) {
        std::snprintf(error->message, sizeof error->message, "size out of range");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    *fileFormat = info.jpeg_color_space == JCS_GRAYSCALE ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    surface->width = info.output_width;
    surface->height = info.output_height;
    // Rows are added as they are decoded, so a file whose data ends early is
    // stopped before the memory of a picture it cannot fill has been taken.
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        if (error->endedEarly && !FitsTruncatedFile(info, size)) {
            std::snprintf(error->message, sizeof error->message, "picture data ends early");
            jpeg_destroy_decompress(&info);
            return false;
        }
        surface->bytes.resize(surface->bytes.size() + rowBytes);
        JSAMPROW row = surface->bytes.data() + surface->bytes.size() - rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk)
            CmykRowToBgra(row, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool WriteJpeg(const BYTE* bgra, size_t pitch, UINT width, UINT height, int quality, unsigned char** buffer,
               unsigned long* bytes, JpegError* error)
{
    jpeg_compress_struct info;
    info.err = &error->manager;
    if (setjmp(error->jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, bytes);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(bgra + static_cast<size_t>(info.next_scanline) * pitch);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool DecodeJpeg(const BYTE* data, size_t size, DecodedImage& out, std::string& error)
{
    JpegError jpegError;
    ImageSurface surface;
    D3DFORMAT fileFormat = D3DFMT_X8R8G8B8;
    if (!ReadJpeg(data, size, &surface, &fileFormat, InitError(jpegError))) {
        error = std::string("JPEG: ") + jpegError.message;
        return false;
    }
    out = DecodedImage{};
    out.kind = ImageFileKind::Jpg;
    out.fileFormat = fileFormat;
    out.format = D3DFMT_A8R8G8B8;
    out.width = surface.width;
    out.height = surface.height;
    out.surfaces.push_back(std::move(surface));
    return true;
}

std::vector<BYTE> EncodeJpeg(const BYTE* bgra, size_t pitch, UINT width, UINT height, int quality)
{
    if (width == 0 || height == 0)
        return {};
    JpegError jpegError;
    unsigned char* buffer = nullptr;
    unsigned long bytes = 0;
    const bool written =
        WriteJpeg(bgra, pitch, width, height, quality, &buffer, &bytes, InitError(jpegError));
    std::vector<BYTE> out;
    if (written && buffer != nullptr)
        out.assign(buffer, buffer + bytes);
    std::free(buffer); // allocated by jpeg_mem_dest with malloc
    return out;
}

} // namespace Platform
