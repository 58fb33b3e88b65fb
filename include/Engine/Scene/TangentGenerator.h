// Tangent frames for a textured triangle list.
//
// The generator splits a vertex wherever the triangles around it disagree on the
// direction of the texture's s or t axis (their tangents or binormals point more than a
// right angle apart, or exactly a right angle), so that every resulting vertex has one
// frame. Frames are weighted by triangle area and made orthogonal to the vertex normal.
#pragma once

#include <cstdint>
#include <vector>

// The generator's per-vertex record.
struct TangentVertex {
    float position[3];
    float normal[3];
    float s;
    float t;
    float tangent[3];
    float binormal[3];
    // +1 for a right-handed frame (normal x tangent along the binormal), else -1.
    float handedness;
};
static_assert(sizeof(TangentVertex) == 15 * sizeof(float));

// On return `vertices` may be longer (split vertices appended after the originals),
// `indices` (3 per triangle) name the new vertices and `mapping` holds, for every
// vertex, the input vertex it was made from; tangent, binormal and handedness are set
// for all. Indices outside the input vertices leave their triangle untouched.
void GenerateTangents(std::vector<TangentVertex>& vertices, std::vector<uint32_t>& indices,
                      std::vector<uint32_t>& mapping);
