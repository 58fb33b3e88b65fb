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
};

void OnJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings about damaged data are tolerated, as other readers tolerate them, except
// picture data that ends early (the file ends, or a marker cuts the data short):
// libjpeg would go on to invent the rest of the picture, which for a lying header
// means filling a huge image from a tiny file.
void OnJpegMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        OnJpegError(info);
}

JpegError* InitError(JpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    error.message[0] = '\0';
    return &error;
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
    *fileFormat = info.jpeg_color_space == JCS_GRAYSCALE ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    surface->width = info.output_width;
    surface->height = info.output_height;
    // Rows are added as they are decoded, so a file whose data ends early fails
    // before the memory of a picture it cannot fill has been taken.
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        surface->bytes.resize(surface->bytes.size() + rowBytes);
        JSAMPROW row = surface->bytes.data() + surface->bytes.size() - rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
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
