/*
 * Checks the named paths that a manager builds from a list of pending points. Points are added one
 * by one, and a build or rebuild call with a name and a type turns the list into a stored path, so
 * the points must come before the call. A successful build empties the list; a refused one keeps
 * or drops it depending on the reason, and leftovers would flow into the next build. The remaining
 * tests cover the generated stadium outline, a unit's use of a stored path and the debug drawing,
 * which goes to an overlay shared by the whole process.
 */
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/SimpleMesh.h"
#include "Units/FilletRectPoints.h"
#include "Units/Path.h"
#include "Units/UnitSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using UnitsTest::At;
using UnitsTest::ExpectNear;
using UnitsTest::LogMark;

class CustomPathsTest : public UnitsTest::UnitSceneFixture {
protected:
    // Appends to whatever is still pending, so a test that expects an exact path must start from
    // an empty list.
    void AddPoints(const std::vector<D3DXVECTOR3>& points)
    {
        for (const D3DXVECTOR3& point : points)
            manager->AddCustomPathPoint(point.x, point.y, point.z);
    }
};

// For points whose index in the result is not fixed; the tolerance absorbs rounding from sines,
// cosines and sampling.
bool Contains(const std::vector<D3DXVECTOR3>& points, const D3DXVECTOR3& wanted)
{
    return std::any_of(points.begin(), points.end(), [&wanted](const D3DXVECTOR3& point) {
        return UnitsTest::Distance(point, wanted) < 1e-4f;
    });
}

// The type "Points" chooses by count: two points give a polyline, four a curve. "Polyline" keeps
// straight segments for the same four points.
TEST_F(CustomPathsTest, PointsMakesAPolylineUpToThreePointsAndACurveFromFour)
{
    AddPoints({At(1, 1), At(4, 5)});
    manager->BuildCustomPath("short", "Points");
    ASSERT_NE(manager->GetCustomPath("short"), nullptr);
    EXPECT_EQ(manager->GetCustomPath("short")->GetType(), PathType::Polyline);
    // The step from (1, 1) to (4, 5) is 3 by 4, so the length is 5.
    EXPECT_NEAR(manager->GetCustomPathLength("short"), 5.0f, 1e-4f);
    EXPECT_EQ(manager->GetCustomPath("short")->GetNet(), net.get());
    EXPECT_TRUE(manager->GetPendingPathPoints().empty());

    AddPoints({At(1, 1), At(5, 1), At(5, 5), At(9, 5)});
    manager->BuildCustomPath("long", "Points");
    CPath* curve = manager->GetCustomPath("long");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetType(), PathType::Curve);
    // A route is never shorter than the straight way between its ends.
    EXPECT_GT(manager->GetCustomPathLength("long"), UnitsTest::Distance(At(1, 1), At(9, 5)));
    EXPECT_FLOAT_EQ(manager->GetCustomPathLength("long"), curve->GetLength());

    AddPoints({At(1, 1), At(5, 1), At(5, 5), At(9, 5)});
    manager->BuildCustomPath("straight", "Polyline");
    ASSERT_NE(manager->GetCustomPath("straight"), nullptr);
    EXPECT_EQ(manager->GetCustomPath("straight")->GetType(), PathType::Polyline);
    // Three legs of 4 each add up to 12.
    EXPECT_NEAR(manager->GetCustomPathLength("straight"), 12.0f, 1e-4f);
}

// An empty or already used name drops the pending points, while an unknown type or a number of
// points the type refuses keeps them. In the rows with no pending points the flag makes no
// difference, as the size is 0 either way.
TEST_F(CustomPathsTest, RefusedBuildsLogTheirTextAndKeepOrDropThePendingPoints)
{
    struct Case {
        const char* name;
        const char* type;
        bool rebuild;
        size_t pending;
        const char* text;
        bool pendingKept;
    };
    const Case cases[] = {
        {"", "Points", false, 2,
         "Error at function UnitManager::BuildCustomPath failed to build new path, path name is empty "
         "string.\n",
         false},
        {"taken", "Points", false, 2,
         "Error at function UnitManager::BuildCustomPath failed to build new path, path with name taken "
         "already "
         "exist.\n",
         false},
        {"fresh", "Points", false, 0,
         "Error at function UnitManager::BuildCustomPath failed to build new path, no added path points.\n",
         true},
        {"fresh", "points", false, 2,
         "Error at function UnitManager::BuildCustomPath failed to build new path, bad path type.\n", true},
        {"", "Points", true, 2,
         "Error at function UnitManager::RebuildCustomPath failed to build new path, path name is empty "
         "string.\n",
         false},
        {"fresh", "Points", true, 0,
         "Error at function UnitManager::RebuildCustomPath failed to build new path, no added path points.\n",
         true},
        {"fresh", "Curvy", true, 2,
         "Error at function UnitManager::RebuildCustomPath failed to build new path, bad path type.\n", true},
        {"fresh", "FilletRect", false, 2,
         "Error at function UnitManager::BuildCustomPathFilletRect, failed to build path, number of points "
         "for "
         "fillet rect path must be 3.\n",
         true},
        {"fresh", "PointsSurface", false, 1,
         "Error at function UnitManager::BuildCustomPathPointsSurface not enough points.\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.rebuild ? " rebuilt as " : " built as ") + c.name);
        // Clears "taken" and "drain" from the previous pass, whose names would otherwise be
        // refused. The setup build that follows uses up its two points, so the loop below starts
        // from an empty list and leaves exactly the number the case asks for.
        manager->DeleteCustomPaths();
        AddPoints({At(1, 1), At(2, 2)});
        manager->BuildCustomPath("taken", "Points");
        for (size_t i = 0; i < c.pending; ++i)
            manager->AddCustomPathPoint(3.0f, static_cast<float>(i), 0.0f);
        // Set after the setup, so messages from draining the previous case do not enter the
        // comparison.
        const LogMark mark;
        if (c.rebuild)
            manager->RebuildCustomPath(c.name, c.type);
        else
            manager->BuildCustomPath(c.name, c.type);
        EXPECT_EQ(mark.NewMessages(), c.text);
        EXPECT_EQ(manager->GetPendingPathPoints().size(), c.pendingKept ? c.pending : 0u);
        EXPECT_EQ(manager->GetCustomPath("fresh"), nullptr);
        // Any build that gets as far as a builder empties the pending points.
        manager->BuildCustomPath("drain", "Polyline");
    }
}

// Type names are compared with their case, so "points" is unknown. The second call succeeds
// without adding anything, because the refusal left both points pending.
TEST_F(CustomPathsTest, BadTypeKeepsThePointsForASecondCall)
{
    AddPoints({At(1, 1), At(4, 5)});
    manager->BuildCustomPath("route", "points");
    EXPECT_EQ(manager->GetCustomPath("route"), nullptr);
    manager->BuildCustomPath("route", "Points");
    EXPECT_NE(manager->GetCustomPath("route"), nullptr);
}

// A rebuild writes into the stored path, so a pointer taken earlier still matches what the manager
// returns. If the builder itself fails, here on a single point, the old route is not kept: the
// name is gone and the point is used up, unlike a refusal for a bad type.
TEST_F(CustomPathsTest, RebuildInPlaceAndAFailedRebuildLeavesNoPath)
{
    AddPoints({At(1, 1), At(4, 5)});
    manager->BuildCustomPath("route", "Points");
    CPath* first = manager->GetCustomPath("route");
    AddPoints({At(1, 1), At(1, 3)});
    manager->RebuildCustomPath("route", "Points");
    EXPECT_EQ(manager->GetCustomPath("route"), first);
    EXPECT_NEAR(manager->GetCustomPathLength("route"), 2.0f, 1e-4f);

    manager->AddCustomPathPoint(2.0f, 2.0f, 0.0f);
    const LogMark mark;
    manager->RebuildCustomPath("route", "Points");
    EXPECT_EQ(manager->GetCustomPath("route"), nullptr);
    // Searched for instead of compared whole, so further lines in the log do not matter.
    EXPECT_NE(
        mark.NewMessages().find("Error at function UnitManager::BuildCustomPathPoints failed to build new "
                                "path.\n"),
        std::string::npos);
    EXPECT_TRUE(manager->GetPendingPathPoints().empty());
}

// An unknown name yields length 0 and a log line.
TEST_F(CustomPathsTest, LookupsOfUnknownNamesAndLoopFlag)
{
    LogMark mark;
    EXPECT_EQ(manager->GetCustomPathLength("nowhere"), 0.0f);
    EXPECT_EQ(mark.NewMessages(),
              "Error at function UnitManager::GetCustomPathLength no path with name nowhere\n");
    manager->SetPathLoop("nowhere", true);

    AddPoints({At(1, 1), At(4, 5)});
    manager->BuildCustomPath("route", "Points");
    manager->SetPathLoop("route", true);
    EXPECT_TRUE(manager->GetCustomPath("route")->GetLoop());
    // Differs from the stored name only in case and must not reach it, so the loop flag set before
    // stays on.
    manager->SetPathLoop("Route", false);
    EXPECT_TRUE(manager->GetCustomPath("route")->GetLoop());
    manager->DeleteCustomPaths();
    EXPECT_EQ(manager->GetCustomPath("route"), nullptr);
}

// Reverses the list in place without using it up; the points are compared exactly, since no
// arithmetic touches them.
TEST_F(CustomPathsTest, ReverseTurnsThePendingPointsAround)
{
    AddPoints({At(1, 1), At(2, 2), At(3, 3)});
    manager->ReversePathPoints();
    const std::vector<D3DXVECTOR3> expected{At(3, 3), At(2, 2), At(1, 1)};
    EXPECT_EQ(manager->GetPendingPathPoints(), expected);
}

// With centres (0, 0) and (10, 0), radius 2 and N = 8, h is 4 and there are 37 points. Indices 0
// to 4 run from the middle of the upper side to (10, 2), 5 to 13 round the second centre, 14 to 22
// back along the lower side, 23 to 32 round the first centre, 33 to 35 toward the start, and 36
// repeats it.
TEST(FilletRectPointsTest, StadiumRunsClockwiseAroundBothCentres)
{
    const std::vector<D3DXVECTOR3> points = FilletRectPoints(At(0, 0), At(10, 0), 2.0f, 8);
    // h + 1 on the first side, N + 1 per half circle and side two, N + 2 on the second
    // half circle, h - 1 back to the start, and the start once more.
    ASSERT_EQ(points.size(), 5u + 9u + 9u + 10u + 3u + 1u);
    ExpectNear(points.front(), At(5, 2), 1e-5f);
    ExpectNear(points[4], At(10, 2), 1e-5f);
    EXPECT_TRUE(Contains(points, At(12, 0)));
    // The lower side is cut into eight steps of 10 / 8 = 1.25, from x = 10 at j = 0 down to x = 0
    // at j = 8.
    for (int j = 0; j <= 8; ++j)
        ExpectNear(points[14 + j], At(10.0f - 1.25f * static_cast<float>(j), -2), 1e-5f);
    EXPECT_TRUE(Contains(points, At(-2, 0)));
    for (size_t i = 33; i < 36; ++i)
        EXPECT_NEAR(points[i].y, 2.0f, 1e-5f);
    ExpectNear(points.back(), At(5, 2), 1e-5f);
    // Clockwise seen from above: the signed area is negative.
    float twiceArea = 0.0f;
    // Sums the cross products of neighbouring points. The repeated start point closes the outline,
    // so no extra term is needed for the last edge.
    for (size_t i = 1; i < points.size(); ++i)
        twiceArea += points[i - 1].x * points[i].y - points[i].x * points[i - 1].y;
    EXPECT_LT(twiceArea, 0.0f);
}

// The third point is no place: its x is the radius and its y the number of samples. Values below 5
// are raised to 5, fractions are cut off, so 8.9 counts as 8, and a huge value or NaN becomes 1000
// with a log line. For N = 8 the formula gives 24 + 5 + 8 = 37 points, for 5 it gives 24, for 1000
// it gives 4005.
TEST_F(CustomPathsTest, FilletRectBuildsACurveWithTheSampleCountOfTheThirdPoint)
{
    struct Case {
        float samples;
        size_t pointCount;
        bool capped;
    };
    // Points for N samples: (N / 2 + 1) + (N + 1) + (N + 1) + (N + 2) + (N / 2 - 1) + 1.
    const auto countFor = [](size_t n) { return 3 * n + 5 + 2 * (n / 2); };
    const Case cases[] = {
        {8.0f, countFor(8), false},      {2.0f, countFor(5), false},
        {-3.0f, countFor(5), false},     {8.9f, countFor(8), false},
        {1.0e30f, countFor(1000), true}, {std::numeric_limits<float>::quiet_NaN(), countFor(1000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        // The fourth point goes beyond the three the type uses. It must neither stop the build nor
        // remain pending afterwards.
        AddPoints({At(0, 0), At(10, 0), At(2, c.samples), At(99, 99)});
        const LogMark mark;
        // Rebuilding allows the same name in each pass, and in the first pass it creates the path
        // although none exists yet.
        manager->RebuildCustomPath("stadium", "FilletRect");
        CPath* path = manager->GetCustomPath("stadium");
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->GetType(), PathType::Curve);
        EXPECT_EQ(path->GetCurve().GetPoints().size(), c.pointCount);
        EXPECT_EQ(mark.Count("capped at 1000"), c.capped ? 1u : 0u);
        EXPECT_TRUE(manager->GetPendingPathPoints().empty());
    }
}

// The first and last points given are equal, so the curve laid over the net must end where it
// began, while still passing the far corner.
TEST_F(CustomPathsTest, PointsSurfaceRunsOverNetNodesAndClosesARound)
{
    AddPoints({At(2, 2), At(12, 2), At(12, 12), At(2, 2)});
    manager->BuildCustomPath("over net", "PointsSurface");
    CPath* path = manager->GetCustomPath("over net");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetType(), PathType::Curve);
    const std::vector<D3DXVECTOR3>& points = path->GetCurve().GetPoints();
    ExpectNear(points.front(), points.back(), 1e-5f);
    EXPECT_TRUE(Contains(points, At(12, 12)));
    EXPECT_TRUE(manager->GetPendingPathPoints().empty());
}

// An unknown name is logged and leaves the unit standing as arrived. With a known one the unit
// keeps its own copy, so deleting the manager's paths during a walk does not change the length of
// 5.
TEST_F(CustomPathsTest, UnitWalksACopyOfANamedPath)
{
    CUnit* unit = MakeUnit(0, 1, 1);
    ASSERT_NE(unit, nullptr);
    LogMark mark;
    unit->SetCustomPath("nowhere");
    EXPECT_EQ(mark.NewMessages(), "Failed to set custom path 'nowhere' (doesn't exist)\n");
    EXPECT_TRUE(unit->OnPosition());

    AddPoints({At(1, 1), At(1, 6)});
    manager->BuildCustomPath("route", "Points");
    unit->SetCustomPath("route");
    EXPECT_FALSE(unit->OnPosition());
    EXPECT_NEAR(unit->GetPathLength(), 5.0f, 1e-4f);
    manager->DeleteCustomPaths();
    EXPECT_NEAR(unit->GetPathLength(), 5.0f, 1e-4f);
}

TEST_F(CustomPathsTest, UpdateDrawsThePathsOnlyWithDebugOutput)
{
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // The overlay is a single shared instance, so lines from elsewhere have to go before counting,
    // and it is emptied again at the end.
    overlay->Reset();
    AddPoints({At(1, 1), At(4, 5)});
    manager->BuildCustomPath("route", "Points");
    manager->Update(lua.Get());
    EXPECT_EQ(overlay->GetLines().GetVertices().size(), 0u);

    manager->OutputDebugInfo(true);
    manager->Update(lua.Get());
    const size_t drawn = overlay->GetLines().GetVertices().size();
    EXPECT_GT(drawn, 0u);
    overlay->Reset();
    CPath copy;
    copy.Assign(*manager->GetCustomPath("route"));
    copy.DebugDraw(*overlay);
    // Drawing one copy of the route gives the same number of vertices as the update did, so the
    // update drew that path once and added nothing else.
    EXPECT_EQ(overlay->GetLines().GetVertices().size(), drawn);
    overlay->Reset();
}

} // namespace
