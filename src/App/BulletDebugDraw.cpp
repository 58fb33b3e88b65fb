/*
 * Forwards the lines and texts of Bullet's debug drawing to the debug overlay, first moving each
 * point from the optional object's space into world space.
 */
#include "App/BulletDebugDraw.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Object.h"

namespace {

const D3DXCOLOR kTextColor(1.0f, 1.0f, 1.0f, 1.0f);
constexpr float kTextScale = 1.0f;

} // namespace

CDebugInfo* BulletDebugDraw::DebugInfo()
{
    if (m_pDebugInfo == nullptr)
        m_pDebugInfo = CDebugInfo::GetInstance();
    return m_pDebugInfo;
}

D3DXVECTOR3 BulletDebugDraw::Place(const btVector3& point) const
{
    D3DXVECTOR3 placed(point.x(), point.y(), point.z());
    // D3DXVec3TransformCoord treats the point as having w = 1, so the object's translation applies
    // as well as its rotation; output and input may be the same vector.
    if (m_pObject != nullptr)
        D3DXVec3TransformCoord(&placed, &placed, &m_pObject->GetWorldMatrix());
    return placed;
}

void BulletDebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    // Bullet's colours carry no alpha: the lines are opaque.
    DebugInfo()->DrawLine(Place(from), Place(to), D3DXCOLOR(color.x(), color.y(), color.z(), 1.0f));
}

void BulletDebugDraw::draw3dText(const btVector3& location, const char* text)
{
    DebugInfo()->DrawText3D(Place(location), text, kTextColor, kTextScale);
}
