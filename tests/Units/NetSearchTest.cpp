// The units' search over a net: waves, the trace-back's choice, thinning, nearest nodes,
// cells, random nodes in a ring, collections and reachability, on nets drawn in code.
#include "Nature/NodeCollection.h"
#include "NetTestSupport.h"
#include "Platform/Win32/Random.h"
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Node = RegularNet::Node;
using UnitsTest::At;
using UnitsTest::DrawNet;
using UnitsTest::LogMark;

// Switches the slope thinning on for one test.
struct SlopeSmoothingOn {
    // The option is static and so shared by all nets. The destructor switches it off even when a
    // failed ASSERT leaves the test early, otherwise later tests would thin differently.
    SlopeSmoothingOn() { RegularNet::SetPathSearchOption(true); }
    ~SlopeSmoothingOn() { RegularNet::SetPathSearchOption(false); }
};

class NetSearchTest : public ::testing::Test {
protected:
    // Takes the row first, while At takes x first: At(2.5f, 0.5f) lies in row 0 between columns 2
    // and 3. It reads the fixture's net only; nodes of a test's other nets are fetched from those
    // nets.
    Node* N(int row, int column) const { return net.GetNode(row, column); }

    RegularNet net;
    std::vector<Node*> path;
};

TEST_F(NetSearchTest, ChainIsFoundAndThinnedBelowTheThreshold)
{
    // The empty second row gives the grid an extent of 1 in y; with one row DrawNet would pass 0
    // to Init.
    DrawNet(net, {"###", "..."});
    ASSERT_TRUE(net.FindPath(N(0, 0), N(0, 2), path, false));
    EXPECT_EQ(path, (std::vector<Node*>{N(0, 0), N(0, 1), N(0, 2)}));
    path.clear();
    // (1 + 1) x 1.5 = 3 > |A - C| = 2.
    ASSERT_TRUE(net.FindPath(N(0, 0), N(0, 2), path, true));
    EXPECT_EQ(path, (std::vector<Node*>{N(0, 0), N(0, 2)}));

    // A marker node, to show that the failed searches below neither clear nor extend the list.
    path = {N(0, 1)};
    EXPECT_FALSE(net.FindPath(N(0, 0), N(0, 0), path, false)) << "start = target";
    EXPECT_FALSE(net.FindPath(nullptr, N(0, 0), path, false));
    EXPECT_EQ(path.size(), 1u) << "a failed search leaves the list";
}

TEST_F(NetSearchTest, TargetOnAnotherIslandIsNotFound)
{
    // The missing column 2 cuts the net in two, so the wave runs out before it reaches the target.
    DrawNet(net, {"##.##", "##.##"});
    path = {N(0, 0)};
    EXPECT_FALSE(net.FindPath(N(0, 0), N(1, 4), path, false));
    EXPECT_EQ(path, std::vector<Node*>{N(0, 0)});
    // A failed search must also reset its state and empty its work list, because the net keeps
    // both between searches.
    EXPECT_FALSE(net.GetSearchState());
    EXPECT_TRUE(net.GetWorkList(0).empty());
}

TEST_F(NetSearchTest, TraceBackTakesTheLighterStepAndTheFirstOnATie)
{
    // Around a missing middle node the target (1, 2) is reached from above and below at
    // one wave; below has more links when a fourth row is there, so a smaller weight.
    DrawNet(net, {"###", "#.#", "###", "###"});
    ASSERT_TRUE(net.FindPath(N(1, 0), N(1, 2), path, false));
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path[path.size() - 2], N(2, 2));
    EXPECT_EQ(path.front(), N(1, 0));

    RegularNet even;
    // Without the fourth row the ways above and below mirror each other, so their weights are
    // equal and the order of the links decides.
    DrawNet(even, {"###", "#.#", "###"});
    path.clear();
    ASSERT_TRUE(even.FindPath(even.GetNode(1, 0), even.GetNode(1, 2), path, false));
    EXPECT_EQ(path[path.size() - 2], even.GetNode(0, 2)) << "the first in link order";

    // From here to the end of the test the same net is searched with the option on.
    const SlopeSmoothingOn smallestMark;
    std::vector<Node*> again;
    ASSERT_TRUE(net.FindPath(N(1, 0), N(1, 2), again, false));
    EXPECT_EQ(again[again.size() - 2], N(2, 2));
    // Marks rise along the path. The first step rises by 2 and the later ones by 1: a start marked
    // m is followed by m + 2, m + 3, m + 4.
    for (size_t i = 1; i < again.size(); ++i)
        EXPECT_EQ(again[i]->GetSearchMark(), again[i - 1]->GetSearchMark() + (i == 1 ? 2 : 1));
}

TEST_F(NetSearchTest, SlopeThinningKeepsSlopesAndDropsNodesOverCompleteCells)
{
    const SlopeSmoothingOn on;
    RegularNet flat;
    DrawNet(flat, {"########", "########"});
    ASSERT_TRUE(flat.FindPath(flat.GetNode(0, 0), flat.GetNode(0, 7), path, true));
    EXPECT_EQ(path, (std::vector<Node*>{flat.GetNode(0, 0), flat.GetNode(0, 7)}));

    // Only (0, 4) is raised, by 1. The path keeps it and also (0, 6), while (0, 1) to (0, 3) and
    // (0, 5) are still dropped.
    DrawNet(net, {"########", "########"},
            [](int row, int column) { return row == 0 && column == 4 ? 1.0f : 0.0f; });
    path.clear();
    ASSERT_TRUE(net.FindPath(N(0, 0), N(0, 7), path, true));
    EXPECT_EQ(path, (std::vector<Node*>{N(0, 0), N(0, 4), N(0, 6), N(0, 7)}));

    // A straight step over a hole keeps the nodes around it.
    RegularNet holed;
    // The missing (1, 3) leaves the four cells around it incomplete, two of them along row 0, so
    // the direct step from end to end is refused.
    DrawNet(holed, {"########", "###.####", "########"});
    path.clear();
    ASSERT_TRUE(holed.FindPath(holed.GetNode(0, 0), holed.GetNode(0, 7), path, true));
    EXPECT_GT(path.size(), 2u);
    EXPECT_EQ(path.front(), holed.GetNode(0, 0));
    EXPECT_EQ(path.back(), holed.GetNode(0, 7));
}

TEST_F(NetSearchTest, SmoothPathOnceDropsEveryOtherShortcut)
{
    DrawNet(net, {"#####", "....."});
    std::vector<Node*> row = {N(0, 0), N(0, 1), N(0, 2), N(0, 3), N(0, 4)};
    // One pass: (0, 0) to (0, 2) is 2, below 2.5, so (0, 1) goes; the pass goes on from (0, 2) and
    // drops (0, 3) likewise.
    EXPECT_TRUE(net.SmoothPathOnce(row, 2.5f));
    EXPECT_EQ(row, (std::vector<Node*>{N(0, 0), N(0, 2), N(0, 4)}));
    // The next shortcut would be 4 long, over the limit of 2.5. With 4.5 below it fits.
    EXPECT_FALSE(net.SmoothPathOnce(row, 2.5f));
    EXPECT_EQ(net.SmoothPath(row, 4.5f), 2);
}

TEST_F(NetSearchTest, StartFromAPosition)
{
    DrawNet(net, {"###", "###", "###"});
    // The corner towards the target is the target itself.
    ASSERT_TRUE(net.FindPathFromPosition(At(1.5f, 1.5f), N(2, 2), path, false));
    EXPECT_EQ(path, std::vector<Node*>{N(2, 2)});
    path.clear();
    // The position lies in the first cell, closest to (0, 0), but the path starts at the opposite
    // corner and so does not step back first.
    ASSERT_TRUE(net.FindPathFromPosition(At(0.2f, 0.1f), N(2, 2), path, false));
    EXPECT_EQ(path.front(), N(1, 1)) << "the corner most towards the target";
    EXPECT_EQ(path.back(), N(2, 2));
    EXPECT_EQ(net.FindNodeTowards(At(2, 2), N(2, 2)), nullptr) << "no way to go";
    EXPECT_EQ(net.FindNodeTowards(At(1, 1), N(2, 2)), N(1, 1)) << "a corner on the position";
}

TEST_F(NetSearchTest, NearestNodeByCellRingsAndFullScan)
{
    DrawNet(net, {"#####", "#.###", "##.##", "#####", "#####"});
    // (2, 2) and (1, 1), the first of ring 1, are missing: next comes (3, 1).
    EXPECT_EQ(net.FindNearestNode(At(2.5f, 2.5f)), N(3, 1));
    // The cell's own node exists, so no ring is needed.
    EXPECT_EQ(net.FindNearestNode(At(3.2f, 1.2f)), N(1, 3));
    // Far outside (7 x 7 >= 23 nodes): the nearest in space.
    EXPECT_EQ(net.FindNearestNode(At(4.2f, -8.0f)), N(0, 4));
    // Just outside: the rings from the cell outside.
    EXPECT_EQ(net.FindNearestNode(At(5.5f, 0.5f)), N(1, 4));

    RegularNet empty;
    EXPECT_EQ(empty.FindNearestNode(At(0, 0)), nullptr);
}

TEST_F(NetSearchTest, CoordinatesBeyondTheGridsReachAreOutside)
{
    DrawNet(net, {"###", "###", "###"});
    const float huge = 1e30f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a float that does not fit an int is undefined in C++, and 3e9 is already above
    // 2147483647. NaN fails every ordered comparison, so a range test has to be written to reject
    // it too.
    const D3DXVECTOR3 points[] = {At(huge, 0), At(0, -huge), At(nan, 1), At(1, inf), At(3e9f, 3e9f)};
    for (const D3DXVECTOR3& point : points) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        EXPECT_FALSE(net.IsCellComplete(point));
        EXPECT_FALSE(net.FindCell(point.x, point.y).has_value());
        EXPECT_EQ(net.GetRandomNodeInRange(0.0f, 5.0f, point), nullptr);
        EXPECT_FALSE(net.IsSegmentOnSurface(At(0.5f, 0.5f), point, 4));
        path.clear();
        // The result is left open; the call only has to return for such a position.
        net.FindPathFromPosition(point, N(1, 1), path, true);
    }
    // At 1e30 a float cannot tell the columns apart, so only some node is asked for, not a certain
    // one.
    EXPECT_NE(net.FindNearestNode(At(huge, 0)), nullptr) << "by the full scan";
    // Far away but still exact enough for the scan to find the last column.
    EXPECT_EQ(net.FindNearestNode(At(1e6f, 0)), N(0, 2));
    EXPECT_EQ(net.GetRandomNodeInRange(0.0f, FLT_MAX, At(1, 1)) != nullptr, true) << "any node is in reach";
}

TEST_F(NetSearchTest, CellsAndSegmentsOnTheSurface)
{
    DrawNet(net, {"####", "##.#", "####"});
    EXPECT_TRUE(net.IsCellComplete(At(0.5f, 0.5f)));
    // This cell has the corners (0, 1), (0, 2), (1, 1) and (1, 2), and the last one is missing.
    // Four columns make only three cells, 0 to 2.
    EXPECT_FALSE(net.IsCellComplete(At(1.5f, 0.5f)));
    EXPECT_FALSE(net.IsCellComplete(At(3.0f, 0.5f))) << "the last column has no cell";
    // Runs through the cells (0, 0) and (1, 0), which are both complete. The next segment crosses
    // the two incomplete cells beside the hole.
    EXPECT_TRUE(net.IsSegmentOnSurface(At(0.1f, 0.1f), At(0.9f, 1.9f), 4));
    EXPECT_FALSE(net.IsSegmentOnSurface(At(0.1f, 0.1f), At(2.9f, 0.1f), 4));
}

TEST_F(NetSearchTest, RandomNodesInARingOfCells)
{
    DrawNet(net, {"#####", "#####", "#####", "#####", "#####"});
    // A fixed seed makes the twenty draws the same in every run.
    crt::srand(7);
    for (int i = 0; i < 20; ++i) {
        Node* node = net.GetRandomNodeInRange(1.0f, 1.0f, At(2.2f, 2.2f));
        ASSERT_NE(node, nullptr);
        const D3DXVECTOR3& p = node->GetPosition();
        // The ring is counted from the cell's node (2, 2), not from the position: (2, 3) is valid
        // though only about 0.82 from (2.2, 2.2). Diagonal nodes would give 2 here.
        EXPECT_FLOAT_EQ(std::fabs(p.x - 2.0f) + std::fabs(p.y - 2.0f), 1.0f) << "one cell straight away";
    }
    // A minimum above the maximum leaves no ring, and the next ring lies wholly outside the 5 x 5
    // net. Both give null.
    EXPECT_EQ(net.GetRandomNodeInRange(2.0f, 1.0f, At(2, 2)), nullptr);
    EXPECT_EQ(net.GetRandomNodeInRange(10.0f, 20.0f, At(2, 2)), nullptr);
}

TEST_F(NetSearchTest, Collections)
{
    DrawNet(net, {"###", "###"});
    net.AddNodesToCollectionByPosition(1.0f, "near", At(0, 0));
    // Radius 1 takes (0, 0), (0, 1) and (1, 0); the diagonal is 1.41 away. The second call adds to
    // the same collection without looking for duplicates, so index 3 starts the three nodes again.
    net.AddNodesToCollectionByPosition(1.0f, "near", At(0, 0));
    NodeCollection* near = net.FindNodeCollection("near");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->GetNodeCount(), 6) << "three nodes twice";
    EXPECT_EQ(near->GetNode(3), N(0, 0));
    EXPECT_EQ(net.GetNodeCollectionCount(), 1);

    // Adding to an unknown name creates the collection. It has a single node, so the random choice
    // is certain.
    net.AddNodeToCollection("one", N(1, 2));
    EXPECT_EQ(net.GetRandomNodeFromCollection("one"), N(1, 2));
    EXPECT_EQ(net.GetRandomNodeFromCollection("none"), nullptr);
    net.CreateNodeCollection("empty");
    EXPECT_EQ(net.GetRandomNodeFromCollection("empty"), nullptr);

    const LogMark log;
    net.AddNodesToCollectionByBoundingBox("box", nullptr);
    EXPECT_EQ(log.NewMessages(),
              "NodeCollection::AddNodes(GeomObject* _pAreaBoundingBox) not implemented. \n");
    // The collection is created before the call gives up, so it exists but stays empty.
    ASSERT_NE(net.FindNodeCollection("box"), nullptr);
    EXPECT_EQ(net.FindNodeCollection("box")->GetNodeCount(), 0);
}

TEST_F(NetSearchTest, Reachability)
{
    RegularNet empty;
    {
        const LogMark log;
        // A net without nodes counts as not reachable and logs its own message.
        EXPECT_FALSE(empty.AllNodeReachable());
        EXPECT_EQ(log.NewMessages(), "Error at RegularNet::AllNodeReachable nodes list is empty.\n");
    }
    DrawNet(net, {"##.#", "##.#"});
    const LogMark log;
    EXPECT_FALSE(net.AllNodeReachable());
    EXPECT_EQ(log.NewMessages(), "Warning not all nodes are reachable.\n");
    RegularNet whole;
    // A hole alone does no harm: both columns are still joined through row 0.
    DrawNet(whole, {"###", "#.#"});
    EXPECT_TRUE(whole.AllNodeReachable());
}

TEST(SurfaceNetUnitsTest, LookUpsOfBuiltAndUnbuiltNets)
{
    SurfaceNet unbuilt;
    D3DXVECTOR3 point = At(5, 5, 7);
    // An unbuilt net accepts the position and leaves its height as it was.
    EXPECT_TRUE(unbuilt.IsValidPosition(5, 5, point));
    EXPECT_EQ(point.z, 7.0f);
    EXPECT_EQ(unbuilt.FindNodeNear(0, 0), nullptr);
    EXPECT_EQ(unbuilt.GetRandomNode(), nullptr);
    std::vector<Node*> path;
    EXPECT_FALSE(unbuilt.FindPathFromPosition(At(0, 0), nullptr, path, false));

    // Each node is as high as its column number, so on a complete cell the surface height equals
    // x.
    const auto net = UnitsTest::BuiltSurfaceNet({"###.", "###.", "...."},
                                                [](int, int column) { return static_cast<float>(column); });
    ASSERT_TRUE(net->IsBuilt());
    point = At(0.5f, 0.5f);
    EXPECT_TRUE(net->IsValidPosition(0.5f, 0.5f, point));
    EXPECT_FLOAT_EQ(point.z, 0.5f) << "the surface height";
    // Column 3 is empty, so there is no surface here to measure. The node (0, 2) of height 2 is
    // only 0.5 away, and that is enough.
    point = At(2.5f, 0.5f, 2.0f);
    EXPECT_TRUE(net->IsValidPosition(2.5f, 0.5f, point)) << "within a cell's width and height of a node";
    // The nearest node, (1, 2), is 1.5 away in both x and y, more than a cell.
    point = At(3.5f, 2.5f, 2.0f);
    EXPECT_FALSE(net->IsValidPosition(3.5f, 2.5f, point));

    EXPECT_EQ(net->FindNodeNear(0.2f, 0.2f), net->GetNode(0, 0));
    EXPECT_EQ(net->FindNodeNear(2.2f, 1.2f), net->GetNode(1, 2));
    EXPECT_EQ(net->FindNodeNear(3.2f, 2.2f), net->GetNode(1, 2)) << "round the empty cell";
    // Unlike RegularNet::FindNearestNode, this lookup does not fall back to a scan of all nodes,
    // so callers must expect null.
    EXPECT_EQ(net->FindNodeNear(9.0f, 9.0f), nullptr);
    EXPECT_FLOAT_EQ(net->GetMinHeight(), 0.0f);

    // The null entry would stay in front if the search only appended.
    path = {nullptr};
    ASSERT_TRUE(net->FindPath(net->GetNode(0, 0), net->GetNode(1, 2), path, false));
    EXPECT_EQ(path.front(), net->GetNode(0, 0)) << "the list is emptied first";
}

} // namespace
