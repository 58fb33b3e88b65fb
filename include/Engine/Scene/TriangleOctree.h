// A cube tree over the triangles of a mesh, for ray tests on large meshes.
//
// Each node is a cube; a node with more than one touching triangle (and above the deepest
// level, 6) splits into eight octants, and a triangle touching several leaves is stored in
// each. The positions are the mesh's object-space vertex positions at build time.
#pragma once

#include "Platform/D3DX9Math.h"

#include <array>
#include <cstdint>
#include <vector>

// The Moller-Trumbore test of a whole line (hits behind the origin count) with a triangle.
bool IntersectRayTriangle(D3DXVECTOR3* out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1,
                          const D3DXVECTOR3& p2, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);

// Sorts `count` triangles (three 16-bit vertex numbers each) in place by the mean distance
// of their vertices, placed by `matrix`, from `point`: far first or near first. The order of
// equal keys is not kept. `distances` is scratch space, resized to the vertex count.
void SortTrianglesByDistance(const D3DXVECTOR3& point, const D3DXMATRIX& matrix, bool farFirst,
                             const uint8_t* vertices, uint32_t vertexCount, uint32_t vertexSize,
                             uint16_t* triangles, uint32_t triangleCount, std::vector<float>& distances);

class TriangleOctree {
public:
    using Triangle = std::array<uint32_t, 3>;
    static constexpr int kMaxDepth = 6;

    static TriangleOctree Build(float size, const D3DXVECTOR3& centre, const std::vector<Triangle>& triangles,
                                const std::vector<D3DXVECTOR3>& positions, int depth);

    // The first hit found, nearest cube first (not necessarily the nearest hit).
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                      const std::vector<D3DXVECTOR3>& positions, D3DXVECTOR3* out) const;
    // The edges of every cube that holds triangles, placed by the matrix, as white lines.
    void DebugDraw(const D3DXMATRIX& matrix) const;

    bool IsEmpty() const { return triangles.empty() && children.empty(); }

    std::vector<Triangle> triangles;
    std::vector<TriangleOctree> children;
    D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
    float size = 0.0f;
};
