// DXT1 and DXT5 block compression with mip chains, for the DDS textures of the scene
// packs. The encoder is plain and exact: the same image always gives the same bytes.
#pragma once

#include "Image.h"

#include <cstdint>
#include <filesystem>
#include <vector>

enum class BlockFormat { Dxt1, Dxt5 };

// The chain from the image down to 1x1, each level a box filter of the one above.
std::vector<Image> MipChain(const Image& image);
// One level's blocks, 4x4 pixels each, rows of blocks from the top.
std::vector<uint8_t> CompressBlocks(const Image& image, BlockFormat format);
// A DDS file of compressed faces with full mip chains: one face a 2-D texture, six faces
// (+X, -X, +Y, -Y, +Z, -Z) a cube. Sides must be powers of two.
bool WriteCompressedDds(const std::filesystem::path& path, const std::vector<Image>& faces,
                        BlockFormat format);
