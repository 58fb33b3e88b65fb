// The grass surface's cache file, so that no start has to cast rays down onto the surface:
// the net of height samples the grass controller would build from the surface's mesh, in
// the engine's cache format, with the hash that ties it to that mesh. The tool computes
// what the engine's generation would find (the grid's nodes sit on the mesh's vertices).
#pragma once

#include "SceneModel.h"

#include <filesystem>
#include <string>

namespace SceneGen {

// `mesh` is the surface's only mesh, a grid made by GridMesh with `meshCells` cells a side,
// placed at `offset` in the world; the net has `netCells` cells a side. A net cell count
// that does not divide the mesh's leaves the file unwritten with a fault.
bool WriteSurfaceCache(const std::filesystem::path& path, const MeshDesc& mesh, Vec3 offset, int meshCells,
                       int netCells, std::string& fault);

} // namespace SceneGen
