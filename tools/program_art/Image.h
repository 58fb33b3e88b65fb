// A picture in memory: 32-bit pixels as cairo keeps them (0xAARRGGBB, opaque here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ProgramArt {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // top row first

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

} // namespace ProgramArt
