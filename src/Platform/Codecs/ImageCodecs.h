// Image files in memory: DDS (ours), PNG, JPEG, TGA and BMP read into one neutral
// form; BMP and JPEG written. Every reader checks each size in the file against
// the bytes it was given, so a truncated or lying file is rejected, never read past.
#pragma once

#include "Platform/Codecs/PixelConvert.h"

#include <string>
#include <vector>

namespace Platform {

// File kinds, numbered as D3DX numbers them.
enum class ImageFileKind : DWORD { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

// The largest edge a reader accepts; bigger claims are taken for corrupt headers.
inline constexpr UINT kMaxImageEdge = 16384;

// One stored surface of a file: rows (or block rows) tightly packed in `format`.
struct ImageSurface {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bytes;
};

struct DecodedImage {
    ImageFileKind kind = ImageFileKind::Bmp;
    // The format the file describes its pixels in, as D3DX reports it.
    D3DFORMAT fileFormat = D3DFMT_UNKNOWN;
    // The format of the bytes in `surfaces`: the file's own for DDS, A8R8G8B8 for the others.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT mipLevels = 1;
    bool isCube = false;
    // Face-major: face f, level l at f * mipLevels + l. One face for a 2-D image.
    std::vector<ImageSurface> surfaces;

    UINT FaceCount() const { return isCube ? 6u : 1u; }
    const ImageSurface& Surface(UINT face, UINT level) const { return surfaces[face * mipLevels + level]; }
};

// Recognises the file by its content (DDS, PNG, JPEG and BMP by their signatures,
// TGA by a plausible header) and reads it. False with a reason on any fault.
bool DecodeImageFile(const void* data, size_t size, DecodedImage& out, std::string* error = nullptr);

// The individual readers, for callers (and tests) that know the kind.
bool DecodeDds(const BYTE* data, size_t size, DecodedImage& out, std::string& error);
bool DecodePng(const BYTE* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeJpeg(const BYTE* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeTga(const BYTE* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeBmp(const BYTE* data, size_t size, DecodedImage& out, std::string& error);

// Writers take 32-bit pixels as A8R8G8B8 stores them (bytes B, G, R, A), rows top
// to bottom with the given pitch. BMP keeps alpha (32 bits) when asked, else 24 bits.
std::vector<BYTE> EncodeBmp(const BYTE* bgra, size_t pitch, UINT width, UINT height, bool keepAlpha);
// Empty on failure. Quality 1..100.
std::vector<BYTE> EncodeJpeg(const BYTE* bgra, size_t pitch, UINT width, UINT height, int quality = 90);

// Empty on failure (tests and tools build PNG fixtures with it).
std::vector<BYTE> EncodePng(const BYTE* bgra, size_t pitch, UINT width, UINT height);

// Builds a DDS file (used by tests and tools): surfaces face-major as in DecodedImage.
std::vector<BYTE> EncodeDds(const DecodedImage& image);

} // namespace Platform
