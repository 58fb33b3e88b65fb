// What the clearing's maps (light maps, grass density, the grass surface's cache) need to
// know of its layout once the main scene is built: the ground, the pond, the doors, the
// trees and the trodden paths, all in world units.
#pragma once

#include "Maths.h"

#include <functional>
#include <vector>

namespace SceneGen {

struct Clearing {
    std::function<double(double x, double y)> ground;
    Vec3 pondCentre;
    double pondRadius = 0;
    // How far past the pond's radius its banks reach.
    double bank = 0;
    double waterLevel = 0;
    // Where each door meets the ground, and the way it faces (unit, outwards).
    std::vector<Vec3> doors;
    std::vector<Vec3> doorFacings;
    std::vector<Vec3> trees;
    // Each path a polyline on the ground, door to the pond's bank.
    std::vector<std::vector<Vec3>> paths;
    // The grass surface: a square of this size centred on the pond.
    double grassSize = 0;
    int grassCells = 0;

    // Shortest distance in the ground plane from (x, y) to any path.
    double PathDistance(double x, double y) const;
    double DoorDistance(double x, double y) const;
    double TreeDistance(double x, double y) const;
    double PondDistance(double x, double y) const;
};

} // namespace SceneGen
