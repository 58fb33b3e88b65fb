// The matrix noise modifiers: rotation about the object's own axes and translation along
// the scene axes.
#include "Engine/Scene/NoiseRotation.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Scene/Object.h"

#include <cmath>

namespace {

constexpr float kNoAngle = 1.1920929e-7f;

D3DXMATRIX Rotation(D3DXMATRIX* (*rotate)(D3DXMATRIX*, float), float angle)
{
    D3DXMATRIX m;
    if (std::fabs(angle) > kNoAngle)
        rotate(&m, angle);
    else
        D3DXMatrixIdentity(&m);
    return m;
}

// A static object that moves becomes dynamic (it leaves the octree).
void MarkMoved(Object* object)
{
    if (object->IsStatic())
        object->MakeDynamic();
}

} // namespace

void CNoiseRotation::Apply(Object* object)
{
    D3DXMATRIX& world = object->GetWorldMatrix();
    SetPosition(D3DXVECTOR3(world._41, world._42, world._43));
    const D3DXVECTOR3 v = Sample();
    const D3DXMATRIX rx = Rotation(D3DXMatrixRotationX, v.x);
    const D3DXMATRIX ry = Rotation(D3DXMatrixRotationY, v.y);
    const D3DXMATRIX rz = Rotation(D3DXMatrixRotationZ, v.z);
    const D3DXMATRIX turned = ry * rx * rz * world;
    world = turned;
    MarkMoved(object);
}

void CNoiseTranslation::Apply(Object* object)
{
    const D3DXVECTOR3 v = Sample();
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, v.x, v.y, v.z);
    const D3DXMATRIX moved = object->GetWorldMatrix() * shift;
    object->GetWorldMatrix() = moved;
    MarkMoved(object);
}
