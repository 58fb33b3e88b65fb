// One cell of a grass area's grid: the blade groups placed inside its bounds while the
// area is made, and the box around them that drawing culls and sorts by.
#pragma once

#include "Engine/Graphics/FrustumPlanes.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

class CDebugInfo;
class GrassArea;
class Scene;

class GrassSubArea {
public:
    struct Blade {
        float x, y, z, scale;
    };

    GrassSubArea(Scene* scene, GrassArea* area, float minX, float minY, float maxX, float maxY);

    void AddBlade(float scale, const D3DXVECTOR3& position);
    // Inclusive bounds in x and y.
    bool Contains(const D3DXVECTOR3& point) const;
    int32_t GetBladeCount() const { return m_BladeCount; }
    // Null outside 0..count-1 and once the list is emptied.
    const Blade* GetBlade(int32_t index) const;
    // Empties the positions; the count stays.
    void ClearBlades();
    // The box of the blades, from the half size of the sample and its height.
    void ComputeCorners(float halfSampleSize, float sampleHeight);

    float GetMinX() const { return m_MinX; }
    float GetMinY() const { return m_MinY; }
    float GetMaxX() const { return m_MaxX; }
    float GetMaxY() const { return m_MaxY; }
    float GetMinHeight() const { return m_MinHeight; }
    float GetMaxHeight() const { return m_MaxHeight; }
    const std::array<D3DXVECTOR3, 8>& GetCorners() const { return m_Corners; }
    bool IsVisible() const { return m_bVisible; }
    float GetEyeDistance() const { return m_EyeDistance; }
    // The eye distance becomes that of the nearest corner.
    void SetViewPosition(const D3DXVECTOR3& eye);
    // Runs the frustum test into the visible flag; a cell without blades has no box.
    bool TestFrustum(const FrustumPlaneSet& planes);
    void DebugDraw(CDebugInfo& overlay) const;
    Scene* GetScene() const { return m_pScene; }
    GrassArea* GetArea() const { return m_pArea; }

private:
    Scene* m_pScene;
    GrassArea* m_pArea;
    int32_t m_BladeCount = 0;
    std::vector<Blade> m_Blades;
    float m_MinX, m_MinY;
    float m_MinHeight = FLT_MAX;
    float m_MaxX, m_MaxY;
    float m_MaxHeight = -FLT_MAX;
    std::array<D3DXVECTOR3, 8> m_Corners{};
    bool m_bVisible = true;
    float m_EyeDistance = 0.0f;
};
