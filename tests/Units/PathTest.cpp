// Unit paths: positions along each kind, wrapping, the builders from point lists, arcs,
// round paths, net searches and blends onto another path.
#include "Units/Path.h"
#include "NetTestSupport.h"
#include "Units/NetSplinePath.h"
#include "Units/Spline.h"
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using UnitsTest::At;
using UnitsTest::ExpectNear;
using UnitsTest::LogMark;

constexpr float kTolerance = 1e-4f;
constexpr float kPi = 3.14159265f;

// The expected point is checked even when onPath is false, because a query past the end still
// writes one.
struct PositionCase {
    float distance;
    D3DXVECTOR3 expected;
    bool onPath;
};

TEST(PathTest, PolylinePositions)
{
    CPath path;
    ASSERT_TRUE(path.BuildCustomPath({At(0, 0, 0), At(10, 0, 0)}));
    EXPECT_EQ(path.GetType(), PathType::Polyline);
    const PositionCase cases[] = {
        {5, At(5, 0, 0), true}, {10, At(10, 0, 0), true}, {12, At(10, 0, 0), false}};
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.distance);
        // GetPosition takes the distance by reference and may rewrite it, so it gets a copy.
        float distance = c.distance;
        D3DXVECTOR3 point;
        // At 12 on a path of length 10 the answer is false, yet the point is held at the end and
        // the direction stays that of the last piece. A distance of exactly 10 still counts as on
        // the path.
        EXPECT_EQ(path.GetPosition(distance, point), c.onPath);
        ExpectNear(point, c.expected, kTolerance);
        ExpectNear(path.GetDirection(), At(1, 0, 0), kTolerance);
    }
}

TEST(PathTest, LoopingPathsWrapTheDistanceUnlessTheyHaveNoLength)
{
    CPath path;
    ASSERT_TRUE(path.BuildCustomPath({At(0, 0, 0), At(10, 0, 0)}));
    path.SetLoop(true);
    float distance = 23.0f;
    D3DXVECTOR3 point;
    EXPECT_TRUE(path.GetPosition(distance, point));
    // The wrapped distance is written back to the caller: 23 less two laps of 10 leaves 3.
    EXPECT_FLOAT_EQ(distance, 3.0f);
    ExpectNear(point, At(3, 0, 0), kTolerance);

    // Two equal points give a length of zero, which no distance can be wrapped by. The distance is
    // then left as it was and 5 is refused, while 0 still answers with the point.
    CPath still;
    ASSERT_TRUE(still.BuildCustomPath({At(1, 1, 0), At(1, 1, 0)}));
    still.SetLoop(true);
    distance = 5.0f;
    EXPECT_FALSE(still.GetPosition(distance, point));
    EXPECT_FLOAT_EQ(distance, 5.0f);
    distance = 0.0f;
    EXPECT_TRUE(still.GetPosition(distance, point));
    ExpectNear(point, At(1, 1, 0), kTolerance);
}

TEST(PathTest, LinePositions)
{
    CPath path;
    path.BuildLinePath(At(0, 0, 0), At(0, 0, 0));
    float distance = 3.0f;
    // Filled with a far-off value to show that the failed query writes the start point.
    D3DXVECTOR3 point = At(9, 9, 9);
    EXPECT_FALSE(path.GetPosition(distance, point));
    ExpectNear(point, At(0, 0, 0), 0.0f);

    path.BuildLinePath(At(0, 0, 0), At(0, 4, 0));
    distance = 1.0f;
    EXPECT_TRUE(path.GetPosition(distance, point));
    ExpectNear(point, At(0, 1, 0), kTolerance);
    // A line is open towards the back: a negative distance succeeds and extends the line before
    // its start, here to y = -1. Past the end the query fails and holds the end point.
    distance = -1.0f;
    EXPECT_TRUE(path.GetPosition(distance, point));
    ExpectNear(point, At(0, -1, 0), kTolerance);
    distance = 6.0f;
    EXPECT_FALSE(path.GetPosition(distance, point));
    ExpectNear(point, At(0, 4, 0), kTolerance);
    EXPECT_FLOAT_EQ(path.GetLength(), 4.0f);
}

// BuildCustomPath picks the kind by point count, a polyline for three points and a curve for four,
// while BuildCustomPathPolyline stays a polyline at any accepted count.
TEST(PathTest, CustomPathKindsByPointCount)
{
    CPath path;
    EXPECT_TRUE(path.BuildCustomPath({At(0, 0), At(1, 0), At(1, 1)}));
    EXPECT_EQ(path.GetType(), PathType::Polyline);
    EXPECT_TRUE(path.BuildCustomPath({At(0, 0), At(1, 0), At(1, 1), At(2, 1)}));
    EXPECT_EQ(path.GetType(), PathType::Curve);
    EXPECT_GT(path.GetLength(), 0.0f);
    EXPECT_TRUE(path.BuildCustomPathPolyline({At(0, 0), At(1, 0), At(1, 1), At(2, 1)}));
    EXPECT_EQ(path.GetType(), PathType::Polyline);
    EXPECT_FLOAT_EQ(path.GetLength(), 3.0f);

    const LogMark log;
    // Switched on so that the check below can tell that a failed build clears it. The failure also
    // discards the polyline built before, leaving the type None.
    path.SetLoop(true);
    EXPECT_FALSE(path.BuildCustomPath({At(0, 0)}));
    EXPECT_FALSE(path.BuildCustomPathPolyline({}));
    EXPECT_EQ(path.GetType(), PathType::None);
    EXPECT_FALSE(path.GetLoop());
    EXPECT_EQ(log.NewMessages(),
              "Error at function CPath::BuildCustomPath not enough points, must be at least 2.\n"
              "Error at function CPath::BuildCustomPathPolyline not enough points, must be at least 2.\n");
}

TEST(PathTest, ArcAroundACentre)
{
    CPath path;
    ASSERT_TRUE(path.BuildArcPath(At(2, 0, 0), At(0, 0, 0), CPath::kArcCounterClockwise, kPi));
    // The arc runs slightly outside the given start point: a distance of 2 from the centre becomes
    // a radius of 2.02. Lengths along the arc must use this larger radius.
    EXPECT_FLOAT_EQ(path.GetArcRadius(), 2.02f);
    EXPECT_FLOAT_EQ(path.GetArcStartAngle(), 0.0f);
    // Arc length is radius times angle, so this distance is a quarter turn, from (2.02, 0) to (0,
    // 2.02).
    float distance = 2.02f * kPi / 2;
    // The arc sets x and y and leaves the caller's z alone, so the 5 must come back. The clockwise
    // query below reuses this point and relies on that too.
    D3DXVECTOR3 point = At(0, 0, 5);
    ASSERT_TRUE(path.GetPosition(distance, point));
    ExpectNear(point, At(0, 2.02f, 5), kTolerance);
    ExpectNear(path.GetDirection(), At(-1, 0, 0), kTolerance);
    distance = path.GetLength();
    // The full length is already off an arc, whereas a polyline accepts a distance equal to its
    // length.
    EXPECT_FALSE(path.GetPosition(distance, point));

    ASSERT_TRUE(path.BuildArcPath(At(0, 2, 0), At(0, 0, 0), CPath::kArcClockwise, kPi));
    distance = 2.02f * kPi / 2;
    ASSERT_TRUE(path.GetPosition(distance, point));
    ExpectNear(point, At(2.02f, 0, 5), kTolerance);
    EXPECT_FALSE(path.BuildArcPath(At(1, 1, 1), At(1, 1, 1), CPath::kArcClockwise, kPi)) << "no radius";
}

TEST(PathTest, RoundPathHasElevenPointsFromStartToEnd)
{
    CPath path;
    // The radius changes from 2 to 4 while the angle turns by 90 degrees, so the middle point has
    // radius 3 at 45 degrees.
    ASSERT_TRUE(path.BuildRoundPath(At(2, 0, 0), At(0, 0, 0), At(0, 4, 0)));
    EXPECT_EQ(path.GetType(), PathType::Curve);
    const std::vector<D3DXVECTOR3>& points = path.GetCurve().GetPoints();
    ASSERT_EQ(points.size(), 11u);
    ExpectNear(points.front(), At(2, 0, 0), kTolerance);
    ExpectNear(points.back(), At(0, 4, 0), kTolerance);
    // Halfway round by the shorter way, halfway between the radii.
    ExpectNear(points[5], At(3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4), 0), kTolerance);

    EXPECT_FALSE(path.BuildRoundPathToObject(At(0, 0, 0), nullptr, nullptr));
}

// Runs on a fully open net of three rows by ten columns. Smoothing is off, so the tests can
// compare path points with the net's nodes directly.
class NetPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net = UnitsTest::BuiltSurfaceNet({"##########", "##########", "##########"});
        path.SetNet(net.get());
        path.SetSmooth(false);
    }
    RegularNet::Node* N(int row, int column) const { return net->GetNode(row, column); }

    // The path holds a raw pointer to the net. Declared first, the net is destroyed after the
    // path.
    std::unique_ptr<SurfaceNet> net;
    CPath path;
};

// The limit differs from that of point lists: four nodes still make a polyline, where four points
// given to BuildCustomPath make a curve.
TEST_F(NetPathTest, NodePathsAreCurvesFromFiveNodesAndPolylinesBelow)
{
    ASSERT_TRUE(path.BuildPath(N(0, 0), N(0, 4)));
    EXPECT_EQ(path.GetNodes().size(), 5u);
    EXPECT_EQ(path.GetType(), PathType::Curve);
    EXPECT_EQ(path.GetCurve().GetPoints().size(), 5u);

    // Four nodes join the corners by way of (1, 1) and (1, 2): one straight step and two
    // diagonals, which gives the length 1 + 2 * sqrt(2).
    ASSERT_TRUE(path.BuildPath(N(0, 0), N(0, 3)));
    EXPECT_EQ(path.GetType(), PathType::Polyline);
    EXPECT_EQ(path.GetPolyline().size(), 4u);
    // The trace-back keeps to nodes with more links: through row 1.
    EXPECT_FLOAT_EQ(path.GetLength(), 1.0f + 2.0f * std::sqrt(2.0f));
    ASSERT_TRUE(path.BuildPath(N(0, 0), N(1, 1)));
    EXPECT_EQ(path.GetType(), PathType::Polyline);
    EXPECT_EQ(path.GetPolyline().size(), 2u);

    // A search from a node to itself fails and also drops the path held before.
    EXPECT_FALSE(path.BuildPath(N(0, 0), N(0, 0)));
    EXPECT_EQ(path.GetType(), PathType::None);
    CPath netless;
    EXPECT_FALSE(netless.BuildPath(N(0, 0), N(0, 4)));
}

TEST_F(NetPathTest, PathsFromAPositionLeaveOutTheEndNodesOfACurve)
{
    const D3DXVECTOR3 from = At(0.2f, 0.4f);
    ASSERT_TRUE(path.BuildPathFromPosition(from, N(0, 7)));
    const size_t nodes = path.GetNodes().size();
    // Guards the index nodes - 2 used below and makes sure that the path is long enough to be a
    // curve.
    ASSERT_GE(nodes, 6u);
    EXPECT_EQ(path.GetType(), PathType::Curve);
    const std::vector<D3DXVECTOR3>& points = path.GetCurve().GetPoints();
    // A curve takes the position plus the nodes without the first and last, 1 + nodes - 2. With
    // eight nodes that is seven points, ending on the last node but one.
    ASSERT_EQ(points.size(), nodes - 1);
    ExpectNear(points.front(), from, 0.0f);
    ExpectNear(points.back(), path.GetNodes()[nodes - 2]->GetPosition(), 0.0f);

    ASSERT_TRUE(path.BuildPathFromPosition(from, N(0, 3)));
    EXPECT_EQ(path.GetType(), PathType::Polyline);
    ExpectNear(path.GetPolyline().front().position, from, 0.0f);
    // A polyline keeps all its nodes and puts the position in front, hence one point more than
    // there are nodes.
    EXPECT_EQ(path.GetPolyline().size(), path.GetNodes().size() + 1);

    ASSERT_TRUE(path.BuildPathToPosition(from, At(2.5f, 0.2f)));
    ExpectNear(path.GetPolyline().back().position, At(2.5f, 0.2f, 0.0f), kTolerance);
}

TEST_F(NetPathTest, IntermediatePathsBlendOntoTheNewPath)
{
    CPath target;
    ASSERT_TRUE(target.BuildCustomPathPolyline({At(0, 2, 0), At(9, 2, 0)}));
    ASSERT_TRUE(path.BuildCustomPathPolyline({At(0, 0, 0), At(9, 0, 0)}));
    // An impossible distance, to show whether the call wrote to it.
    float newDistance = -1.0f;
    // With a final argument of 0 the blend is a straight line from (3, 0) on the old path to the
    // nearest point of the target, (3, 2).
    ASSERT_TRUE(path.BuildIntermediatePath(3.0f, &target, newDistance, 0.0f));
    EXPECT_EQ(path.GetType(), PathType::Line);
    EXPECT_FLOAT_EQ(newDistance, -1.0f) << "not written for a line";
    float at = 0.0f;
    D3DXVECTOR3 point;
    path.GetPosition(at, point);
    ExpectNear(point, At(3, 0, 0), kTolerance);
    at = path.GetLength();
    path.GetPosition(at, point);
    ExpectNear(point, At(3, 2, 0), kTolerance);

    // The blend replaced the path with its own line, so the polyline has to be built again.
    ASSERT_TRUE(path.BuildCustomPathPolyline({At(0, 0, 0), At(9, 0, 0)}));
    ASSERT_TRUE(path.BuildIntermediatePath(3.0f, &target, newDistance, 3.0f));
    EXPECT_EQ(path.GetType(), PathType::Curve);
    const std::vector<D3DXVECTOR3>& points = path.GetCurve().GetPoints();
    ASSERT_EQ(points.size(), 4u);
    // The distance on the target is the nearest one plus the extra length, 3 + 3 = 6, which is
    // where the curve ends at (6, 2).
    EXPECT_FLOAT_EQ(newDistance, 6.0f);
    ExpectNear(points[1], At(4, 0, 0), kTolerance);
    ExpectNear(points[3], At(6, 2, 0), kTolerance);

    CPath empty;
    CPath outside;
    ASSERT_TRUE(outside.BuildCustomPathPolyline({At(0, 0, 0), At(9, 0, 0)}));
    const LogMark log;
    // The order of these calls matters. The third and fourth get past the check of the starting
    // position, so the failures before them must leave the path in place. After the fourth the
    // path is empty.
    EXPECT_FALSE(outside.BuildIntermediatePath(3.0f, nullptr, newDistance, 1.0f));
    EXPECT_FALSE(outside.BuildIntermediatePath(30.0f, &target, newDistance, 1.0f));
    EXPECT_FALSE(outside.BuildIntermediatePath(3.0f, &empty, newDistance, 1.0f));
    // The nearest distance 3 plus 30 lies beyond the target's length of 9.
    EXPECT_FALSE(outside.BuildIntermediatePath(3.0f, &target, newDistance, 30.0f));
    EXPECT_EQ(outside.GetType(), PathType::None);
    EXPECT_EQ(
        log.NewMessages(),
        "Error at function CPath::BuildIntermediatePath, new path is null.\n"
        "Error at function CPath::BuildIntermediatePath, failed to get initial position on this path.\n"
        "Error at function CPath::BuildIntermediatePath, failed to get nearest position on new path.\n"
        "Error at function CPath::BuildIntermediatePath, failed to get additional position on new path.\n");
}

TEST_F(NetPathTest, CopiesAnswerTheSamePositions)
{
    // Eight columns apart means at least nine nodes, so the copies are tested on a curve, with its
    // spline.
    ASSERT_TRUE(path.BuildPath(N(0, 0), N(2, 8)));
    CPath copy;
    copy.Assign(path);
    const CPath constructed(path);
    CPath third = constructed;
    for (float d : {0.0f, 1.5f, 4.0f, path.GetLength()}) {
        // Separate distances, because a query may change the one it is given.
        float a = d;
        float b = d;
        float c = d;
        D3DXVECTOR3 pa;
        D3DXVECTOR3 pb;
        D3DXVECTOR3 pc;
        EXPECT_EQ(path.GetPosition(a, pa), copy.GetPosition(b, pb));
        third.GetPosition(c, pc);
        ExpectNear(pb, pa, 0.0f);
        ExpectNear(pc, pa, 0.0f);
    }
}

TEST_F(NetPathTest, EndsWithinAndResampling)
{
    ASSERT_TRUE(path.BuildCustomPathPolyline({At(0, 0, 0), At(4, 0, 0)}));
    EXPECT_FALSE(path.EndsWithin(3.0f, 3));
    // Looping is on so that the check below can tell whether the calls leave the flag as they
    // found it.
    path.SetLoop(true);
    EXPECT_TRUE(path.EndsWithin(-1.0f, 3));
    EXPECT_FALSE(path.EndsWithin(5.0f, 0));
    EXPECT_TRUE(path.GetLoop()) << "restored";

    CPath resampled;
    EXPECT_FALSE(resampled.ResampleFrom(path, 2));
    // Five samples and the repeated first point make six, enough for a curve. The loop flag comes
    // over from the source path.
    ASSERT_TRUE(resampled.ResampleFrom(path, 5));
    EXPECT_TRUE(resampled.GetLoop());
    EXPECT_EQ(resampled.GetType(), PathType::Curve) << "five points and the first again";
}

TEST_F(NetPathTest, NetSearchIntoASpline)
{
    CSpline spline;
    // A stray point, to show that a successful search replaces the spline's contents: four points
    // remain, not five.
    spline.AddPoint(At(50, 50, 50));
    ASSERT_TRUE(FindPathToSpline(*net, N(0, 0), N(0, 3), spline, false));
    ASSERT_EQ(spline.GetPointCount(), 4u);
    ExpectNear(spline.GetPoint(3).position, N(0, 3)->GetPosition(), 0.0f);
    // A failed search leaves the spline as it was, so the four points are still there.
    EXPECT_FALSE(FindPathToSpline(*net, N(0, 0), N(0, 0), spline, false));
    EXPECT_EQ(spline.GetPointCount(), 4u);
}

} // namespace
