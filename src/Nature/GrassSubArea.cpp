/*
 * Collects the blades of one grid cell and turns their height range into the box used for distance
 * and frustum tests. ComputeCorners must follow the last AddBlade and precede those tests, since
 * the corners lie at the origin until then. ClearBlades may come afterwards, because the count,
 * heights and corners survive it.
 */
#include "Nature/GrassSubArea.h"

#include "Nature/GrassBox.h"

#include <algorithm>

GrassSubArea::GrassSubArea(Scene* scene, GrassArea* area, float minX, float minY, float maxX, float maxY)
    : m_pScene(scene), m_pArea(area), m_MinX(minX), m_MinY(minY), m_MaxX(maxX), m_MaxY(maxY)
{
    m_Corners.fill(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

void GrassSubArea::AddBlade(float scale, const D3DXVECTOR3& position)
{
    m_Blades.push_back({position.x, position.y, position.z, scale});
    ++m_BladeCount;
    m_MinHeight = std::min(m_MinHeight, position.z);
    m_MaxHeight = std::max(m_MaxHeight, position.z);
}

bool GrassSubArea::Contains(const D3DXVECTOR3& point) const
{
    return m_MinX <= point.x && point.x <= m_MaxX && m_MinY <= point.y && point.y <= m_MaxY;
}

const GrassSubArea::Blade* GrassSubArea::GetBlade(int32_t index) const
{
    // The count outlives ClearBlades, so the size of the list is checked as well.
    if (index < 0 || index >= m_BladeCount || static_cast<size_t>(index) >= m_Blades.size())
        return nullptr;
    return &m_Blades[static_cast<size_t>(index)];
}

void GrassSubArea::ClearBlades()
{
    m_Blades.clear();
    m_Blades.shrink_to_fit();
}

void GrassSubArea::ComputeCorners(float h, float sampleHeight)
{
    // Positions mark the blades' feet, so the sample height is added on top: feet from 2 to 5 with
    // height 1 give a box from 2 to 6.
    const float top = m_MaxHeight + sampleHeight;
    const float xs[4] = {m_MinX - h, m_MaxX + h, m_MaxX + h, m_MinX - h};
    const float ys[4] = {m_MinY - h, m_MinY - h, m_MaxY + h, m_MaxY + h};
    for (int i = 0; i < 4; ++i) {
        m_Corners[i] = D3DXVECTOR3(xs[i], ys[i], m_MinHeight);
        m_Corners[i + 4] = D3DXVECTOR3(xs[i], ys[i], top);
    }
}

void GrassSubArea::SetViewPosition(const D3DXVECTOR3& eye)
{
    m_EyeDistance = GrassBox::NearestCornerDistance(m_Corners, eye);
}

bool GrassSubArea::TestFrustum(const FrustumPlaneSet& planes)
{
    // Without blades the height range is still inverted, so the count is tested first.
    m_bVisible = m_BladeCount > 0 && GrassBox::IsInFrustum(m_Corners, planes);
    return m_bVisible;
}

void GrassSubArea::DebugDraw(CDebugInfo& overlay) const
{
    GrassBox::DebugDraw(m_Corners, overlay);
}
