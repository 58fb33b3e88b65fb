// Positions on the units' net: the cell of a point, the node nearest to it or towards a
// target, whole cells and segments on the surface, reachability and random nodes in a
// ring of cells.
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/RegularNet.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

// Rows and columns farther out than this are outside any grid; the limit leaves room
// for the neighbour arithmetic of the searches.
constexpr double kGridReach = 1 << 30;

// Truncation runs towards zero, not downwards, so a point less than one pitch before the origin
// still counts as index 0: offset -3 at pitch 10 gives -0.3 and then 0, while offset -13 gives -1.
std::optional<int> GridIndex(float offset, float pitch)
{
    const double quotient = std::trunc(static_cast<double>(offset) / static_cast<double>(pitch));
    // This test must come before the cast, because converting a double that int cannot hold is
    // undefined. A pitch of zero ends here too, as its quotient is infinite or NaN.
    if (!std::isfinite(quotient) || std::fabs(quotient) > kGridReach)
        return std::nullopt;
    return static_cast<int>(quotient);
}

bool IsZero(const D3DXVECTOR3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 between = b - a;
    return D3DXVec3Length(&between);
}

} // namespace

// Rows follow y and columns follow x. With origin 100 and width 10, x = 137 gives column 3. The
// result is not clamped to the grid: negative indices and indices past the last row or column come
// back as they are, so a caller that needs a cell inside the grid has to compare it with the
// counts.
std::optional<RegularNet::Cell> RegularNet::FindCell(float x, float y) const
{
    const std::optional<int> row = GridIndex(y - m_OriginY, m_CellHeight);
    const std::optional<int> column = GridIndex(x - m_OriginX, m_CellWidth);
    if (!row || !column)
        return std::nullopt;
    return Cell{*row, *column};
}

// Scores the corners of the cell around the position by the cosine between the way to the target
// and the way to the corner, and takes the highest. Height counts in the angle but not in the
// choice of cell. The result is null without a target or when the position is exactly the
// target's.
RegularNet::Node* RegularNet::FindNodeTowards(const D3DXVECTOR3& position, const Node* target)
{
    if (target == nullptr)
        return nullptr;
    const D3DXVECTOR3 towards = target->GetPosition() - position;
    if (IsZero(towards))
        return nullptr;
    const std::optional<Cell> cell = FindCell(position.x, position.y);
    if (!cell)
        return FindNearestNode(position);
    const std::array<Node*, 4> corners = {
        GetNode(cell->row, cell->column), GetNode(cell->row, cell->column + 1),
        GetNode(cell->row + 1, cell->column + 1), GetNode(cell->row + 1, cell->column)};
    Node* best = nullptr;
    // Starting at zero shuts out corners that lie behind, since their cosine is negative. If no
    // corner scores zero or more, best stays null and the nearest node is used instead.
    float bestScore = 0.0f;
    const float towardsLength = D3DXVec3Length(&towards);
    for (Node* corner : corners) {
        if (corner == nullptr)
            continue;
        const D3DXVECTOR3 toCorner = corner->GetPosition() - position;
        // Standing exactly on a corner settles the search whatever the direction, and leaving here
        // avoids a division by a zero length below.
        if (IsZero(toCorner))
            return corner;
        // For towards (10, 0, 0) and toCorner (3, 4, 0) this is 30 / (10 * 5) = 0.6.
        const float score = D3DXVec3Dot(&towards, &toCorner) / (towardsLength * D3DXVec3Length(&toCorner));
        // A later corner wins a tie.
        if (score >= bestScore) {
            best = corner;
            bestScore = score;
        }
    }
    return best != nullptr ? best : FindNearestNode(position);
}

// Nearest is meant in cells, not in exact distance: the node at the cell's own indices wins first,
// then the first one met in growing square rings around it. Only the scan for far-out positions
// compares real distances.
RegularNet::Node* RegularNet::FindNearestNode(const D3DXVECTOR3& position)
{
    BuildFlatList();
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    const std::optional<Cell> cell = FindCell(position.x, position.y);
    const bool outside =
        !cell || cell->row < 0 || cell->row >= rows || cell->column < 0 || cell->column >= columns;
    if (outside) {
        bool farOut = !cell;
        if (cell) {
            const int64_t rowsOut = cell->row < 0 ? -int64_t{cell->row} : int64_t{cell->row} - rows;
            const int64_t columnsOut =
                cell->column < 0 ? -int64_t{cell->column} : int64_t{cell->column} - columns;
            const int64_t out = std::max(rowsOut, columnsOut);
            // The full scan starts once the squared number of cells outside reaches the number of
            // nodes. With 100 nodes, column -9 gives 81 and still searches in rings, while column
            // -10 gives 100 and scans the list. The 64-bit type holds the square of even the
            // farthest index.
            farOut = out * out >= static_cast<int64_t>(m_FlatList.size());
        }
        // Far away every ring would be empty for long: the nearest node of all.
        if (farOut) {
            Node* nearest = nullptr;
            float nearestDistance = FLT_MAX;
            for (Node* node : m_FlatList) {
                const float distance = Distance(node->GetPosition(), position);
                if (nearest == nullptr || distance < nearestDistance) {
                    nearest = node;
                    nearestDistance = distance;
                }
            }
            return nearest;
        }
    }
    // The cell has a value here, because a missing one sets farOut and has already returned.
    const int r = cell->row;
    const int c = cell->column;
    if (Node* node = GetNode(r, c))
        return node;
    const int lastRing = std::max(rows, columns);
    for (int k = 1;; ++k) {
        // The two full rows of the ring come first, then the side columns without the corners
        // already tried. Around (5, 5) with k = 1 the order starts (4, 4), (6, 4), (4, 5) and ends
        // (5, 4), (5, 6), so a diagonal neighbour can win over one at the side.
        for (int j = c - k; j <= c + k; ++j) {
            if (Node* node = GetNode(r - k, j))
                return node;
            if (Node* node = GetNode(r + k, j))
                return node;
        }
        for (int i = r - k + 1; i <= r + k - 1; ++i) {
            if (Node* node = GetNode(i, c - k))
                return node;
            if (Node* node = GetNode(i, c + k))
                return node;
        }
        if (k > lastRing)
            return nullptr;
    }
}

bool RegularNet::IsCellComplete(const D3DXVECTOR3& position) const
{
    const std::optional<Cell> cell = FindCell(position.x, position.y);
    if (!cell)
        return false;
    return GetNode(cell->row, cell->column) != nullptr && GetNode(cell->row, cell->column + 1) != nullptr &&
           GetNode(cell->row + 1, cell->column + 1) != nullptr &&
           GetNode(cell->row + 1, cell->column) != nullptr;
}

// Samples the segment at equal steps and asks for a complete cell at each sample. The start is not
// tested but the end is: from x = 0 to 30 in 3 steps, the points at 10, 20 and 30 are checked.
// Gaps between samples go unnoticed, so the step count has to suit the cell size.
bool RegularNet::IsSegmentOnSurface(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int steps) const
{
    if (steps < 1)
        return true;
    const D3DXVECTOR3 step = (to - from) / static_cast<float>(steps);
    D3DXVECTOR3 point = from;
    for (int i = 1; i <= steps; ++i) {
        point += step;
        if (!IsCellComplete(point))
            return false;
    }
    return true;
}

// Searches a path from the first node to each of the others and stops at the first failure, so the
// cost grows by one path search per node. The paths themselves are thrown away.
bool RegularNet::AllNodeReachable()
{
    BuildFlatList();
    if (m_FlatList.empty()) {
        LogPrintf("Error at RegularNet::AllNodeReachable nodes list is empty.\n");
        return false;
    }
    std::vector<Node*> scratch;
    for (size_t i = 1; i < m_FlatList.size(); ++i) {
        scratch.clear();
        if (!FindPath(m_FlatList.front(), m_FlatList[i], scratch, false)) {
            LogPrintf("Warning not all nodes are reachable.\n");
            return false;
        }
    }
    return true;
}

// Distances run in the plane from the node position of the centre's cell, not from the centre
// itself, and both radii are inclusive. A minimum of zero therefore lets that cell's own node be
// chosen.
RegularNet::Node* RegularNet::GetRandomNodeInRange(float minRadius, float maxRadius,
                                                   const D3DXVECTOR3& centre)
{
    const std::optional<Cell> cell = FindCell(centre.x, centre.y);
    if (!cell || std::isnan(minRadius) || std::isnan(maxRadius) || GetRowCount() == 0)
        return nullptr;
    // The candidate rows and columns, worked out in double so that no radius overflows.
    const auto span = [](int centreIndex, float radius, float pitch, int count, int& low, int& high) {
        // With centre index 5, radius 25, pitch 10 and 20 rows, the reach is 2.5 and the span is 2
        // to 7. An infinite radius simply gives the whole grid.
        const double reach = static_cast<double>(radius) / static_cast<double>(pitch);
        const double first = std::max(std::trunc(centreIndex - reach), 0.0);
        const double last = std::min(std::trunc(centreIndex + reach), static_cast<double>(count - 1));
        if (!(first <= last))
            return false;
        low = static_cast<int>(first);
        high = static_cast<int>(last);
        return true;
    };
    int rowLow = 0;
    int rowHigh = 0;
    int columnLow = 0;
    int columnHigh = 0;
    if (!span(cell->row, maxRadius, m_CellHeight, GetRowCount(), rowLow, rowHigh) ||
        !span(cell->column, maxRadius, m_CellWidth, GetColumnCount(), columnLow, columnHigh))
        return nullptr;
    // The spans describe a rectangle, so this test cuts it down to the ring. In the example above,
    // row 2 lies 30 away and drops out.
    const auto qualifies = [&](int row, int column) {
        if (GetNode(row, column) == nullptr)
            return false;
        const float dy = static_cast<float>(row - cell->row) * m_CellHeight;
        const float dx = static_cast<float>(column - cell->column) * m_CellWidth;
        const float distance = std::sqrt(dy * dy + dx * dx);
        return minRadius <= distance && distance <= maxRadius;
    };
    // Counted first and then walked to the chosen one, so that nothing is allocated.
    int count = 0;
    for (int column = columnLow; column <= columnHigh; ++column)
        for (int row = rowLow; row <= rowHigh; ++row)
            count += qualifies(row, column) ? 1 : 0;
    if (count == 0)
        return nullptr;
    // Both walks must keep the same order and test for the countdown to work: a value of 2 passes
    // over two qualifying nodes and returns the third.
    int chosen = crt::rand() % count;
    for (int column = columnLow; column <= columnHigh; ++column)
        for (int row = rowLow; row <= rowHigh; ++row)
            if (qualifies(row, column) && chosen-- == 0)
                return GetNode(row, column);
    return nullptr;
}
