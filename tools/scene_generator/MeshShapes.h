// Mesh shapes of the scene: height grids, boxes, cylinders and cones, crossed quads and
// rings. Positions are in the object's own space; every vertex carries a normal and one
// texture-coordinate pair per set of the format (the second set repeats the first). The
// front of every face, the side the device's default culling keeps, is the side its
// normals point to.
#pragma once

#include "SceneModel.h"

#include <functional>

namespace SceneGen {

// (x, y) -> height of a grid.
using HeightField = std::function<double(double x, double y)>;

// A grid of cells x cells over a square of `size` centred on the origin; the texture
// repeats `tiles` times across it. A second set spans the grid once, north (+y) at v = 0,
// for its light map.
MeshDesc GridMesh(int cells, double size, const HeightField& height, double tiles, int vertexFormat);
MeshDesc BoxMesh(Vec3 halfSize, Vec3 centre);
// Open side of a cylinder standing on the origin; a top radius of 0 makes a cone.
MeshDesc CylinderMesh(double bottomRadius, double topRadius, double height, int segments, Vec3 base);
// Two upright quads crossed at the origin, standing on it.
MeshDesc CrossedQuadsMesh(double width, double height, int vertexFormat);
// The inside of a ring around the origin: from height `low` to `high(angle)`.
MeshDesc RingMesh(double radius, double low, const std::function<double(double angle)>& high, int segments);
// A flat quad facing -y (towards a viewer at the origin when placed on +y).
MeshDesc QuadMesh(double width, double height);

// A tube standing on the origin, `rings` x `segments` quads high and round; radius(angle, t)
// with t from 0 at the bottom to 1 at `height`. u wraps `uTiles` times round it, v runs
// `vTiles` times down it (v = 0 at the top).
MeshDesc LatheMesh(int rings, int segments, double height,
                   const std::function<double(double angle, double t)>& radius, double uTiles, double vTiles);
// A card rising from `base` along `up` (unit), `width` across `along` (unit): v = 1 at the
// base, 0 at the far end; u from u0 to u1 across.
MeshDesc CardMesh(Vec3 base, Vec3 along, Vec3 up, double width, double height, double u0, double u1,
                  int vertexFormat);

// Appends `part` to `mesh`, moved by `offset`.
void AppendMesh(MeshDesc& mesh, const MeshDesc& part, Vec3 offset);

} // namespace SceneGen
