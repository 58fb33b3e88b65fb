// BulletDebugDraw: draws what the camera tour's collision world shows into the process-wide
// debug overlay, optionally carried by a scene object's world matrix.
#pragma once

#include "LinearMath/btIDebugDraw.h"
#include "Platform/D3DX9Math.h"

class CDebugInfo;
class Object;

class BulletDebugDraw : public btIDebugDraw {
public:
    ~BulletDebugDraw() override = default;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& /*pointOnB*/, const btVector3& /*normalOnB*/,
                          btScalar /*distance*/, int /*lifeTime*/, const btVector3& /*color*/) override
    {
    }
    void reportErrorWarning(const char* /*warning*/) override {}
    // White text at the location.
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override { m_nDebugMode = mode; }
    int getDebugMode() const override { return m_nDebugMode; }

    // Null: positions are world positions.
    void SetObject(Object* object) { m_pObject = object; }
    Object* GetObject() const { return m_pObject; }

private:
    // The overlay, fetched at the first drawing.
    CDebugInfo* DebugInfo();
    D3DXVECTOR3 Place(const btVector3& point) const;

    CDebugInfo* m_pDebugInfo = nullptr;
    int m_nDebugMode = 0;
    Object* m_pObject = nullptr;
};
