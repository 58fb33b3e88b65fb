// The units' path search over the links of the net: a breadth-first wave from the start
// that marks every node with its step count, the walk back from the target along falling
// marks, and the thinning of the node list.
#include "Nature/RegularNet.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Larger than any wave's mark, so the trace-back never takes an unreached node for a step nearer
// to the start.
constexpr int32_t kUnreached = INT_MAX;
// Differs from kUnreached, so the wave does not mark the start again, and lies below the first
// wave's mark of 1.
constexpr int32_t kStartMark = -1;
// The default thinning keeps nodes farther apart than this many mean cell sizes.
constexpr float kSmoothingCells = 1.5f;
// Slopes steeper than this keep their nodes in the slope thinning.
constexpr float kSlopeLimitRadians = 0.08726646f;

float Distance(const RegularNet::Node* a, const RegularNet::Node* b)
{
    const D3DXVECTOR3 between = b->GetPosition() - a->GetPosition();
    return D3DXVec3Length(&between);
}

} // namespace

bool RegularNet::FindPath(Node* start, Node* target, std::vector<Node*>& path, bool smooth)
{
    if (start == nullptr || target == nullptr || start == target)
        return false;
    m_bSearchState = false;
    for (Row& row : m_Rows)
        for (std::unique_ptr<Node>& node : row)
            if (node != nullptr)
                node->SetSearchMark(kUnreached);
    m_WorkList0.clear();
    m_WorkList1.clear();
    m_WorkList0.push_back(start);
    start->SetSearchMark(kStartMark);
    // Each turn handles one ring of nodes. The loop ends when a wave finds nothing new or when
    // ExpandWave empties both lists at the target; m_bSearchState tells the two apart.
    for (int32_t mark = 1; !m_WorkList0.empty(); ++mark)
        ExpandWave(mark, target);
    if (!m_bSearchState)
        return false;
    TraceBack(start, target, path);
    // The option selects the thinning by slope; otherwise distance decides, and cells of 10 x 10
    // give a threshold of 30.
    if (smooth && s_bPathSearchOption)
        SmoothPathBySlope(path);
    else if (smooth)
        SmoothPath(path, (m_CellWidth + m_CellHeight) * kSmoothingCells);
    return true;
}

void RegularNet::ExpandWave(int32_t mark, const Node* target)
{
    for (Node* node : m_WorkList0) {
        for (int index = 0; index < node->GetLinkCount(); ++index) {
            Node* neighbour = node->GetLink(index).target;
            // The first mark stays, so a node's mark is the smallest number of links from the
            // start.
            if (neighbour->GetSearchMark() != kUnreached)
                continue;
            neighbour->SetSearchMark(mark);
            m_WorkList1.push_back(neighbour);
            if (neighbour == target) {
                // Clearing the list being looped over is possible only because the return follows
                // before the loop advances.
                m_WorkList0.clear();
                m_WorkList1.clear();
                m_bSearchState = true;
                return;
            }
        }
    }
    std::swap(m_WorkList0, m_WorkList1);
    m_WorkList1.clear();
}

RegularNet::Node* RegularNet::ChooseStep(const Node* start, Node* current) const
{
    if (current == start)
        return current;
    // A step back goes to a lower mark, so the path keeps the fewest links and weights only choose
    // between equally short ones. From mark 3, with two neighbours of mark 2 and weights 1 and 4,
    // the step goes to the one with weight 1, the node with more links.
    const int32_t below = current->GetSearchMark() - 1;
    Node* best = nullptr;
    float bestCost = 0.0f;
    for (int index = 0; index < current->GetLinkCount(); ++index) {
        const Link link = current->GetLink(index);
        Node* neighbour = link.target;
        if (neighbour == start)
            return neighbour;
        const int32_t mark = neighbour->GetSearchMark();
        if (s_bPathSearchOption) {
            if (mark > below)
                continue;
            if (best == nullptr || mark < best->GetSearchMark() ||
                (mark == best->GetSearchMark() && link.weight < bestCost)) {
                best = neighbour;
                bestCost = link.weight;
            }
        } else if (mark == below && (best == nullptr || link.weight < bestCost)) {
            best = neighbour;
            bestCost = link.weight;
        }
    }
    return best;
}

void RegularNet::TraceBack(Node* start, Node* target, std::vector<Node*>& path) const
{
    // Only the part appended from here on is turned round; nodes the caller already had in the
    // path keep their order.
    const size_t first = path.size();
    Node* current = target;
    while (current != start) {
        path.push_back(current);
        // Every reached node lists the node that reached it (the links are symmetric), so
        // a step always exists; none would mean a net built some other way.
        current = ChooseStep(start, current);
        if (current == nullptr)
            break;
    }
    path.push_back(start);
    std::reverse(path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
}

bool RegularNet::IsShortcut(const Node* from, const Node* to, float threshold)
{
    return Distance(from, to) < threshold;
}

int RegularNet::SmoothPath(std::vector<Node*>& path, float threshold) const
{
    size_t anchor = 0;
    size_t middle = 1;
    while (middle + 1 < path.size()) {
        // After an erase the next node slides into the middle index and is tested against the same
        // anchor. Nodes in a line at 0, 10, 20, 30, 40 with threshold 30: 10 goes (0 to 20), 20
        // stays (0 to 30 is not below 30), 30 goes (20 to 40), leaving 0, 20, 40.
        if (IsShortcut(path[anchor], path[middle + 1], threshold)) {
            path.erase(path.begin() + static_cast<std::ptrdiff_t>(middle));
        } else {
            anchor = middle;
            ++middle;
        }
    }
    return static_cast<int>(path.size());
}

bool RegularNet::SmoothPathOnce(std::vector<Node*>& path, float threshold) const
{
    bool removed = false;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        if (!IsShortcut(path[i - 1], path[i + 1], threshold))
            continue;
        // The index moves on even after an erase, so the node that slides into this place is not
        // tested as a middle node in this pass.
        path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        if (i + 1 >= path.size())
            return true;
    }
    return removed;
}

void RegularNet::SmoothPathBySlope(std::vector<Node*>& path)
{
    const size_t n = path.size();
    if (n < 3)
        return;
    std::vector<Node*>& copy = m_SmoothingCopy;
    copy.assign(path.begin(), path.end());
    path.clear();
    path.push_back(copy[0]);
    const float cellDiagonal = std::sqrt(m_CellHeight * m_CellHeight + m_CellWidth * m_CellWidth);
    // The z of a step of length 1 is the sine of its slope, so the limit is turned into a sine
    // once and no angle is computed per node.
    const float slopeLimit = std::sin(kSlopeLimitRadians);
    size_t last = 0;
    for (size_t k = 2; k + 2 <= n; ++k) {
        const D3DXVECTOR3 anchor = path.back()->GetPosition();
        D3DXVECTOR3 step = copy[k]->GetPosition() - anchor;
        const float length = D3DXVec3Length(&step);
        // Nothing is decided within one cell diagonal of the last kept node. This also keeps the
        // division below away from zero.
        if (length <= cellDiagonal)
            continue;
        step /= length;
        if (std::fabs(step.z) > slopeLimit) {
            path.push_back(copy[k]);
            last = k;
            continue;
        }
        // Probes lie at most one cell diagonal apart. For length 40 and cells of 10 x 10 (diagonal
        // 14.14) there are 3 steps, probed at 13.3 and 26.7; the ends are nodes themselves and are
        // not probed.
        const int steps = static_cast<int>(std::ceil(length / cellDiagonal));
        bool onSurface = true;
        for (int j = 1; j < steps && onSurface; ++j)
            onSurface =
                IsCellComplete(anchor + step * (static_cast<float>(j) * length / static_cast<float>(steps)));
        if (onSurface)
            continue;
        // Around a gap the original nodes from k - 2 to k + 2 are kept, leaving out those already
        // in the path, which `last` tells. With last = 0 and k = 4, nodes 2 to 6 go in and the
        // loop resumes at 7; with k = 2, node 0 is already there and 1 to 4 go in.
        if (last + 2 < k)
            path.push_back(copy[k - 2]);
        if (last + 1 < k)
            path.push_back(copy[k - 1]);
        for (size_t i = k; i <= k + 2 && i < n; ++i)
            path.push_back(copy[i]);
        last = k + 2;
        k += 2;
    }
    // The last node may already be in from the failed straight step before it.
    if (path.back() != copy[n - 1])
        path.push_back(copy[n - 1]);
}

bool RegularNet::FindPathFromPosition(const D3DXVECTOR3& position, Node* target, std::vector<Node*>& path,
                                      bool smooth)
{
    Node* nearest = FindNodeTowards(position, target);
    if (nearest == nullptr)
        return false;
    // FindPath refuses a start equal to the target, so standing next to the target is answered
    // here with a path of one node.
    if (nearest == target) {
        path.push_back(nearest);
        return true;
    }
    return FindPath(nearest, target, path, smooth);
}
