/*
 * Builds and owns the grid: Init lays out empty slots, AddNode fills them, and BuildLinks then
 * connects the neighbours and sets the weights. The slots in m_Rows own the nodes, while links,
 * flat list, work lists and collections hold plain pointers that have to be dropped before a node
 * is destroyed. The flat list is taken once, at its first use, so the nodes belong in the grid
 * before anything asks for it.
 */
#include "Nature/RegularNet.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Nature/NodeCollection.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cfloat>

namespace {

// Link weights are this minus the target's link count: 1 for a node with all eight
// neighbours, more for nodes at the edge of the surface.
constexpr float kLinkWeightBase = 9.0f;
const D3DXCOLOR kLinkColor(1.0f, 1.0f, 1.0f, 1.0f);

} // namespace

// --- Node --------------------------------------------------------------------------------

RegularNet::Node::Node(const D3DXVECTOR3& position) : m_Position(position), m_Value(FLT_MAX)
{
    m_Links.reserve(kMaxLinks);
}

RegularNet::Link RegularNet::Node::GetLink(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        return {};
    return m_Links[index];
}

void RegularNet::Node::SetLinkWeight(int index, float weight)
{
    if (index >= 0 && index < GetLinkCount())
        m_Links[index].weight = weight;
}

void RegularNet::Node::RemoveLinksTo(const Node* target)
{
    std::erase_if(m_Links, [target](const Link& link) { return link.target == target; });
}

// --- grid --------------------------------------------------------------------------------

RegularNet::RegularNet() : m_MinHeight(FLT_MAX), m_MaxHeight(-FLT_MAX) {}

RegularNet::~RegularNet() = default;

void RegularNet::Init(float originX, float originY, float sizeX, float sizeY, int nodesX, int nodesY)
{
    DestroyNodes();
    m_CellsX = nodesX - 1;
    m_CellsY = nodesY - 1;
    m_OriginX = originX;
    m_OriginY = originY;
    m_SizeX = sizeX;
    m_SizeY = sizeY;
    // Nodes sit on the cell borders, so a side of 5 nodes has 4 cells, and 100 units give cells of
    // 25.
    m_CellWidth = sizeX / static_cast<float>(m_CellsX);
    m_CellHeight = sizeY / static_cast<float>(m_CellsY);
    if (m_CellsX <= 0 || m_CellsY <= 0)
        return;
    m_Rows.resize(nodesY);
    for (Row& row : m_Rows)
        row.resize(nodesX);
}

void RegularNet::AddNode(int row, int column, float height)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || column < 0 ||
        column >= static_cast<int>(m_Rows[row].size()))
        return;
    std::unique_ptr<Node>& slot = m_Rows[row][column];
    // The old node has to be alive here, as ForgetNode reads its links; the assignment below
    // destroys it. The new node has no links until BuildLinks runs.
    if (slot != nullptr)
        ForgetNode(slot.get());
    // Columns run along x and rows along y: with cells of 25 and the origin at 0, row 2, column 3
    // lies at (75, 50).
    slot = std::make_unique<Node>(D3DXVECTOR3(static_cast<float>(column) * m_CellWidth + m_OriginX,
                                              static_cast<float>(row) * m_CellHeight + m_OriginY, height));
    m_MinHeight = std::min(m_MinHeight, height);
    m_MaxHeight = std::max(m_MaxHeight, height);
}

void RegularNet::RemoveNode(int row, int column)
{
    const Node* node = GetNode(row, column);
    if (node == nullptr)
        return;
    ForgetNode(node);
    m_Rows[row][column].reset();
}

RegularNet::Node* RegularNet::GetNode(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || column < 0 ||
        column >= static_cast<int>(m_Rows[row].size()))
        return nullptr;
    return m_Rows[row][column].get();
}

void RegularNet::ForgetNode(const Node* node)
{
    // BuildLinks makes links in both directions, so the node's own targets are the nodes that
    // point back at it, and the grid need not be searched.
    for (int index = 0; index < node->GetLinkCount(); ++index)
        node->GetLink(index).target->RemoveLinksTo(node);
    std::erase(m_FlatList, node);
    std::erase(m_WorkList0, node);
    std::erase(m_WorkList1, node);
    for (const std::unique_ptr<NodeCollection>& collection : m_NodeCollections)
        collection->RemoveNode(node);
}

// The collections themselves are destroyed, not just emptied, so they have to be created after
// Init or Load, and pointers to them end with the old grid. Dropping the flag makes the next
// BuildFlatList read the new one.
void RegularNet::DestroyNodes()
{
    m_FlatList.clear();
    m_bFlatListBuilt = false;
    m_WorkList0.clear();
    m_WorkList1.clear();
    // Collections hold nodes of the grid being destroyed.
    ClearNodeCollections();
    m_Rows.clear();
}

// --- links and lists -------------------------------------------------------------------

void RegularNet::BuildLinks()
{
    for (Row& row : m_Rows)
        for (std::unique_ptr<Node>& node : row)
            if (node != nullptr)
                node->ClearLinks();
    for (int row = 0; row < static_cast<int>(m_Rows.size()); ++row)
        for (int column = 0; column < static_cast<int>(m_Rows[row].size()); ++column)
            if (m_Rows[row][column] != nullptr)
                LinkNeighbours(row, column);
    // A separate pass, because a weight depends on the target's final link count. In a full grid
    // of at least 3 x 3 nodes, entering an inner node (8 links) costs 1, a side node (5 links) 4
    // and a corner (3 links) 6.
    for (Row& row : m_Rows)
        for (std::unique_ptr<Node>& node : row) {
            if (node == nullptr)
                continue;
            for (int index = 0; index < node->GetLinkCount(); ++index)
                node->SetLinkWeight(
                    index, kLinkWeightBase - static_cast<float>(node->GetLink(index).target->GetLinkCount()));
        }
}

void RegularNet::LinkNeighbours(int row, int column)
{
    Node* node = GetNode(row, column);
    const auto link = [node](Node* target) {
        if (target == nullptr)
            return;
        const D3DXVECTOR3 between = target->GetPosition() - node->GetPosition();
        // The length is provisional: BuildLinks overwrites it once the link counts are known.
        node->AddLink(D3DXVec3Length(&between), target);
    };
    // The orthogonal links go in before the diagonals, and ChooseStep keeps the first of equally
    // cheap links, so this order settles ties in the path search.
    Node* above = GetNode(row - 1, column);
    Node* right = GetNode(row, column + 1);
    Node* below = GetNode(row + 1, column);
    Node* left = GetNode(row, column - 1);
    for (Node* neighbour : {above, right, below, left})
        link(neighbour);
    // A diagonal only where both orthogonal steps to it exist.
    for (const auto& [side, sideRow] : {std::pair{above, row - 1}, std::pair{below, row + 1}}) {
        // Node (2,2) links to (1,1) only if (1,2) and (2,1) exist. Seen from (1,1) the same two
        // nodes are tested, which keeps diagonal links symmetric, as ForgetNode and TraceBack
        // need.
        if (side == nullptr)
            continue;
        if (left != nullptr)
            link(GetNode(sideRow, column - 1));
        if (right != nullptr)
            link(GetNode(sideRow, column + 1));
    }
}

void RegularNet::BuildFlatList()
{
    if (m_bFlatListBuilt)
        return;
    for (Row& row : m_Rows)
        for (std::unique_ptr<Node>& node : row)
            if (node != nullptr)
                m_FlatList.push_back(node.get());
    m_bFlatListBuilt = true;
}

void RegularNet::ResetNodeValues()
{
    BuildFlatList();
    for (Node* node : m_FlatList)
        node->ResetValue();
}

RegularNet::Node* RegularNet::GetRandomNode()
{
    BuildFlatList();
    if (m_FlatList.empty())
        return nullptr;
    return m_FlatList[static_cast<size_t>(crt::rand()) % m_FlatList.size()];
}

NodeCollection* RegularNet::AddNodeCollection(const std::string& name)
{
    m_NodeCollections.push_back(std::make_unique<NodeCollection>(name, this));
    return m_NodeCollections.back().get();
}

void RegularNet::ClearNodeCollections()
{
    m_NodeCollections.clear();
}

void RegularNet::Clear()
{
    DestroyNodes();
    // Clearing a vector keeps its capacity, so the memory is given up separately.
    m_NodeCollections.shrink_to_fit();
    m_Rows.shrink_to_fit();
    m_FlatList.shrink_to_fit();
    m_WorkList0.shrink_to_fit();
    m_WorkList1.shrink_to_fit();
}

void RegularNet::DebugDraw(CDebugInfo& overlay) const
{
    for (const Row& row : m_Rows)
        for (const std::unique_ptr<Node>& node : row) {
            if (node == nullptr)
                continue;
            for (int index = 0; index < node->GetLinkCount(); ++index)
                overlay.DrawLine(node->GetPosition(), node->GetLink(index).target->GetPosition(), kLinkColor);
        }
}
