/*
 * Lets one map work as a cube map or as a sphere map. Whether m_pCubeTexture is set decides the
 * texture, the coordinate generation, the transform flags and the matrix, so these must keep
 * testing the same pointer. Setting a cube does not touch the matrix, which follows at the next
 * UpdateTransform.
 */
#include "Engine/Effects/EnvironmentMap.h"

#include "MapLoading.h"

#include <numbers>

namespace {

// Turns camera-space reflection vectors into the cube's frame: z up becomes y up.
const D3DXMATRIX& CubeFrame()
{
    // D3DX multiplies row vectors, so the rotation acts first: (x, y, z) becomes (x, z, -y), and
    // the scaling then makes it (x, z, y). Up, (0, 0, 1), ends as (0, 1, 0).
    static const D3DXMATRIX frame = [] {
        D3DXMATRIX rotation, scaling, result;
        D3DXMatrixRotationX(&rotation, -std::numbers::pi_v<float> / 2);
        D3DXMatrixScaling(&scaling, 1.0f, 1.0f, -1.0f);
        D3DXMatrixMultiply(&result, &rotation, &scaling);
        return result;
    }();
    return frame;
}

} // namespace

EnvironmentMap::EnvironmentMap(const EnvironmentMap& other) = default;

EnvironmentMap& EnvironmentMap::operator=(const EnvironmentMap& other)
{
    if (this == &other)
        return *this;
    Map::operator=(other);
    m_pCubeTexture = other.m_pCubeTexture;
    m_bCubeComplete = other.m_bCubeComplete;
    return *this;
}

EnvironmentMap::~EnvironmentMap() = default;

void EnvironmentMap::SetCubeTexture(IDirect3DCubeTexture9* texture)
{
    // A cube handed in counts as finished, so Load skips further face images.
    m_pCubeTexture = ComReference<IDirect3DCubeTexture9>(texture);
    m_bCubeComplete = true;
}

DWORD EnvironmentMap::GetTexCoordIndex() const
{
    return m_pCubeTexture ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL;
}

DWORD EnvironmentMap::GetTransformFlags() const
{
    return m_pCubeTexture ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* EnvironmentMap::GetTexture()
{
    if (m_pCubeTexture)
        return m_pCubeTexture.Get();
    return GetFirstTexture();
}

void EnvironmentMap::UpdateTransform()
{
    Map::UpdateTransform();
    if (m_pCubeTexture) {
        if (const IViewSource* camera = GetCurrentView().camera) {
            D3DXMATRIX inverseView;
            // The inverse view matrix turns camera space back into world space. Its translation is
            // cleared because reflection vectors are directions and must not shift with the
            // camera's position.
            D3DXMatrixInverse(&inverseView, nullptr, &camera->GetViewMatrix());
            inverseView._41 = inverseView._42 = inverseView._43 = 0.0f;
            D3DXMatrixMultiply(&m_TextureMatrix, &inverseView, &CubeFrame());
        }
    } else {
        // Sphere map: camera-space normals from [-1, 1] to texture space [0, 1].
        D3DXMatrixIdentity(&m_TextureMatrix);
        // Y is flipped because texture v grows downwards: a normal with y = 1 gives -0.5 + 0.5 =
        // 0, the top edge.
        m_TextureMatrix._11 = 0.5f;
        m_TextureMatrix._22 = -0.5f;
        m_TextureMatrix._41 = 0.5f;
        m_TextureMatrix._42 = 0.5f;
    }
    m_bChanged = true;
}

bool EnvironmentMap::TakeCubeAfterFirstTexture(const std::string& fullName)
{
    IDirect3DCubeTexture9* cube = FindCubeTexture(fullName);
    if (cube == nullptr)
        return false;
    SetCubeTexture(cube);
    return true;
}

void EnvironmentMap::SetCurrentCamera(IViewSource* camera)
{
    GetCurrentView().camera = camera;
}

IViewSource* EnvironmentMap::GetCurrentCamera()
{
    return GetCurrentView().camera;
}
