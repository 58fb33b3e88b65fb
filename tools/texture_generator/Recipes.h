// The procedural images: each kind of the description list as a function of its JSON
// entry.
#pragma once

#include "Image.h"

#include <nlohmann/json.hpp>

#include <string>

// The image an entry describes ("kind": solid, checker, stripes, spot, blades, normal;
// "width", "height" and the kind's own keys). Throws std::runtime_error for an unknown
// kind or a malformed entry.
Image MakeImage(const nlohmann::json& entry);

// [r, g, b] or [r, g, b, a] of numbers 0..1.
Rgba ParseColor(const nlohmann::json& value);
