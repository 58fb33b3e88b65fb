// Turning a billboard node's world matrix towards the billboard camera.
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"

namespace {

const D3DXVECTOR3 kUnitZ(0.0f, 0.0f, 1.0f);

// A zero vector stays zero.
D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &a, &b);
    return result;
}

D3DXVECTOR3 Row4(const D3DXMATRIX& m)
{
    return {m._41, m._42, m._43};
}

D3DXMATRIX RowsMatrix(const D3DXVECTOR3& r1, const D3DXVECTOR3& r2, const D3DXVECTOR3& r3)
{
    return D3DXMATRIX(r1.x, r1.y, r1.z, 0.0f, r2.x, r2.y, r2.z, 0.0f, r3.x, r3.y, r3.z, 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f);
}

} // namespace

void Object::TurnBillboard()
{
    Camera* camera = GetBillboardCamera();
    if (camera == nullptr)
        return;
    if (m_bCameraUpBillboard)
        TurnCameraUp(*camera);
    else if (m_bUprightBillboard)
        TurnUpright(*camera);
    else
        TurnFacing(*camera);
}

// Turns about the node's own z axis so that its y axis follows the camera's up direction.
void Object::TurnCameraUp(Camera& camera)
{
    D3DXMATRIX inverseWorld;
    D3DXMatrixInverse(&inverseWorld, nullptr, &m_WorldMatrix);
    const D3DXVECTOR3 c = Row4(camera.GetWorldMatrix());
    const float distance = D3DXVec3Length(&c);
    const D3DXMATRIX& view = camera.GetViewMatrix();
    const D3DXVECTOR3 up(view._12, view._22, view._32);
    const D3DXVECTOR3 top = c + up * distance;
    D3DXVECTOR3 base, tip;
    D3DXVec3TransformCoord(&base, &c, &inverseWorld);
    D3DXVec3TransformCoord(&tip, &top, &inverseWorld);
    const D3DXVECTOR3 localUp = Normalized(tip - base);
    const D3DXVECTOR3 v = Normalized(Cross(kUnitZ, localUp));
    const D3DXVECTOR3 w = Normalized(Cross(kUnitZ, v));
    const D3DXMATRIX turn = RowsMatrix(v, w, kUnitZ);
    m_WorldMatrix = turn * m_WorldMatrix;
}

// Turns about the node's own z axis so that its +y axis points at the camera.
void Object::TurnUpright(Camera& camera)
{
    D3DXMATRIX inverseWorld;
    D3DXMatrixInverse(&inverseWorld, nullptr, &m_WorldMatrix);
    const D3DXMATRIX cameraInNode = camera.GetWorldMatrix() * inverseWorld;
    const D3DXVECTOR3 p = Normalized(D3DXVECTOR3(cameraInNode._41, cameraInNode._42, 0.0f));
    const D3DXVECTOR3 q = Normalized(Cross(p, kUnitZ));
    const D3DXMATRIX turn = RowsMatrix(q, p, kUnitZ);
    m_WorldMatrix = turn * m_WorldMatrix;
}

// Replaces the rotation: +y at the camera, +z the camera's up made perpendicular to it.
void Object::TurnFacing(Camera& camera)
{
    const D3DXVECTOR3 toCamera = Normalized(Row4(camera.GetWorldMatrix()) - Row4(m_WorldMatrix));
    const D3DXVECTOR3 up = camera.GetUp();
    const D3DXVECTOR3 x = Normalized(Cross(toCamera, up));
    const D3DXVECTOR3 n = Normalized(Cross(x, toCamera));
    D3DXMATRIX translation, scale, rotation;
    DecomposeMatrix(m_WorldMatrix, &translation, &scale, &rotation);
    m_WorldMatrix = RowsMatrix(x, toCamera, n) * scale * translation;
}
