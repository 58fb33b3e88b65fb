// DXUtil::IsCubeVisible: a cube's corners against a frustum's planes.
#include "Engine/Graphics/DXUtil.h"

namespace DXUtil {

namespace {

// The planes point inwards: a negative distance is outside, and a point exactly on a plane counts
// as inside.
bool IsInsideAllPlanes(const FrustumPlaneSet& planes, float x, float y, float z)
{
    for (const FrustumPlane& plane : planes)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0.0f)
            return false;
    return true;
}

} // namespace

bool IsCubeVisible(const FrustumPlaneSet& planes, const D3DXVECTOR3& centre, float halfSize)
{
    // The signs give the eight corners, so centre 10 and half size 2 test 8 and 12 on an axis; the
    // first corner inside ends the search.
    for (const float i : {-1.0f, 1.0f})
        for (const float j : {-1.0f, 1.0f})
            for (const float k : {-1.0f, 1.0f})
                if (IsInsideAllPlanes(planes, centre.x + i * halfSize, centre.y + j * halfSize,
                                      centre.z + k * halfSize))
                    return true;
    return false;
}

} // namespace DXUtil
