// Ray tests, picking, triangle order and skinning of a geometry object, passed to its
// meshes; and its counts for the object-information display.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

namespace {

// Beyond the far plane; with a perspective projection its un-projection lies behind the eye.
constexpr float kPickDepth = 2.0f;

// Falls back to the identity when there is no matrix, so callers can multiply without a null test.
D3DXMATRIX DeviceTransform(CDeviceManager& deviceManager, D3DTRANSFORMSTATETYPE type)
{
    const D3DMATRIX* matrix = deviceManager.GetTransform(type);
    if (matrix == nullptr) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        return identity;
    }
    return D3DXMATRIX(*matrix);
}

} // namespace

void GeomObject::SetSkinning(bool skinning)
{
    for (Mesh* mesh : m_Meshes)
        mesh->SetSkinning(skinning);
}

// Tests every mesh and keeps the hit nearest to origin. point is left untouched on a miss, and at
// equal distances the earlier mesh wins.
bool GeomObject::IntersectRay(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    bool found = false;
    float nearest = 0.0f;
    for (Mesh* mesh : m_Meshes) {
        D3DXVECTOR3 hit;
        if (!mesh->IntersectRay(&hit, origin, direction, GetWorldMatrix()))
            continue;
        const D3DXVECTOR3 between = hit - origin;
        const float distance = D3DXVec3Length(&between);
        if (!found || distance < nearest) {
            found = true;
            nearest = distance;
            *point = hit;
        }
    }
    return found;
}

// Casts a ray from the eye through pixel (x, y). The first mesh hit in list order ends the search,
// whereas IntersectRay compares them all. distance is optional and written only on a hit.
bool GeomObject::HitTest(int x, int y, float* distance)
{
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    const D3DXMATRIX view = DeviceTransform(*deviceManager, D3DTS_VIEW);
    const D3DXMATRIX viewProjection = view * DeviceTransform(*deviceManager, D3DTS_PROJECTION);
    D3DVIEWPORT9 viewport{};
    if (IDirect3DDevice9* device = deviceManager->GetDevice(); device != nullptr)
        device->GetViewport(&viewport);
    // The viewport starts as zeros, so a missing device ends here too, before the divisions below.
    if (viewport.Width == 0 || viewport.Height == 0)
        return false;
    D3DXMATRIX inverse;
    D3DXMATRIX viewInverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &viewProjection) == nullptr ||
        D3DXMatrixInverse(&viewInverse, nullptr, &view) == nullptr)
        return false;
    // Maps pixels to the -1 to 1 range: in an 800 by 600 view, (400, 0) becomes x = 0, y = 1, the
    // top centre.
    const D3DXVECTOR3 pixel(float(unsigned(x)) / float(viewport.Width) * 2.0f - 1.0f,
                            1.0f - float(unsigned(y)) / float(viewport.Height) * 2.0f, kPickDepth);
    D3DXVECTOR3 farPoint;
    D3DXVec3TransformCoord(&farPoint, &pixel, &inverse);
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 eye;
    // The view matrix moves the eye to the origin, so its inverse takes the origin back to the
    // eye.
    D3DXVec3TransformCoord(&eye, &zero, &viewInverse);
    const D3DXVECTOR3 toFar = farPoint - eye;
    // In a left-handed view with near 1 and far 100, depth 2 un-projects to about z = -1.02,
    // behind the eye, so the reversed vector points into the scene.
    const D3DXVECTOR3 direction = -toFar;
    for (Mesh* mesh : m_Meshes) {
        if (mesh->UsesCulling() && !mesh->IsInFrustum(false))
            continue;
        D3DXVECTOR3 hit;
        if (!mesh->IntersectRay(&hit, eye, direction, GetWorldMatrix()))
            continue;
        if (distance != nullptr) {
            const D3DXVECTOR3 toHit = hit - eye;
            // A hit on the opposite side from toFar lies ahead of the eye and gets a positive
            // length; one on the same side gets a negative length.
            const float length = D3DXVec3Length(&toHit);
            *distance = D3DXVec3Dot(&toHit, &toFar) >= 0.0f ? -length : length;
        }
        return true;
    }
    return false;
}

void GeomObject::SortTriangles(const D3DXVECTOR3& point, bool farFirst)
{
    for (Mesh* mesh : m_Meshes)
        mesh->SortTriangles(point, GetWorldMatrix(), farFirst);
}

void GeomObject::BuildTriangleOctrees()
{
    for (Mesh* mesh : m_Meshes)
        mesh->BuildTriangleOctree();
}

int GeomObject::GetVertexCount()
{
    int count = 0;
    for (const Mesh* mesh : m_Meshes)
        count += mesh->GetVertexCount();
    return count;
}

int GeomObject::GetFaceCount()
{
    int count = 0;
    // Three indexes make one triangle; a remainder is dropped.
    for (const Mesh* mesh : m_Meshes)
        count += static_cast<int>(mesh->GetIndexCount() / 3);
    return count;
}
