// Triangle against the unit cube centred at the origin, after Voorhies (1992), in its
// revised form with tolerances: outcode rejections against the face, edge and corner
// planes, then the triangle's edges against the faces, then the cube's diagonals
// against the triangle.
#include "Engine/Scene/GeometryMath.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kTolerance = 0.0001f;

// Bits 0-5: outside the faces x = +0.5, x = -0.5, y = +0.5, y = -0.5, z = +0.5, z = -0.5.
uint32_t FaceOutcode(const D3DXVECTOR3& p)
{
    uint32_t code = 0;
    if (p.x > 0.5f)
        code |= 0x01;
    if (p.x < -0.5f)
        code |= 0x02;
    if (p.y > 0.5f)
        code |= 0x04;
    if (p.y < -0.5f)
        code |= 0x08;
    if (p.z > 0.5f)
        code |= 0x10;
    if (p.z < -0.5f)
        code |= 0x20;
    return code;
}

// Bits 8-19: outside the twelve edge planes +-a +-b = 1 of the pairs (x, y), (x, z), (y, z).
uint32_t EdgeOutcode(const D3DXVECTOR3& p)
{
    const std::array<std::pair<float, float>, 3> pairs{{{p.x, p.y}, {p.x, p.z}, {p.y, p.z}}};
    uint32_t code = 0;
    uint32_t bit = 0x100;
    for (const auto& [a, b] : pairs) {
        if (a + b > 1.0f)
            code |= bit;
        if (a - b > 1.0f)
            code |= bit << 1;
        if (-a + b > 1.0f)
            code |= bit << 2;
        if (-a - b > 1.0f)
            code |= bit << 3;
        bit <<= 4;
    }
    return code;
}

// Bits 24-31: outside the eight corner planes +-x +-y +-z = 1.5.
uint32_t CornerOutcode(const D3DXVECTOR3& p)
{
    uint32_t code = 0;
    if (p.x + p.y + p.z > 1.5f)
        code |= 0x01000000;
    if (p.x + p.y - p.z > 1.5f)
        code |= 0x02000000;
    if (p.x - p.y + p.z > 1.5f)
        code |= 0x04000000;
    if (p.x - p.y - p.z > 1.5f)
        code |= 0x08000000;
    if (-p.x + p.y + p.z > 1.5f)
        code |= 0x10000000;
    if (-p.x + p.y - p.z > 1.5f)
        code |= 0x20000000;
    if (-p.x - p.y + p.z > 1.5f)
        code |= 0x40000000;
    if (-p.x - p.y - p.z > 1.5f)
        code |= 0x80000000;
    return code;
}

// The point a fraction alpha along p1 -> p2 lies on the face when the other four faces hold it.
bool CrossingOnFace(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, float alpha, uint32_t mask)
{
    const D3DXVECTOR3 point = p1 + (p2 - p1) * alpha;
    return (FaceOutcode(point) & mask) == 0;
}

// The edge p1 -> p2 against each face its endpoints' combined outcode names.
bool EdgeMeetsCube(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, uint32_t faces)
{
    const D3DXVECTOR3 d = p2 - p1;
    if ((faces & 0x01) && CrossingOnFace(p1, p2, (0.5f - p1.x) / d.x, 0x3E))
        return true;
    if ((faces & 0x02) && CrossingOnFace(p1, p2, (-0.5f - p1.x) / d.x, 0x3D))
        return true;
    if ((faces & 0x04) && CrossingOnFace(p1, p2, (0.5f - p1.y) / d.y, 0x3B))
        return true;
    if ((faces & 0x08) && CrossingOnFace(p1, p2, (-0.5f - p1.y) / d.y, 0x37))
        return true;
    if ((faces & 0x10) && CrossingOnFace(p1, p2, (0.5f - p1.z) / d.z, 0x2F))
        return true;
    if ((faces & 0x20) && CrossingOnFace(p1, p2, (-0.5f - p1.z) / d.z, 0x1F))
        return true;
    return false;
}

bool PointInTriangle(const D3DXVECTOR3& p, const D3DXVECTOR3 t[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        const float v0 = t[0][axis], v1 = t[1][axis], v2 = t[2][axis];
        if (p[axis] > std::max({v0, v1, v2}) || p[axis] < std::min({v0, v1, v2}))
            return false;
    }
    D3DXVECTOR3 crosses[3];
    for (int i = 0; i < 3; ++i) {
        const D3DXVECTOR3 edge = t[i] - t[(i + 1) % 3];
        const D3DXVECTOR3 toPoint = t[i] - p;
        D3DXVec3Cross(&crosses[i], &edge, &toPoint);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const bool allAbove = crosses[0][axis] > -kTolerance && crosses[1][axis] > -kTolerance &&
                              crosses[2][axis] > -kTolerance;
        const bool allBelow =
            crosses[0][axis] < kTolerance && crosses[1][axis] < kTolerance && crosses[2][axis] < kTolerance;
        if (allAbove || allBelow)
            return true;
    }
    return false;
}

// The four diagonals (1, sy, sz) t of the cube against the triangle's plane.
bool DiagonalMeetsTriangle(const D3DXVECTOR3 t[3])
{
    const D3DXVECTOR3 e12 = t[0] - t[1];
    const D3DXVECTOR3 e13 = t[0] - t[2];
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &e12, &e13);
    const float d = D3DXVec3Dot(&normal, &t[0]);
    constexpr std::array<std::pair<float, float>, 4> signs{{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
    for (const auto& [sy, sz] : signs) {
        const float denominator = normal.x + sy * normal.y + sz * normal.z;
        if (std::fabs(denominator) <= kTolerance)
            continue;
        const float s = d / denominator;
        if (std::fabs(s) > 0.5f)
            continue;
        const D3DXVECTOR3 hit(s, sy * s, sz * s);
        if (PointInTriangle(hit, t))
            return true;
    }
    return false;
}

} // namespace

int TriangleCubeTest(const D3DXVECTOR3 triangle[3])
{
    const D3DXVECTOR3* t = triangle;
    uint32_t faces[3];
    for (int i = 0; i < 3; ++i) {
        faces[i] = FaceOutcode(t[i]);
        if (faces[i] == 0)
            return 0;
    }
    if ((faces[0] & faces[1] & faces[2]) != 0)
        return 1;
    if ((EdgeOutcode(t[0]) & EdgeOutcode(t[1]) & EdgeOutcode(t[2])) != 0)
        return 1;
    if ((CornerOutcode(t[0]) & CornerOutcode(t[1]) & CornerOutcode(t[2])) != 0)
        return 1;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if ((faces[i] & faces[j]) == 0 && EdgeMeetsCube(t[i], t[j], faces[i] | faces[j]))
            return 0;
    }
    return DiagonalMeetsTriangle(t) ? 0 : 1;
}

bool TriangleIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
                           const D3DXVECTOR3 triangle[3])
{
    const D3DXVECTOR3 centre = (boxMin + boxMax) * 0.5f;
    // A flat box (a flat mesh's bounds) keeps its plane: the smallest extent stands in
    // for 0, so points in the plane map to 0 and the others far outside.
    const D3DXVECTOR3 size = boxMax - boxMin;
    const auto inverse = [](float extent) { return 1.0f / (extent > 0.0f ? extent : FLT_MIN); };
    const D3DXVECTOR3 scale(inverse(size.x), inverse(size.y), inverse(size.z));
    D3DXVECTOR3 mapped[3];
    for (int i = 0; i < 3; ++i)
        mapped[i] = Vec3Multiply(triangle[i] - centre, scale);
    return TriangleCubeTest(mapped) == 0;
}

bool TriangleIntersectsBox(const D3DXVECTOR3& boxMax, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& v0,
                           const D3DXVECTOR3& v1, const D3DXVECTOR3& v2)
{
    const D3DXVECTOR3 triangle[3] = {v0, v1, v2};
    return TriangleIntersectsBox(boxMin, boxMax, triangle);
}
