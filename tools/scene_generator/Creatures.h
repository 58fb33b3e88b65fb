// The packs of the scene's creatures: the winged characters ("Unit.SSS"), the moth
// templates ("units_moth.SSS") and the glowing bug template ("Bug.SSS").
#pragma once

#include "SceneModel.h"

#include <nlohmann/json.hpp>

namespace SceneGen {

SceneModel BuildCharacters(const nlohmann::json& layout);
SceneModel BuildMoths(const nlohmann::json& layout);
SceneModel BuildBugs(const nlohmann::json& layout);

} // namespace SceneGen
