// The grid of a surface net built in code: slots, links and their weights, the flat
// list with its random pick, node collections, removal and clearing.
#include "Nature/RegularNet.h"
#include "Nature/NodeCollection.h"
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

namespace {

using Slot = std::pair<int, int>;

// A 5 x 5 node grid 10 apart from (-30, -20), height row + column / 10, with the given
// slots left empty, linked.
void FillGrid(RegularNet& net, const std::vector<Slot>& empty = {})
{
    // Five nodes a side make four cells, so 40 / 4 gives the spacing of 10.
    net.Init(-30.0f, -20.0f, 40.0f, 40.0f, 5, 5);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            if (std::find(empty.begin(), empty.end(), Slot{row, column}) == empty.end())
                net.AddNode(row, column, static_cast<float>(row) + static_cast<float>(column) / 10.0f);
    // Links join nodes that are already there, so this comes after the last AddNode.
    net.BuildLinks();
}

// Turns the position of each link's target back into its slot, keeping the link order. It reverses
// the origin and spacing of FillGrid and fits only nets made by it: x = -10, y = 0 is row 2,
// column 2. The slot asked for must hold a node.
std::vector<Slot> LinkTargets(const RegularNet& net, int row, int column)
{
    std::vector<Slot> targets;
    const RegularNet::Node* node = net.GetNode(row, column);
    for (int index = 0; index < node->GetLinkCount(); ++index) {
        const D3DXVECTOR3& at = node->GetLink(index).target->GetPosition();
        targets.emplace_back(static_cast<int>((at.y + 20.0f) / 10.0f),
                             static_cast<int>((at.x + 30.0f) / 10.0f));
    }
    return targets;
}

TEST(RegularNetGrid, InitPlacesNodesAndTracksTheHeightRange)
{
    RegularNet net;
    // The empty range is inverted, so the first height added becomes both min and max.
    EXPECT_EQ(net.GetMinHeight(), FLT_MAX);
    EXPECT_EQ(net.GetMaxHeight(), -FLT_MAX);
    // The last two arguments count nodes, columns first: 4 by 3 nodes make 3 by 2 cells, each 30 /
    // 3 by 20 / 2.
    net.Init(5.0f, -5.0f, 30.0f, 20.0f, 4, 3);
    EXPECT_EQ(net.GetCellsX(), 3);
    EXPECT_EQ(net.GetCellsY(), 2);
    EXPECT_EQ(net.GetCellWidth(), 10.0f);
    EXPECT_EQ(net.GetCellHeight(), 10.0f);
    EXPECT_EQ(net.GetMaxX(), 35.0f);
    EXPECT_EQ(net.GetMaxY(), 15.0f);

    // Row comes before column here, while x follows the column: x = 5 + 3 * 10 = 35 and y = -5 + 2
    // * 10 = 15.
    net.AddNode(2, 3, 4.0f);
    net.AddNode(0, 1, -1.5f);
    // One step outside on each of the four sides. The height of 100 must not reach the range
    // either, which the max of 4 below confirms.
    for (const Slot& outside : {Slot{3, 0}, Slot{0, 4}, Slot{-1, 0}, Slot{0, -1}}) {
        net.AddNode(outside.first, outside.second, 100.0f);
        EXPECT_EQ(net.GetNode(outside.first, outside.second), nullptr);
    }
    EXPECT_EQ(net.GetMaxHeight(), 4.0f);
    EXPECT_EQ(net.GetMinHeight(), -1.5f);
    const RegularNet::Node* node = net.GetNode(2, 3);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPosition(), D3DXVECTOR3(35.0f, 15.0f, 4.0f));
    EXPECT_EQ(node->GetValue(), FLT_MAX);
    EXPECT_EQ(node->GetSearchMark(), 0);
    EXPECT_EQ(net.GetNode(1, 1), nullptr);

    // A removed node leaves the height range as it was.
    net.RemoveNode(2, 3);
    // Removing from a slot that is already empty does nothing.
    net.RemoveNode(2, 3);
    EXPECT_EQ(net.GetNode(2, 3), nullptr);
    EXPECT_EQ(net.GetMaxHeight(), 4.0f);

    RegularNet flat;
    // One column means zero cells across, and such a net takes no nodes even at slot (0, 0).
    flat.Init(0.0f, 0.0f, 10.0f, 10.0f, 1, 5);
    flat.AddNode(0, 0, 1.0f);
    EXPECT_EQ(flat.GetNode(0, 0), nullptr) << "no slots without cells";
}

TEST(RegularNetLinks, CountsOrderAndWeights)
{
    RegularNet net;
    FillGrid(net);
    EXPECT_EQ(net.GetNode(2, 2)->GetLinkCount(), 8);
    EXPECT_EQ(net.GetNode(0, 0)->GetLinkCount(), 3);
    EXPECT_EQ(net.GetNode(0, 2)->GetLinkCount(), 5);
    EXPECT_EQ(net.GetNode(4, 4)->GetLinkCount(), 3);
    // Orthogonal first (up, right, down, left), then the diagonals under up, then under down.
    EXPECT_EQ(LinkTargets(net, 2, 2),
              (std::vector<Slot>{{1, 2}, {2, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 3}, {3, 1}, {3, 3}}));
    EXPECT_EQ(LinkTargets(net, 0, 0), (std::vector<Slot>{{0, 1}, {1, 0}, {1, 1}}));
    // Each weight is 9 minus the target's link count: 1 for interior targets.
    const RegularNet::Node* centre = net.GetNode(2, 2);
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(centre->GetLink(index).weight, 1.0f) << index;
    const RegularNet::Node* inner = net.GetNode(1, 1);
    EXPECT_EQ(LinkTargets(net, 1, 1)[0], (Slot{0, 1}));
    EXPECT_EQ(inner->GetLink(0).weight, 4.0f); // an edge node: five links
    EXPECT_EQ(LinkTargets(net, 1, 1)[4], (Slot{0, 0}));
    EXPECT_EQ(inner->GetLink(4).weight, 6.0f); // a corner: three links

    // Building again gives the same links, not twice as many.
    net.BuildLinks();
    EXPECT_EQ(centre->GetLinkCount(), 8);

    // An index outside the links gives an empty link with a null target, so callers can test the
    // target instead of the count.
    const RegularNet::Link past = centre->GetLink(8);
    EXPECT_EQ(past.target, nullptr);
    EXPECT_EQ(past.weight, 0.0f);
    EXPECT_EQ(centre->GetLink(-1).target, nullptr);
    // Index 8 is one past the last link, and writing to it is ignored. The next call shows that a
    // valid index does take the weight.
    net.GetNode(2, 2)->SetLinkWeight(8, 5.0f);
    net.GetNode(2, 2)->SetLinkWeight(0, 5.0f);
    EXPECT_EQ(centre->GetLink(0).weight, 5.0f);
}

// A diagonal link needs both orthogonal neighbours it passes between. From (1, 2) to (2, 1) the
// left neighbour exists but the one below is the hole, so the link is left out.
TEST(RegularNetLinks, AnEmptySlotIsNeverLinkedNorBridgedDiagonally)
{
    RegularNet net;
    FillGrid(net, {{2, 2}});
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            if (net.GetNode(row, column) == nullptr)
                continue;
            for (const Slot& target : LinkTargets(net, row, column))
                EXPECT_NE(target, (Slot{2, 2})) << row << ", " << column;
        }
    // Above the hole: no diagonals downwards, as its down neighbour is missing.
    EXPECT_EQ(LinkTargets(net, 1, 2), (std::vector<Slot>{{0, 2}, {1, 3}, {1, 1}, {0, 1}, {0, 3}}));
    // Beside the hole: no diagonals on its side.
    EXPECT_EQ(LinkTargets(net, 2, 1), (std::vector<Slot>{{1, 1}, {3, 1}, {2, 0}, {1, 0}, {3, 0}}));
}

TEST(RegularNetLinks, RemovingALinkedNodeDropsEveryPointerToIt)
{
    RegularNet net;
    FillGrid(net);
    EXPECT_EQ(net.GetRandomNode() != nullptr, true); // builds the flat list
    NodeCollection* collection = net.AddNodeCollection("Centre");
    collection->AddNode(net.GetNode(2, 2));
    collection->AddNode(net.GetNode(0, 0));
    // The work lists hold bare node pointers as well, so removal has to clean them along with
    // links, collections and the flat list.
    net.GetWorkList(0).push_back(net.GetNode(2, 2));
    net.RemoveNode(2, 2);
    EXPECT_EQ(net.GetFlatNodeCount(), 24);
    // One of the eight links of (1, 1) led to the removed centre.
    EXPECT_EQ(net.GetNode(1, 1)->GetLinkCount(), 7);
    EXPECT_EQ(collection->GetNodeCount(), 1);
    EXPECT_TRUE(net.GetWorkList(0).empty());
    // Replacing a node is removing it first.
    net.AddNode(0, 0, 50.0f);
    // Slot (0, 1) had five links and lost the one to the old corner. The new node is not linked
    // until BuildLinks runs again.
    EXPECT_EQ(net.GetNode(0, 1)->GetLinkCount(), 4);
    // The new node does not inherit the old one's place in the collection.
    EXPECT_EQ(collection->GetNodeCount(), 0);
    EXPECT_EQ(net.GetNode(0, 0)->GetHeight(), 50.0f);
}

TEST(RegularNetRandom, PicksRandModCountOrNullWhenEmpty)
{
    RegularNet net;
    EXPECT_EQ(net.GetRandomNode(), nullptr);
    FillGrid(net, {{0, 0}, {4, 4}});
    crt::srand(1234);
    const int first = crt::rand(), second = crt::rand();
    // The same seed replays the two numbers drawn above, so the picks can be predicted. It also
    // shows that each pick uses exactly one number.
    crt::srand(1234);
    EXPECT_EQ(net.GetRandomNode(), net.GetFlatNode(first % 23));
    EXPECT_EQ(net.GetRandomNode(), net.GetFlatNode(second % 23));
    // 25 slots less the two empty corners.
    ASSERT_EQ(net.GetFlatNodeCount(), 23);
    EXPECT_EQ(net.GetFlatNode(0), net.GetNode(0, 1)) << "row-then-column order";
    // With (4, 4) left empty, the last node in order is (4, 3).
    EXPECT_EQ(net.GetFlatNode(22), net.GetNode(4, 3));

    NodeCollection collection("Meadow", &net);
    EXPECT_EQ(collection.GetRandomNode(), nullptr);
    for (const Slot& slot : {Slot{1, 1}, Slot{2, 3}, Slot{3, 0}})
        collection.AddNode(net.GetNode(slot.first, slot.second));
    crt::srand(99);
    const int pick = crt::rand();
    crt::srand(99);
    // Same rule as for the net, but over the collection's own three nodes.
    EXPECT_EQ(collection.GetRandomNode(), collection.GetNode(pick % 3));
    EXPECT_EQ(collection.GetName(), "Meadow");
    EXPECT_EQ(collection.GetOwner(), &net);
}

TEST(RegularNetLists, ValuesResetCollectionsAndClear)
{
    RegularNet net;
    FillGrid(net);
    EXPECT_EQ(net.GetNode(3, 3)->GetValue(), FLT_MAX);
    // Changes the starting value of FLT_MAX to zero, and leaves the flat list filled, as the count
    // of 25 shows.
    net.ResetNodeValues();
    EXPECT_EQ(net.GetFlatNodeCount(), 25);
    EXPECT_EQ(net.GetNode(3, 3)->GetValue(), 0.0f);
    EXPECT_FALSE(RegularNet::GetPathSearchOption());
    EXPECT_FALSE(net.GetSearchState());

    net.AddNodeCollection("A")->AddNode(net.GetNode(1, 1));
    net.AddNodeCollection("B");
    ASSERT_EQ(net.GetNodeCollectionCount(), 2);
    // Collections keep the order they were added in.
    EXPECT_EQ(net.GetNodeCollection(1)->GetName(), "B");
    net.ClearNodeCollections();
    EXPECT_EQ(net.GetNodeCollectionCount(), 0);

    // The nodes outlive the collections that listed them, so the centre can join a new one.
    net.AddNodeCollection("C")->AddNode(net.GetNode(2, 2));
    net.GetWorkList(1).push_back(net.GetNode(2, 2));
    // Empties the slots, the flat list, the collections and the work lists together, so that none
    // of them keeps a pointer to a deleted node.
    net.Clear();
    EXPECT_EQ(net.GetNode(2, 2), nullptr);
    EXPECT_EQ(net.GetFlatNodeCount(), 0);
    EXPECT_EQ(net.GetNodeCollectionCount(), 0);
    EXPECT_TRUE(net.GetWorkList(1).empty());
}

} // namespace
