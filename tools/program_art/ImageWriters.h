// File forms of the pictures: JPEG through libjpeg-turbo, PNG through libpng, and
// the icon file that holds one PNG image a size.
#pragma once

#include "Image.h"

#include <string>
#include <vector>

namespace ProgramArt {

bool WriteJpeg(const Image& image, const std::string& path);
std::vector<unsigned char> EncodePng(const Image& image);
// Sizes up to 256 pixels a side; 256 is written as 0 in the directory, as the format says.
bool WriteIcon(const std::vector<Image>& images, const std::string& path);

} // namespace ProgramArt
