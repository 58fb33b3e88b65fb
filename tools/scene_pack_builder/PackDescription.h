// A scene pack description (JSON) turned into the pack's message.
//
// Every key is a field of the schema under its own name; a field that the description
// leaves out stays absent. Colours and matrices may be number lists, vertices lists of
// numbers packed as the mesh's vertex format says, indices a number list, bytes a text,
// {"hex": ...}, {"file": name beside the description} or {"fill": byte, "size": n},
// metadata any JSON value (written as its text). An entry {"repeat": n, "item": {...}}
// of a list stands for n copies of the item with "{i}" in its texts replaced by 0..n-1.
#pragma once

#include "Scene.pb.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace ScenePackBuilder {

// Throws std::runtime_error naming the field at fault.
void FillMessage(const nlohmann::json& description, google::protobuf::Message& message,
                 const std::filesystem::path& folder);

} // namespace ScenePackBuilder
