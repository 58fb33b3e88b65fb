// CDebugInfo: lines, triangles and the wire shapes built from them.
#include "Engine/Graphics/DebugInfo.h"

#include <cmath>

namespace {

// Forty steps of pi / 20 make 2 pi, one full turn. Change the count and the step together, or the
// circle stays open or overlaps itself.
constexpr int kCircleSegments = 40;
constexpr float kCircleStep = 0.15707964f; // pi / 20
// Twenty steps of pi / 10 close the ring; the same pairing holds as for the circle.
constexpr int kConeSegments = 20;
constexpr float kConeStep = 0.31415927f; // pi / 10
constexpr float kConeRadius = 0.1f;
// Eighty steps of pi / 40 again make one turn.
constexpr int kCylinderSegments = 80;
constexpr float kCylinderStep = 0.07853982f; // pi / 40
constexpr float kArrowShaftHalfWidth = 0.099999994f;

// The twelve edges of a hexahedron whose corners 0-3 are one face and 4-7 the other.
constexpr int kHexahedronEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {4, 0}, {5, 1}, {6, 2}, {7, 3}};

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &a, &b);
    return result;
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 result;
    D3DXVec3Normalize(&result, &v);
    return result;
}

} // namespace

void CDebugInfo::DrawLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXCOLOR& color)
{
    // The vertex has to be added first, because its returned index is what AddIndex stores. Each
    // line brings its own two vertices, so lines that meet share no vertex and may differ in
    // colour.
    m_Lines.AddIndex(m_Lines.AddVertex(a, color));
    m_Lines.AddIndex(m_Lines.AddVertex(b, color));
}

void CDebugInfo::DrawLine2D(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXCOLOR& color)
{
    // Screen lines go into a batch of their own and carry only x and y, so they never mix with the
    // world-space vertices of m_Lines.
    m_ScreenLines.AddIndex(m_ScreenLines.AddScreenVertex(a.x, a.y, color));
    m_ScreenLines.AddIndex(m_ScreenLines.AddScreenVertex(b.x, b.y, color));
}

void CDebugInfo::DrawTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                              const D3DXCOLOR& color)
{
    // Corners go in as a, b, c, so the winding is the one the caller chose.
    for (const D3DXVECTOR3* corner : {&a, &b, &c})
        m_Triangles.AddIndex(m_Triangles.AddVertex(*corner, color));
}

void CDebugInfo::CirclePlane(const D3DXVECTOR3& normal, D3DXVECTOR3& u, D3DXVECTOR3& v)
{
    // A normal close to +Z has a cross product with Z that shrinks towards zero, so Y is the
    // helper axis there. For example, (0, 0, 1) gives u = (-1, 0, 0) and then v = (0, 1, 0), while
    // (1, 0, 0) takes the Z branch and gives u = (0, -1, 0) and v = (0, 0, 1).
    u = normal.z > 0.9f ? Cross(normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f))
                        : Cross(normal, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    v = Cross(u, normal);
}

void CDebugInfo::DrawCircle(float radius, const D3DXVECTOR3& centre, const D3DXVECTOR3& normal,
                            const D3DXCOLOR& color)
{
    D3DXVECTOR3 u, v;
    CirclePlane(normal, u, v);
    // Walks the circle by angle: k = 0 lies at centre + radius * u, and a quarter turn later, at k
    // = 10, the point is at centre + radius * v.
    const auto point = [&](int k) {
        const float angle = static_cast<float>(k) * kCircleStep;
        return centre + radius * (u * std::cos(angle) + v * std::sin(angle));
    };
    // The last pass asks for point(40), which is a full turn and so meets point(0) again up to
    // rounding; no index has to wrap.
    for (int k = 0; k < kCircleSegments; ++k)
        DrawLine(point(k), point(k + 1), color);
}

void CDebugInfo::DrawSphere(float radius, const D3DXVECTOR3& centre, const D3DXCOLOR& color)
{
    // Three circles, one across each axis, stand for the sphere. The normals are unit vectors, so
    // the u and v from CirclePlane are too and the radius comes out true.
    DrawCircle(radius, centre, D3DXVECTOR3(1.0f, 0.0f, 0.0f), color);
    DrawCircle(radius, centre, D3DXVECTOR3(0.0f, 1.0f, 0.0f), color);
    DrawCircle(radius, centre, D3DXVECTOR3(0.0f, 0.0f, 1.0f), color);
}

void CDebugInfo::DrawOctahedron(float size, const D3DXVECTOR3& c, const D3DXCOLOR& color)
{
    // The size is the side of the middle square, and the apexes stand 1.5 half-sides from its
    // plane. With size 2, h is 1, the corners lie at +-1 in x and y, and the apexes at +-1.5 in z.
    const float h = size / 2.0f;
    const D3DXVECTOR3 square[4] = {
        {c.x - h, c.y - h, c.z}, {c.x + h, c.y - h, c.z}, {c.x + h, c.y + h, c.z}, {c.x - h, c.y + h, c.z}};
    const D3DXVECTOR3 apexes[2] = {c + D3DXVECTOR3(0.0f, 0.0f, 1.5f * h),
                                   c - D3DXVECTOR3(0.0f, 0.0f, 1.5f * h)};
    // The remainder joins corner 3 back to corner 0 and keeps the index inside the array.
    for (int k = 0; k < 4; ++k)
        DrawLine(square[k], square[(k + 1) % 4], color);
    for (const D3DXVECTOR3& apex : apexes)
        for (const D3DXVECTOR3& corner : square)
            DrawLine(corner, apex, color);
}

void CDebugInfo::DrawAlignedBox(const D3DXVECTOR3& centre, float width, float height, float depth,
                                const D3DXCOLOR& color)
{
    // With an identity matrix DrawBox adds no rotation, so the box edges stay parallel to the
    // world axes.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    DrawBox(centre, D3DXVECTOR3(width, height, depth), identity, color);
}

void CDebugInfo::DrawBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& size, const D3DXMATRIX& matrix,
                         const D3DXCOLOR& color)
{
    const float w = size.x / 2.0f, h = size.y / 2.0f, d = size.z / 2.0f;
    // The order has to match kHexahedronEdges: 0-3 run round the +d face, 4-7 round the -d face,
    // and corner k + 4 lies opposite corner k. Reordering them would draw diagonals instead of
    // edges.
    const D3DXVECTOR3 local[8] = {{-w, -h, d},  {-w, h, d},  {w, h, d},  {w, -h, d},
                                  {-w, -h, -d}, {-w, h, -d}, {w, h, -d}, {w, -h, -d}};
    D3DXVECTOR3 corners[8];
    for (int k = 0; k < 8; ++k) {
        // TransformNormal leaves out the matrix's translation row, so only its rotation and scale
        // act on the corner and the position comes from centre alone.
        D3DXVec3TransformNormal(&corners[k], &local[k], &matrix);
        corners[k] += centre;
    }
    DrawHexahedron(corners, color);
}

void CDebugInfo::DrawHexahedron(const D3DXVECTOR3* corners, const D3DXCOLOR& color)
{
    // Reads corners[0] to corners[7], so the caller must pass at least eight points, ordered as
    // the edge table expects.
    for (const auto& edge : kHexahedronEdges)
        DrawLine(corners[edge[0]], corners[edge[1]], color);
}

void CDebugInfo::DrawGrid(const D3DXVECTOR3& c, float width, float height, int columns, int rows,
                          const D3DXCOLOR& color)
{
    // Zero columns or rows would divide by zero below, so nothing is drawn for them.
    if (columns < 1 || rows < 1)
        return;
    const float left = c.x - width / 2.0f, right = c.x + width / 2.0f;
    const float bottom = c.y - height / 2.0f, top = c.y + height / 2.0f;
    // The end is included because n columns have n + 1 borders. A width of 10 in 5 columns around
    // x = 0 gives lines at -5, -3, -1, 1, 3 and 5.
    for (int i = 0; i <= columns; ++i) {
        const float x = left + static_cast<float>(i) * width / static_cast<float>(columns);
        DrawLine({x, top, c.z}, {x, bottom, c.z}, color);
    }
    for (int j = 0; j <= rows; ++j) {
        const float y = bottom + static_cast<float>(j) * height / static_cast<float>(rows);
        DrawLine({left, y, c.z}, {right, y, c.z}, color);
    }
}

void CDebugInfo::DrawCone(const D3DXVECTOR3& p, const D3DXCOLOR& color)
{
    // The base ring lies in the XY plane around p, so p is the middle of the base and not the tip.
    const auto point = [&](int k) {
        const float angle = static_cast<float>(k) * kConeStep;
        return D3DXVECTOR3(p.x + kConeRadius * std::cos(angle), p.y + kConeRadius * std::sin(angle), p.z);
    };
    for (int k = 0; k < kConeSegments; ++k)
        DrawLine(point(k), point(k + 1), color);
    // The tip is a fixed one unit above the base along +Z; this shape takes no direction or size.
    const D3DXVECTOR3 tip = p + D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    for (int k = 0; k <= kConeSegments; ++k)
        DrawLine(point(k), tip, color);
}

void CDebugInfo::DrawCylinder(const D3DXVECTOR3& baseCentre, const D3DXVECTOR3& axis, float length,
                              float radius, float startAngle, bool topFan, bool baseFan,
                              const D3DXCOLOR& color)
{
    D3DXVECTOR3 u, v;
    // The axis is used twice, as the normal of the ring plane and as the direction of the height,
    // so it should be a unit vector for length to be the real height.
    CirclePlane(axis, u, v);
    const auto ring = [&](int k) {
        // The start angle turns the whole ring, which moves the side lines but not the outline.
        const float angle = startAngle + static_cast<float>(k) * kCylinderStep;
        return baseCentre + radius * (u * std::cos(angle) + v * std::sin(angle));
    };
    const D3DXVECTOR3 up = length * axis;
    for (int k = 0; k < kCylinderSegments; ++k) {
        // p0 and p1 are neighbours on the base ring; adding up gives q0 and q1 straight above
        // them, so both rings share their angles and the side lines run parallel to the axis.
        const D3DXVECTOR3 p0 = ring(k), p1 = ring(k + 1);
        const D3DXVECTOR3 q0 = p0 + up, q1 = p1 + up;
        DrawLine(p0, p1, color);
        if (baseFan)
            DrawLine(baseCentre, p0, color);
        DrawLine(q0, q1, color);
        if (topFan)
            DrawLine(baseCentre, q0, color);
        DrawLine(p0, q0, color);
    }
}

void CDebugInfo::DrawArrow(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXCOLOR& color)
{
    const D3DXVECTOR3 d = Normalized(to - from);
    // w is a unit vector square to the arrow. Near +Z the cross product with Z is too short to
    // give a reliable direction, so Y takes over.
    const D3DXVECTOR3 w = d.z < 0.99f ? Normalized(Cross(d, D3DXVECTOR3(0.0f, 0.0f, 1.0f)))
                                      : Normalized(Cross(d, D3DXVECTOR3(0.0f, 1.0f, 0.0f)));
    const D3DXVECTOR3 x = Normalized(Cross(d, w));
    // The head is two triangles crossed at right angles, so it can be seen from more sides. Its
    // base is one unit wide at the target and its tip lies one unit past it: an arrow from x = 0
    // to x = 5 ends at x = 6.
    DrawTriangle(to - 0.5f * w, to + 0.5f * w, to + d, color);
    DrawTriangle(to - 0.5f * x, to + 0.5f * x, to + d, color);
    const float s = kArrowShaftHalfWidth;
    // The shaft is two crossed strips, one along w and one along x, each made of two triangles
    // that share a diagonal.
    DrawTriangle(from - s * w, from + s * w, to + s * w, color);
    DrawTriangle(to + s * w, to - s * w, from - s * w, color);
    DrawTriangle(from - s * x, from + s * x, to + s * x, color);
    DrawTriangle(to + s * x, to - s * x, from - s * x, color);
}
