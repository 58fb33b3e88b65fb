/*
 * Decides whether a set of points is hidden behind quads taken from occluder objects. The same
 * Occluder type serves twice: as a stored quad in the object's own space, and as a world-space
 * volume bounded by five planes. Update turns the stored quads into volumes for the current
 * camera, and IsOccluded tests against those volumes, so Update has to run after the camera or an
 * occluder moves and before the queries.
 */
#include "Engine/Scene/OccluderManager.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

#include <algorithm>
#include <cfloat>

namespace {

// Positive on the side the normal points to, zero on the plane, negative behind it.
float PlaneValue(const D3DXPLANE& plane, const D3DXVECTOR3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

// The order of the points sets the normal's direction; swapping two of them flips the plane.
D3DXPLANE PlaneThrough(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    D3DXPLANE plane;
    D3DXPlaneFromPoints(&plane, &a, &b, &c);
    return plane;
}

} // namespace

void OccluderManager::AddOccluder(GeomObject* object)
{
    // Starting from inverted extremes lets the first corner replace both bounds.
    D3DXVECTOR3 high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX);
    if (object->GetMeshCount() > 0) {
        for (const D3DXVECTOR3& corner : object->GetMesh(0)->GetCorners()) {
            D3DXVec3Maximize(&high, &high, &corner);
            D3DXVec3Minimize(&low, &low, &corner);
        }
    }
    Occluder occluder;
    // Corners run around the rim, so consecutive indices share an edge; BuildVolume depends on
    // this for its side planes.
    occluder.corners = {D3DXVECTOR3(low.x, low.y, low.z), D3DXVECTOR3(low.x, high.y, high.z),
                        D3DXVECTOR3(high.x, high.y, high.z), D3DXVECTOR3(high.x, low.y, high.z)};
    occluder.object = object;
    m_Occluders.push_back(occluder);
    // Adding an occluder also turns the manager back on after Disable.
    m_bEnabled = true;
}

void OccluderManager::RemoveOccluder(const GeomObject* object)
{
    const auto owned = [object](const Occluder& entry) { return entry.object == object; };
    m_Occluders.erase(std::remove_if(m_Occluders.begin(), m_Occluders.end(), owned), m_Occluders.end());
    // Volumes carry the object pointer too, so they are dropped at once instead of lingering until
    // the next Update.
    m_Volumes.erase(std::remove_if(m_Volumes.begin(), m_Volumes.end(), owned), m_Volumes.end());
}

void OccluderManager::Disable()
{
    m_bEnabled = false;
    // Without volumes, IsOccluded returns false for everything. The occluders themselves are kept.
    m_Volumes.clear();
}

void OccluderManager::Update(Camera* camera)
{
    if (!m_bEnabled)
        return;
    m_Volumes.clear();
    m_pCamera = camera;
    m_pFrustumPlanes = &Camera::GetAppliedFrustumPlanes();
    // Without a camera, the previous eye position stays in use.
    if (camera != nullptr) {
        const float* position = camera->GetPosition();
        m_CameraPosition = D3DXVECTOR3(position[0], position[1], position[2]);
    }
    // One scratch volume serves all occluders; a rejected one may leave it half written, but it is
    // copied into the list only after success.
    Occluder volume;
    for (const Occluder& occluder : m_Occluders)
        if (BuildVolume(occluder, volume))
            m_Volumes.push_back(volume);
}

bool OccluderManager::BuildVolume(const Occluder& occluder, Occluder& volume) const
{
    std::array<D3DXVECTOR3, 4>& w = volume.corners;
    for (size_t i = 0; i < w.size(); ++i)
        D3DXVec3TransformCoord(&w[i], &occluder.corners[i], &occluder.object->GetWorldMatrix());
    // Wholly outside one frustum plane (a corner exactly on it counts as outside): no volume.
    for (const FrustumPlane& plane : *m_pFrustumPlanes) {
        // All four corners must fail the same plane. A quad with two corners beyond the left plane
        // and two beyond the right still gets a volume.
        const bool outside = std::all_of(w.begin(), w.end(), [&plane](const D3DXVECTOR3& point) {
            return plane[0] * point.x + plane[1] * point.y + plane[2] * point.z + plane[3] <= 0.0f;
        });
        if (outside)
            return false;
    }
    volume.object = occluder.object;
    const D3DXVECTOR3& eye = m_CameraPosition;
    // The eye's side picks the winding. For a quad at z = 5 seen from the origin, the chosen front
    // plane gives the eye +5 and a point at z = 9 gives -4, so hidden points are the non-positive
    // ones.
    const D3DXPLANE quad = PlaneThrough(w[0], w[3], w[1]);
    // The planes face away from the region behind the quad, whichever side the camera is on.
    if (PlaneValue(quad, eye) > 0.0f)
        volume.planes = {quad, PlaneThrough(eye, w[1], w[0]), PlaneThrough(eye, w[3], w[2]),
                         PlaneThrough(eye, w[2], w[1]), PlaneThrough(eye, w[0], w[3])};
    else
        volume.planes = {PlaneThrough(w[0], w[1], w[3]), PlaneThrough(eye, w[2], w[3]),
                         PlaneThrough(eye, w[0], w[1]), PlaneThrough(eye, w[1], w[2]),
                         PlaneThrough(eye, w[3], w[0])};
    return true;
}

bool OccluderManager::IsOccluded(const D3DXVECTOR3* points, size_t count) const
{
    for (const Occluder& volume : m_Volumes) {
        // The points must lie behind all five planes of a single volume; being covered jointly by
        // two volumes does not count. Points exactly on a plane pass, and a count of 0 is reported
        // as occluded once there is a volume.
        bool occluded = true;
        for (const D3DXPLANE& plane : volume.planes) {
            for (size_t i = 0; i < count && occluded; ++i)
                if (PlaneValue(plane, points[i]) > 0.0f)
                    occluded = false;
            if (!occluded)
                break;
        }
        if (occluded)
            return true;
    }
    return false;
}
