/*
 * Tests an eight-corner box against frustum planes, measures its distance from the eye and draws
 * its outline, all without keeping any state.
 */
#include "Nature/GrassBox.h"

#include "Engine/Graphics/DebugInfo.h"

#include <algorithm>
#include <cfloat>

namespace {

constexpr int kEdgeCount = 12;
// Four bottom edges, four top edges, then the four uprights joining corner n to n + 4.
constexpr int kEdges[kEdgeCount][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const D3DXCOLOR kWhite(255.0f, 255.0f, 255.0f, 255.0f);

bool AnyCornerInside(const GrassBoxCorners& corners, const FrustumPlane& plane)
{
    return std::any_of(corners.begin(), corners.end(), [&plane](const D3DXVECTOR3& c) {
        // For plane (1, 0, 0, -5), x = 6 gives 1 and is inside, while x = 5 gives 0 and is not.
        return plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] > 0.0f;
    });
}

} // namespace

namespace GrassBox {

// Planes are tested one by one, so a box beyond a frustum edge can still pass.
bool IsInFrustum(const GrassBoxCorners& corners, const FrustumPlaneSet& planes)
{
    return std::all_of(planes.begin(), planes.end(),
                       [&corners](const FrustumPlane& plane) { return AnyCornerInside(corners, plane); });
}

float NearestCornerDistance(const GrassBoxCorners& corners, const D3DXVECTOR3& eye)
{
    float nearest = FLT_MAX;
    for (const D3DXVECTOR3& corner : corners) {
        const D3DXVECTOR3 offset = corner - eye;
        nearest = std::min(nearest, D3DXVec3Length(&offset));
    }
    return nearest;
}

void DebugDraw(const GrassBoxCorners& corners, CDebugInfo& overlay)
{
    for (const auto& edge : kEdges)
        overlay.DrawLine(corners[edge[0]], corners[edge[1]], kWhite);
}

} // namespace GrassBox
