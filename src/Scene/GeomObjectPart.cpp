/*
 * Draws one mesh of a geometry object as an item that can be sorted on its own. UpdateSortKeys
 * measures how far the owner lies from the applied camera and gives opaque meshes in the same
 * vertex buffer the same group. Render sets the blend states for its kind and passes the draw back
 * to the owner. The buffer numbering is shared by all parts.
 */
#include "Engine/Scene/GeomObjectPart.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

#include <cmath>
#include <map>

namespace {

// Group numbers of the shared vertex buffers, in the order they were first seen.
std::map<const IDirect3DVertexBuffer9*, int32_t>& VertexBufferGroups()
{
    static std::map<const IDirect3DVertexBuffer9*, int32_t> groups;
    return groups;
}

constexpr float kMeshIndexSpacing = 0.0001f;

} // namespace

GeomObjectPart::GeomObjectPart(GeomObject* owner, uint32_t meshIndex, bool transparent)
    : m_pOwner(owner), m_MeshIndex(meshIndex), m_bTransparent(transparent)
{
    m_Group = transparent ? kTransparentGroup : kOpaqueGroupBase;
}

void GeomObjectPart::Render()
{
    if (m_pDeviceManager == nullptr)
        m_pDeviceManager = CDeviceManager::GetInstance();
    // Both branches set the switches, because the part drawn before may have been of the other
    // kind.
    if (m_bTransparent) {
        m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pDeviceManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDeviceManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    } else {
        m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    m_pOwner->DrawMesh(m_pDeviceManager->GetDevice(), static_cast<int>(m_MeshIndex), 0);
}

void GeomObjectPart::UpdateSortKeys()
{
    float distance = 0.0f;
    if (Camera* camera = Camera::GetAppliedCamera(); camera != nullptr) {
        const float* eye = camera->GetPosition();
        const float* position = m_pOwner->GetPosition();
        const D3DXVECTOR3 between(eye[0] - position[0], eye[1] - position[1], eye[2] - position[2]);
        distance = D3DXVec3Length(&between);
    }
    // A NaN key compares false with everything, which would break a sort.
    if (std::isnan(distance))
        distance = 0.0f;
    distance += static_cast<float>(m_MeshIndex) * kMeshIndexSpacing;
    // Negated so that rising keys run from far to near: distances 5 and 10 become -5 and -10.
    m_fDistance = m_bTransparent ? -distance : distance;

    if (m_bGroupAssigned || m_bTransparent || m_MeshIndex >= static_cast<uint32_t>(m_pOwner->GetMeshCount()))
        return;
    // Set before the null test, so a mesh without a range stays in the base group and is not asked
    // again.
    m_bGroupAssigned = true;
    const auto& range = m_pOwner->GetMesh(static_cast<int>(m_MeshIndex))->GetVertexRange();
    if (range == nullptr)
        return;
    range->Update();
    auto& groups = VertexBufferGroups();
    // A new buffer takes the count so far: the first gets 0, the second 1.
    const auto [entry, added] = groups.try_emplace(range->GetBuffer(), static_cast<int32_t>(groups.size()));
    m_Group = kOpaqueGroupBase + entry->second;
}
