// The screen rectangle a geometry object covers for a camera: its box corners inside the
// view, and where box edges leave the view through a side plane in front of the camera.
#include "Engine/Scene/GeomObject.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Graphics/FrustumPlanes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The smallest normal float: what right and bottom start from.
constexpr float kRectStart = 1.1754944e-38f;
constexpr float kParallel = 1.1920929e-7f;
// The first four entries of the plane set are taken as the side planes, so their order there
// matters.
constexpr int kSidePlanes = 4;
// Index pairs into corners: four edges at the box's minimum z, four at its maximum, four joining
// them.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Signed side test: GetScreenRect counts zero or more as the inner side.
float PlaneValue(const FrustumPlane& plane, const D3DXVECTOR3& point)
{
    return plane[0] * point.x + plane[1] * point.y + plane[2] * point.z + plane[3];
}

// Starts inverted, so the first point sets left and top; with no point added, left stays at
// FLT_MAX, above right. It holds references, so the matrix and viewport must outlive it.
struct ScreenRect {
    float left = FLT_MAX;
    float top = FLT_MAX;
    float right = kRectStart;
    float bottom = kRectStart;
    const D3DXMATRIX& viewProjection;
    const D3DVIEWPORT9& viewport;

    // The projected point, optionally held inside the viewport.
    void Add(const D3DXVECTOR3& point, bool clampToViewport)
    {
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &point, &viewProjection);
        // After the divide by w, 0.5 across a width of 800 gives (0.25 + 0.5) * 800 = 600. The y
        // axis is flipped because screen rows grow downwards.
        float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(viewport.Width);
        float y = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(viewport.Height);
        if (clampToViewport) {
            x = std::clamp(x, static_cast<float>(viewport.X),
                           static_cast<float>(viewport.X + viewport.Width));
            y = std::clamp(y, static_cast<float>(viewport.Y),
                           static_cast<float>(viewport.Y + viewport.Height));
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

} // namespace

void GeomObject::GetScreenRect(Camera& camera, float* left, float* top, float* right, float* bottom)
{
    const D3DXMATRIX viewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
    FrustumPlaneSet planes;
    ExtractFrustumPlanes(planes, viewProjection);
    D3DVIEWPORT9 viewport{};
    if (IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice(); device != nullptr)
        device->GetViewport(&viewport);

    const D3DXVECTOR3 a = GetBoundingBoxMin(false);
    const D3DXVECTOR3 b = GetBoundingBoxMax(false);
    const D3DXVECTOR3 corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                    {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    bool inside[8];
    bool anyOutside = false;
    ScreenRect rect{.viewProjection = viewProjection, .viewport = viewport};
    for (int i = 0; i < 8; ++i) {
        inside[i] = std::all_of(planes.begin(), planes.end(), [&](const FrustumPlane& plane) {
            return PlaneValue(plane, corners[i]) >= 0.0f;
        });
        if (inside[i])
            rect.Add(corners[i], false);
        anyOutside = anyOutside || !inside[i];
    }
    if (anyOutside) {
        for (const auto& edge : kBoxEdges) {
            // The view is convex, so an edge with both ends inside cannot leave it. One with both
            // ends outside may still cross it and is tested.
            if (inside[edge[0]] && inside[edge[1]])
                continue;
            const D3DXVECTOR3& p = corners[edge[0]];
            const D3DXVECTOR3& q = corners[edge[1]];
            for (int side = 0; side < kSidePlanes; ++side) {
                const FrustumPlane& plane = planes[side];
                const D3DXVECTOR3 normal(plane[0], plane[1], plane[2]);
                const D3DXVECTOR3 along = p - q;
                const float k = D3DXVec3Dot(&normal, &along);
                // An edge almost parallel to the plane has no usable crossing, and k would be a
                // near-zero divisor.
                if (std::fabs(k) <= kParallel)
                    continue;
                // k is the plane value at p minus the one at q, so s runs from 0 at p to 1 at q:
                // values 3 and -1 give k = 4 and s = 0.75.
                const float s = (D3DXVec3Dot(&normal, &p) + plane[3]) / k;
                if (s < 0.0f || s > 1.0f)
                    continue;
                const D3DXVECTOR3 crossing = p - along * s;
                // Side planes go on behind the camera, where a negative w would mirror the point.
                // The clamp is needed because a crossing with one side plane can lie outside
                // another.
                if (PlaneValue(planes[kPlaneNear], crossing) > 0.0f)
                    rect.Add(crossing, true);
            }
        }
    }
    *left = rect.left;
    *top = rect.top;
    *right = rect.right;
    *bottom = rect.bottom;
}
