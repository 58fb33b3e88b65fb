// The surface net's searches and look-ups for the units: guarded by the built flag and
// passed on to the grid.
#include "Nature/SurfaceNet.h"

#include <array>
#include <utility>

bool SurfaceNet::IsValidPosition(float x, float y, D3DXVECTOR3& point)
{
    // The order matters: an unbuilt net is accepted with the point untouched, while a built one
    // writes the height as it answers.
    if (!m_bBuilt || GetSurfacePoint(x, y, &point))
        return true;
    // GetSurfacePoint writes nothing when it fails, so the point still has the caller's z, and the
    // distance below counts the height difference too.
    const RegularNet::Node* nearest = m_Net.FindNearestNode(point);
    if (nearest == nullptr)
        return false;
    const D3DXVECTOR3 between = nearest->GetPosition() - point;
    // With cells 2 by 3, a point up to 5 units from the node passes.
    return D3DXVec3Length(&between) <= m_Net.GetCellWidth() + m_Net.GetCellHeight();
}

RegularNet::Node* SurfaceNet::GetNode(int row, int column) const
{
    return m_bBuilt ? m_Net.GetNode(row, column) : nullptr;
}

RegularNet::Node* SurfaceNet::FindNodeNear(float x, float y) const
{
    if (!m_bBuilt)
        return nullptr;
    const std::optional<RegularNet::Cell> cell = m_Net.FindCell(x, y);
    if (!cell)
        return nullptr;
    // The cell's own node, the one above it, then round the cell's left side.
    static constexpr std::array<std::pair<int, int>, 9> kOffsets = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
    // The first node present in this order wins, even if a later one is closer. The offsets may
    // step outside the grid, for instance to row -1 from row 0, where GetNode has to answer null.
    for (const auto& [row, column] : kOffsets)
        if (RegularNet::Node* node = m_Net.GetNode(cell->row + row, cell->column + column))
            return node;
    return nullptr;
}

bool SurfaceNet::FindPath(RegularNet::Node* start, RegularNet::Node* target,
                          std::vector<RegularNet::Node*>& path, bool smooth)
{
    // These refusals come before the clear, so path keeps its earlier contents; read it only after
    // a true result.
    if (!m_bBuilt || start == nullptr || target == nullptr || start == target)
        return false;
    path.clear();
    return m_Net.FindPath(start, target, path, smooth);
}

bool SurfaceNet::FindPathFromPosition(const D3DXVECTOR3& position, RegularNet::Node* target,
                                      std::vector<RegularNet::Node*>& path, bool smooth)
{
    if (!m_bBuilt)
        return false;
    // Only the built flag is tested here; position and target go to the grid as given.
    path.clear();
    return m_Net.FindPathFromPosition(position, target, path, smooth);
}

RegularNet::Node* SurfaceNet::GetRandomNode()
{
    return m_bBuilt ? m_Net.GetRandomNode() : nullptr;
}

RegularNet::Node* SurfaceNet::GetRandomNodeInRange(float minRadius, float maxRadius,
                                                   const D3DXVECTOR3& centre)
{
    return m_bBuilt ? m_Net.GetRandomNodeInRange(minRadius, maxRadius, centre) : nullptr;
}

float SurfaceNet::GetMinHeight() const
{
    // 0 can also be a real height, so use IsBuilt to tell the two cases apart.
    return m_bBuilt ? m_Net.GetMinHeight() : 0.0f;
}

void SurfaceNet::DebugDraw(CDebugInfo& overlay, int /*option*/) const
{
    if (m_bBuilt)
        m_Net.DebugDraw(overlay);
}
