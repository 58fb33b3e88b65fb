// Surface nets cast down onto the fixture's height field, and their height query.
#include "Nature/SurfaceNet.h"

#include "SurfaceNetTestSupport.h"

#include <cfloat>
#include <cmath>

namespace {

using namespace SurfaceNetTest;

// Generates a 4 x 4 net over the fixture's ground before each fixture test, then compares its
// nodes and height query with the formula the ground follows. Node, Corner and Height read that
// shared net; tests that need another state generate their own or remove a node. A cell is 80 / 4
// = 20 units wide, twice the vertex spacing, so nodes fall on mesh vertices, where the formula
// holds without interpolation.
constexpr int kCells = 4;
constexpr float kCell = kFieldSize / kCells;

class SurfaceNetGenerateTest : public TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the net would be generated from a ground that was not found.
        if (!HasFatalFailure())
            ASSERT_TRUE(net.Generate(Ground(), kCells, kCells));
    }

    const RegularNet::Node& Node(int row, int column) const
    {
        const RegularNet::Node* node = net.GetNet().GetNode(row, column);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(node, nullptr) << row << ", " << column;
        return *node;
    }
    D3DXVECTOR3 Corner(int row, int column) const { return Node(row, column).GetPosition(); }

    float Height(float x, float y) const
    {
        // The starting height of -999 is far from the field's heights, so a query that returns
        // true without writing z shows up.
        D3DXVECTOR3 point(0, 0, -999);
        EXPECT_TRUE(net.GetSurfacePoint(x, y, &point)) << x << ", " << y;
        EXPECT_EQ(point.x, x);
        EXPECT_EQ(point.y, y);
        return point.z;
    }

    SurfaceNet net;
};

TEST_F(SurfaceNetGenerateTest, NodesAtTheMeshHeightsOverItsWorldBox)
{
    const RegularNet& grid = net.GetNet();
    EXPECT_TRUE(net.IsBuilt());
    EXPECT_EQ(net.GetSourceObject(), Ground());
    EXPECT_EQ(grid.GetCellsX(), kCells);
    EXPECT_EQ(grid.GetCellsY(), kCells);
    EXPECT_EQ(grid.GetOriginX(), kFieldOriginX);
    EXPECT_EQ(grid.GetOriginY(), kFieldOriginY);
    EXPECT_EQ(grid.GetSizeX(), kFieldSize);
    EXPECT_EQ(grid.GetSizeY(), kFieldSize);
    EXPECT_EQ(grid.GetCellWidth(), kCell);
    EXPECT_EQ(grid.GetCellHeight(), kCell);
    EXPECT_EQ(net.GetMaxX(), kFieldOriginX + kFieldSize);
    EXPECT_EQ(net.GetMaxY(), kFieldOriginY + kFieldSize);
    // Gathered from the nodes themselves, so the grid's limits can be compared exactly below,
    // without the tolerance the formula needs.
    float low = FLT_MAX, high = -FLT_MAX;
    for (int row = 0; row <= kCells; ++row)
        for (int column = 0; column <= kCells; ++column) {
            // Columns step along x and rows along y: column 2 is at x = -30 + 20 * 2 = 10.
            const float x = kFieldOriginX + kCell * static_cast<float>(column);
            const float y = kFieldOriginY + kCell * static_cast<float>(row);
            const RegularNet::Node& node = Node(row, column);
            EXPECT_EQ(node.GetPosition().x, x);
            EXPECT_EQ(node.GetPosition().y, y);
            EXPECT_NEAR(node.GetHeight(), FieldHeight(x, y), 1e-4f) << row << ", " << column;
            EXPECT_EQ(node.GetValue(), 0.0f);
            low = std::min(low, node.GetHeight());
            high = std::max(high, node.GetHeight());
        }
    EXPECT_EQ(grid.GetFlatNodeCount(), (kCells + 1) * (kCells + 1));
    EXPECT_EQ(grid.GetMinHeight(), low);
    EXPECT_EQ(grid.GetMaxHeight(), high);
    EXPECT_EQ(net.GetMaxHeight(), high);
}

TEST_F(SurfaceNetGenerateTest, NullObjectIsLoggedAndObjectsWithoutHitsGiveNoNodes)
{
    SurfaceNet none;
    EXPECT_FALSE(none.Generate(nullptr, kCells, kCells));
    EXPECT_NE(
        NewLogText().find("Error while generating surface. Object to generate surface does not exist.\n"),
        std::string::npos);
    EXPECT_FALSE(none.IsBuilt());
    EXPECT_EQ(none.GetMaxHeight(), 0.0f);

    // No meshes: a box without extent that no ray hits; zero cells: infinite cell sizes.
    for (const auto& [name, cells] : {std::pair{"Empty01", kCells}, std::pair{"Grass_Surface01", 0}}) {
        SCOPED_TRACE(name);
        SurfaceNet empty;
        // Finding no surface is not an error: Generate returns true and the net counts as built,
        // only without nodes.
        ASSERT_TRUE(empty.Generate(terrain->Object(name), cells, cells));
        EXPECT_TRUE(empty.IsBuilt());
        EXPECT_EQ(empty.GetNet().GetRandomNode(), nullptr);
        D3DXVECTOR3 point(1, 2, 3);
        for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{-30.0f, -20.0f}, std::pair{1e30f, 5.0f}})
            EXPECT_FALSE(empty.GetSurfacePoint(x, y, &point)) << x << ", " << y;
        // None of the three failed queries may have written to the point.
        EXPECT_EQ(point, D3DXVECTOR3(1, 2, 3));
    }
}

TEST_F(SurfaceNetGenerateTest, HeightAtNodesAndOnEitherTriangleOfACell)
{
    // Rows and columns stay below 4, since a query at the last row or column would need nodes
    // beyond the grid.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{3, 1}}) {
        const D3DXVECTOR3 corner = Corner(row, column);
        EXPECT_NEAR(Height(corner.x, corner.y), corner.z, 1e-4f) << row << ", " << column;
    }

    // Cell (1, 1): A (1, 1), B (1, 2), C (2, 2), D (2, 1); split along A-C.
    const D3DXVECTOR3 a = Corner(1, 1), b = Corner(1, 2), c = Corner(2, 2), d = Corner(2, 1);
    // Triangle A, C, D: D-C runs along x, D-A along y.
    const auto planeACD = [&](float x, float y) {
        return d.z + (x - d.x) * (c.z - d.z) / (c.x - d.x) + (y - d.y) * (a.z - d.z) / (a.y - d.y);
    };
    // Triangle A, B, C: B-A runs along x, B-C along y.
    const auto planeABC = [&](float x, float y) {
        return b.z + (x - b.x) * (a.z - b.z) / (a.x - b.x) + (y - b.y) * (c.z - b.z) / (c.y - b.y);
    };
    // Measured from A, a point with a larger y than x offset (12 > 5) lies on D's side of the
    // diagonal; 15 and 4 lie on B's side.
    EXPECT_NEAR(Height(a.x + 5, a.y + 12), planeACD(a.x + 5, a.y + 12), 1e-4f);
    EXPECT_NEAR(Height(a.x + 15, a.y + 4), planeABC(a.x + 15, a.y + 4), 1e-4f);
    // The planes differ there: the field is not flat across the cell.
    EXPECT_GT(std::fabs(planeACD(a.x + 15, a.y + 4) - planeABC(a.x + 15, a.y + 4)), 0.1f);

    // Slightly left of the origin: column 0, answered from the first cell's plane.
    const D3DXVECTOR3 a0 = Corner(1, 0), c0 = Corner(2, 1), d0 = Corner(2, 0);
    // The offset is -0.5 / 20 = -0.025 cells, which is cut towards zero to column 0; rounding down
    // would give -1 and no answer.
    const float x = kFieldOriginX - 0.5f, y = a0.y + 10.0f;
    // The plane is carried on past its edge. The last divisor is negative because A lies one cell
    // below D in y.
    EXPECT_NEAR(Height(x, y), d0.z + (x - d0.x) * (c0.z - d0.z) / kCell + (y - d0.y) * (a0.z - d0.z) / -kCell,
                1e-4f);
}

TEST_F(SurfaceNetGenerateTest, OutsideTheGridOrAtAMissingCornerIsFalseAndLeavesThePoint)
{
    net.GetNet().RemoveNode(3, 3);
    const float maxX = net.GetMaxX(), maxY = net.GetMaxY();
    const float nan = std::nanf("");
    // At maxX the column is 80 / 20 = 4, whose cell would need node column 5, while nodes end at
    // 4. On the low side the point must be more than a whole cell out, as -21 / 20 gives column
    // -1.
    const std::pair<float, float> outside[] = {
        {maxX, 0.0f},                                                 // needs column cells X + 1
        {0.0f, maxY},                                                 // needs row cells Y + 1
        {kFieldOriginX - kCell - 1, 0.0f},                            // column -1
        {0.0f, kFieldOriginY - kCell - 1},                            // row -1
        {kFieldOriginX + 2.5f * kCell, kFieldOriginY + 2.5f * kCell}, // cell (2, 2): corner (3, 3) removed
        {1e30f, 0.0f},                                                // column beyond the int range
        {-1e30f, 0.0f},
        {nan, 0.0f},
        {0.0f, INFINITY},
    };
    for (const auto& [x, y] : outside) {
        // Set afresh each turn, so a write by one query cannot hide behind another.
        D3DXVECTOR3 point(7, 8, 9);
        EXPECT_FALSE(net.GetSurfacePoint(x, y, &point)) << x << ", " << y;
        EXPECT_EQ(point, D3DXVECTOR3(7, 8, 9));
    }
}

TEST(SurfaceNetUnbuilt, AnswersTrueAndLeavesThePoint)
{
    SurfaceNet net;
    D3DXVECTOR3 point(7, 8, 9);
    // Unlike a built net without nodes, an unbuilt one answers true. True alone therefore does not
    // tell a caller that the point was filled in.
    EXPECT_TRUE(net.GetSurfacePoint(1.0f, 2.0f, &point));
    EXPECT_EQ(point, D3DXVECTOR3(7, 8, 9));
    EXPECT_EQ(net.GetMaxHeight(), 0.0f);
    EXPECT_FALSE(net.IsBuilt());
}

} // namespace
