// Image files: uncompressed 32-bit TGA, 24-bit BMP, baseline JPEG (libjpeg) and uncompressed
// A8R8G8B8 DDS, 2-D or cube (six faces in the order +X, -X, +Y, -Y, +Z, -Z).
#pragma once

#include "Image.h"

#include <filesystem>
#include <vector>

bool WriteTga(const std::filesystem::path& path, const Image& image);
bool WriteBmp(const std::filesystem::path& path, const Image& image);
bool WriteJpeg(const std::filesystem::path& path, const Image& image, int quality);
// One face is a 2-D texture; six faces of one size a cube texture.
bool WriteDds(const std::filesystem::path& path, const std::vector<Image>& faces);
