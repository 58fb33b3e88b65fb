// Triangle octree build and ray walk, and the ray-triangle test they rest on.
#include "Engine/Scene/TriangleOctree.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/GeometryMath.h"

#include <algorithm>
#include <cstring>

namespace {

// FLT_EPSILON: a smaller determinant means the line runs parallel to the plane.
constexpr double kParallelLimit = 1.1920928955078125e-7;

} // namespace

// Solves for the weights u of p1 and v of p2 and the distance t along direction; either side of
// the triangle can be hit. For corners (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.25,-1) and
// direction (0,0,1), det is -1, u and v are 0.25, t is 1 and out is (0.25,0.25,0). out is written
// only on a hit.
bool IntersectRayTriangle(D3DXVECTOR3* out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1,
                          const D3DXVECTOR3& p2, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 e1 = p1 - p0;
    const D3DXVECTOR3 e2 = p2 - p0;
    D3DXVECTOR3 h;
    D3DXVec3Cross(&h, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &h);
    if (-kParallelLimit < double(det) && double(det) < kParallelLimit)
        return false;
    const D3DXVECTOR3 s = origin - p0;
    const float u = D3DXVec3Dot(&s, &h) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &s, &e1);
    const float v = D3DXVec3Dot(&direction, &q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    // t counts multiples of direction, so it is a true distance only when direction has unit
    // length.
    const float t = D3DXVec3Dot(&e2, &q) / det;
    *out = origin + direction * t;
    return true;
}

// size is the full edge of the cube, not half of it. A triangle that meets several child cubes is
// stored under each of them, and one that misses the root cube is dropped. Each triangle index
// must be valid in positions.
TriangleOctree TriangleOctree::Build(float size, const D3DXVECTOR3& centre,
                                     const std::vector<Triangle>& triangles,
                                     const std::vector<D3DXVECTOR3>& positions, int depth)
{
    TriangleOctree node;
    node.centre = centre;
    node.size = size;
    const D3DXVECTOR3 half(size * 0.5f, size * 0.5f, size * 0.5f);
    const D3DXVECTOR3 low = centre - half;
    const D3DXVECTOR3 high = centre + half;
    std::vector<Triangle> taken;
    for (const Triangle& triangle : triangles) {
        const D3DXVECTOR3 corners[3] = {positions[triangle[0]], positions[triangle[1]],
                                        positions[triangle[2]]};
        if (TriangleIntersectsBox(low, high, corners))
            taken.push_back(triangle);
    }
    // Only leaves keep triangles. The depth limit is needed because triangles sharing a corner can
    // meet the same cube at each level and would otherwise split forever.
    if (taken.size() <= 1 || depth >= kMaxDepth) {
        node.triangles = std::move(taken);
        return node;
    }
    const float quarter = size * 0.25f;
    node.children.reserve(8);
    for (int octant = 0; octant < 8; ++octant) {
        // Bits 0, 1 and 2 of octant choose the positive side in x, y and z, so octant 5 lies at
        // +x, -y, +z. A cube of size 8 at the origin gets children of size 4 with centres at 2 or
        // -2 on each axis.
        const D3DXVECTOR3 offset((octant & 1) != 0 ? quarter : -quarter,
                                 (octant & 2) != 0 ? quarter : -quarter,
                                 (octant & 4) != 0 ? quarter : -quarter);
        // Children test only the triangles this cube took, not the whole list.
        node.children.push_back(Build(size * 0.5f, centre + offset, taken, positions, depth + 1));
    }
    return node;
}

// A missed cube cuts off its whole subtree. The first hit found ends the walk, with triangles of a
// leaf tried in stored order.
bool TriangleOctree::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                  const std::vector<D3DXVECTOR3>& positions, D3DXVECTOR3* out) const
{
    const D3DXVECTOR3 half(size * 0.5f, size * 0.5f, size * 0.5f);
    if (!RayIntersectsBox(origin, direction, centre - half, centre + half))
        return false;
    for (const Triangle& triangle : triangles) {
        if (IntersectRayTriangle(out, positions[triangle[0]], positions[triangle[1]], positions[triangle[2]],
                                 origin, direction))
            return true;
    }
    if (children.empty())
        return false;
    // Nearest cube first; equal distances keep the octant order.
    std::array<std::pair<float, size_t>, 8> order;
    for (size_t i = 0; i < children.size() && i < order.size(); ++i) {
        const D3DXVECTOR3 toCentre = children[i].centre - origin;
        order[i] = {D3DXVec3Length(&toCentre), i};
    }
    // Build makes either no children or eight, so the sorted range fits the array.
    std::stable_sort(order.begin(), order.begin() + children.size(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[order[i].second].IntersectRay(origin, direction, positions, out))
            return true;
    }
    return false;
}

void TriangleOctree::DebugDraw(const D3DXMATRIX& matrix) const
{
    // Inner nodes and empty leaves hold no triangles and draw nothing, so only occupied leaves
    // show up.
    if (!triangles.empty()) {
        const float h = size * 0.5f;
        D3DXVECTOR3 corners[8];
        for (int i = 0; i < 8; ++i) {
            const D3DXVECTOR3 local(centre.x + ((i & 1) != 0 ? h : -h), centre.y + ((i & 2) != 0 ? h : -h),
                                    centre.z + ((i & 4) != 0 ? h : -h));
            D3DXVec3TransformCoord(&corners[i], &local, &matrix);
        }
        const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
        // The twelve edges join corners that differ in one bit.
        for (int a = 0; a < 8; ++a) {
            // Drawing only from the corner whose bit is clear gives each edge once: corner 0 joins
            // 1, 2 and 4.
            for (int bit = 1; bit < 8; bit <<= 1) {
                if ((a & bit) == 0)
                    CDebugInfo::GetInstance()->DrawLine(corners[a], corners[a | bit], white);
            }
        }
    }
    for (const TriangleOctree& child : children)
        child.DebugDraw(matrix);
}

// Reorders the index triples in place; the vertices stay untouched. Each vertex must begin with
// its position, and each index must be below vertexCount. distances is working space the caller
// can reuse to avoid new allocations.
void SortTrianglesByDistance(const D3DXVECTOR3& point, const D3DXMATRIX& matrix, bool farFirst,
                             const uint8_t* vertices, uint32_t vertexCount, uint32_t vertexSize,
                             uint16_t* triangles, uint32_t triangleCount, std::vector<float>& distances)
{
    distances.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        D3DXVECTOR3 position;
        // Copied out because an arbitrary vertexSize may leave the position unaligned.
        std::memcpy(&position, vertices + size_t(v) * vertexSize, sizeof(position));
        D3DXVec3TransformCoord(&position, &position, &matrix);
        const D3DXVECTOR3 between = position - point;
        distances[v] = D3DXVec3Length(&between);
    }
    using Triple = std::array<uint16_t, 3>;
    static_assert(sizeof(Triple) == 6);
    Triple* begin = reinterpret_cast<Triple*>(triangles);
    const auto key = [&](const Triple& t) {
        // The mean corner distance is the key: 1, 2 and 6 give 3. Triangles with equal keys may
        // come out in either order, since std::sort is not stable.
        return (distances[t[0]] + distances[t[1]] + distances[t[2]]) * 0.33333334f;
    };
    if (farFirst)
        std::sort(begin, begin + triangleCount,
                  [&](const Triple& a, const Triple& b) { return key(a) > key(b); });
    else
        std::sort(begin, begin + triangleCount,
                  [&](const Triple& a, const Triple& b) { return key(a) < key(b); });
}
