// The scene's procedural images: the dusk sky cube, the water's wave normals, the spark,
// the grass density maps and the textures the packs embed.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace SceneGen {

// Writes every image into the folder; the names of those it could not write go to `faults`.
void WriteSceneImages(const nlohmann::json& layout, const std::filesystem::path& folder,
                      std::vector<std::string>& faults);

} // namespace SceneGen
