// The images of the clearing that the main pack embeds or the grass reads: ground layers,
// bark and leaves, the grass blades' atlas, light maps baked from the moon, the trees and
// the doors' warm light, and the grass density maps that keep the pond, the paths and the
// doorways bare.
#pragma once

#include "Clearing.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace SceneGen {

// Columns of the grass atlas ("Grass01.dds"), each a full-height card: the root at v = 1.
enum class GrassCard { Blades, Stalks, Reeds, Fern, YellowFlower, VioletFlower, Clover, Count };

// Light-map extent of a grid mesh: the square of `size` centred on `centre`.
struct LightMapArea {
    std::string file;
    Vec3 centre;
    double size = 0;
    int pixels = 0;
    // Scales the baked light: the grass shaders double it, the ground's effect does not.
    double gain = 1;
};

void WriteClearingImages(const nlohmann::json& layout, const Clearing& clearing,
                         const std::vector<LightMapArea>& lightMaps, const std::filesystem::path& folder,
                         std::vector<std::string>& faults);

} // namespace SceneGen
