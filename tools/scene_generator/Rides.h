// Keyed rides: objects moved along a smooth curve through control points at a steady
// speed, local +Y along the flight.
#pragma once

#include "SceneModel.h"

#include <string>
#include <vector>

namespace SceneGen {

struct RideOptions {
    double speed = 3;   // units per second
    int keyFrames = 15; // frames between keys
};

// Keys from the curve through `points` (Catmull-Rom, ends repeated). Empty, with `fault`
// set, for a ride of zero length or duration.
std::vector<Key> RideKeys(const std::vector<Vec3>& points, const RideOptions& options, std::string& fault);

} // namespace SceneGen
