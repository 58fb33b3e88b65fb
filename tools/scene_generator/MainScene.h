// "GlimmWyldra.SSS": the clearing, the pond, the homes and every named spot, path,
// camera and light of the scene.
#pragma once

#include "SceneModel.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace SceneGen {

// Also writes the clearing's images and the grass surface's cache file into `folder`.
// Faults of the layout (a ride of zero length, ...) are appended to `faults`.
SceneModel BuildMainScene(const nlohmann::json& layout, const std::filesystem::path& folder,
                          std::vector<std::string>& faults);

} // namespace SceneGen
