// Where a grass area stands from the eye, its debug boxes and the triangle order of its
// sub areas.
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/TriangleOctree.h"
#include "Nature/GrassArea.h"
#include "Nature/SurfaceNet.h"

// Measures from the surface's translation, not from the nearest blade, and hands the same eye to
// the sub areas so that their distances match this view.
void GrassArea::SetViewPosition(const D3DXVECTOR3& eye)
{
    m_EyePosition = eye;
    const D3DXMATRIX& world = m_Params.grassSurface->GetWorldMatrix();
    m_ObjectPosition = D3DXVECTOR3(world._41, world._42, world._43);
    const D3DXVECTOR3 offset = m_ObjectPosition - eye;
    m_EyeDistance = D3DXVec3Length(&offset);
    for (const auto& subArea : m_SubAreas)
        subArea->SetViewPosition(eye);
}

std::string GrassArea::GetSurfaceName() const
{
    return m_Params.grassSurface != nullptr ? m_Params.grassSurface->GetName() : std::string();
}

// Strictly greater, so it can serve as a sort predicate that puts the farthest first; two equal
// distances leave neither ahead.
bool GrassArea::IsFartherThan(const GrassSubArea* a, const GrassSubArea* b)
{
    return a->GetEyeDistance() > b->GetEyeDistance();
}

void GrassArea::DebugDraw() const
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    if (m_pSurfaceNet != nullptr && m_pSurfaceNet->IsBuilt())
        m_pSurfaceNet->GetNet().DebugDraw(overlay);
    GrassBox::DebugDraw(m_AreaCorners, overlay);
    for (const auto& subArea : m_SubAreas)
        subArea->DebugDraw(overlay);
}

// Triangles are reordered within each sub area's own index run; the runs themselves stay where
// they are.
void GrassArea::SortTriangles(const D3DXVECTOR3& point, bool farFirst)
{
    // The sort works on 16-bit index lists; an area that needed 32-bit indices keeps
    // its order.
    if (!m_bCreated || m_IndexSize != static_cast<int32_t>(sizeof(uint16_t)))
        return;
    const uint8_t* vertices = m_VertexRange->GetData(false);
    auto* indices = reinterpret_cast<uint16_t*>(m_IndexRange->GetData(true));
    const D3DXMATRIX& world = m_Params.grassSurface->GetWorldMatrix();
    std::vector<float> distances;
    size_t firstIndex = 0;
    for (const auto& subArea : m_SubAreas) {
        const auto triangles = static_cast<uint32_t>(subArea->GetBladeCount() * m_PrimitivesPerBladeGroup);
        SortTrianglesByDistance(point, world, farFirst, vertices, static_cast<uint32_t>(m_TotalVertices),
                                static_cast<uint32_t>(m_VertexSize), indices + firstIndex, triangles,
                                distances);
        // Advances by the run that Scatter wrote for this sub area. With 6 indices per group and 5
        // groups in the first sub area, the second starts at index 30. Changing the order of
        // m_SubAreas without rebuilding the indices would break this match.
        firstIndex += static_cast<size_t>(subArea->GetBladeCount()) * m_IndicesPerBladeGroup;
    }
}
