// Vertex and index arrays of a mesh description packed as the scene pack stores them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ScenePackBuilder {

// The bytes of the vertices: each vertex a list of numbers (nested lists are read in
// order), packed element by element as the flexible vertex format code names them:
// position 3 floats, blend data 3 floats and 4 unsigned bytes, normal 3 floats, diffuse
// and specular one 32-bit colour each, then two floats per texture-coordinate set.
// Throws std::runtime_error when a vertex holds too few or too many numbers.
std::string PackVertices(const nlohmann::json& vertices, uint32_t vertexFormat);
// 16-bit little-endian indices.
std::string PackIndices(const nlohmann::json& indices);

} // namespace ScenePackBuilder
