// Bounds of a mesh and its view-frustum test, cached on the camera planes and the
// world matrix of the last test.
#include "Engine/Scene/Mesh.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/OccluderManager.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// Judges whether a mesh may be in view by carrying its stored corners to world space and measuring
// them against planes. IsInFrustum and IsInFrustumPlanes share PlaceCorners and CornersInside, but
// only IsInFrustum keeps its result in the mesh. TestOcclusion places the same corners with the
// device's world matrix instead of the owner's. The bounding-box methods leave the corners aside
// and walk the vertex array.
float PlaneValue(const FrustumPlane& plane, const D3DXVECTOR3& point)
{
    return plane[0] * point.x + plane[1] * point.y + plane[2] * point.z + plane[3];
}

// A plane rejects the corners when none of them lies strictly on its inner side.
bool CornersInside(const FrustumPlaneSet& planes, const D3DXVECTOR3* corners, size_t count)
{
    // Each plane is tested alone, so a box beyond the edge where two planes meet can pass although
    // it is out of view. With no corners, the first plane rejects.
    for (const FrustumPlane& plane : planes) {
        bool anyInside = false;
        for (size_t i = 0; i < count && !anyInside; ++i)
            anyInside = PlaneValue(plane, corners[i]) > 0.0f;
        if (!anyInside)
            return false;
    }
    return true;
}

} // namespace

int ClassifyPointToPlane(const FrustumPlane& plane, const D3DXVECTOR3& point)
{
    const float value = PlaneValue(plane, point);
    // With plane (0, 0, 1, -5), a point at z = 3 gives -2 and so returns -1, z = 7 returns 1, and
    // z = 5 returns 0; there is no tolerance around the plane.
    if (value < 0.0f)
        return -1;
    return value > 0.0f ? 1 : 0;
}

bool Mesh::IsInFrustum(bool update)
{
    if (update)
        UpdateFrustumTest();
    return m_bFrustumResult;
}

void Mesh::UpdateFrustumTest()
{
    const FrustumPlaneSet& planes = Camera::GetAppliedFrustumPlanes();
    const D3DMATRIX* world = CDeviceManager::GetInstance()->GetTransform(D3DTS_WORLD);
    // The comparison is bytewise, so 0.0 against -0.0 counts as a change and merely repeats the
    // test.
    if (std::memcmp(&planes, &m_FrustumCachePlanes, sizeof(planes)) == 0 &&
        std::memcmp(world, &m_FrustumCacheWorld, sizeof(D3DMATRIX)) == 0)
        return;
    m_FrustumCachePlanes = planes;
    m_FrustumCacheWorld = *world;

    D3DXVECTOR3 placed[kCornerCount];
    m_bFrustumResult = CornersInside(planes, placed, PlaceCorners(placed));
}

bool Mesh::IsInFrustumPlanes(const FrustumPlaneSet& planes) const
{
    D3DXVECTOR3 placed[kCornerCount];
    return CornersInside(planes, placed, PlaceCorners(placed));
}

size_t Mesh::PlaceCorners(D3DXVECTOR3* placed) const
{
    D3DXMATRIX placement;
    D3DXMatrixIdentity(&placement);
    if (m_pOwner != nullptr)
        placement = m_pOwner->GetWorldMatrix();
    // Callers pass arrays of kCornerCount points; the cap keeps a longer corner list from writing
    // past them.
    const size_t count = std::min(m_Corners.size(), kCornerCount);
    for (size_t i = 0; i < count; ++i)
        D3DXVec3TransformCoord(&placed[i], &m_Corners[i], &placement);
    return count;
}

D3DXVECTOR3 Mesh::GetBoundingBoxMin(const D3DXMATRIX& matrix) const
{
    // Without vertices this start value is returned, and GetBoundingBoxMax returns -FLT_MAX, so
    // the pair forms an inverted box.
    D3DXVECTOR3 result(FLT_MAX, FLT_MAX, FLT_MAX);
    for (uint32_t v = 0; v < m_VertexCount; ++v) {
        D3DXVECTOR3 position;
        std::memcpy(&position, m_Vertices->data() + size_t{v} * m_VertexSize, sizeof(position));
        D3DXVec3TransformCoord(&position, &position, &matrix);
        result = {std::min(result.x, position.x), std::min(result.y, position.y),
                  std::min(result.z, position.z)};
    }
    return result;
}

D3DXVECTOR3 Mesh::GetBoundingBoxMax(const D3DXMATRIX& matrix) const
{
    D3DXVECTOR3 result(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (uint32_t v = 0; v < m_VertexCount; ++v) {
        D3DXVECTOR3 position;
        std::memcpy(&position, m_Vertices->data() + size_t{v} * m_VertexSize, sizeof(position));
        D3DXVec3TransformCoord(&position, &position, &matrix);
        result = {std::max(result.x, position.x), std::max(result.y, position.y),
                  std::max(result.z, position.z)};
    }
    return result;
}

bool Mesh::TestOcclusion(IDirect3DDevice9* device)
{
    // Cleared first, so that the early exits report "not occluded" instead of leaving the previous
    // answer in the member.
    m_bOccluded = false;
    if (m_pOccluders == nullptr || (m_pOwner != nullptr && !m_pOwner->IsOcclusionTested()) ||
        m_pOccluders->GetVolumes().empty())
        return false;
    D3DXMATRIX world;
    if (device == nullptr || FAILED(device->GetTransform(D3DTS_WORLD, &world)))
        return false;
    D3DXVECTOR3 placed[kCornerCount];
    const size_t count = std::min(m_Corners.size(), kCornerCount);
    for (size_t i = 0; i < count; ++i)
        D3DXVec3TransformCoord(&placed[i], &m_Corners[i], &world);
    m_bOccluded = m_pOccluders->IsOccluded(placed, count);
    return m_bOccluded;
}
