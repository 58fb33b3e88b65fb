/*
 * Exercises a curve that grows point by point: four points form a Bezier segment, a further point
 * adds another that overlaps it, and the segments are resampled into a spline. The tests read the
 * curve at two levels, GetBezierPosition for the raw segments and GetPosition for the resampled
 * spline. Call order matters, because GetLength builds the spline, so checks of the unbuilt state
 * come before it. Expected values come mainly from four points in a straight line, where length
 * and x are the same number.
 */
#include "Units/PathCurve.h"

#include "UnitsTestSupport.h"

using namespace UnitsTest;

namespace {

constexpr const char* kTooFewPoints = "Error: spline must have more than one point!";

// Evenly spaced points on the x axis keep the segment straight, so a point at length 1.5 has x =
// 1.5 and expectations can be read off directly.
PathCurve StraightCurve()
{
    PathCurve curve;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f})
        curve.AddPoint({x, 0, 0});
    return curve;
}

TEST(PathCurve, FourPointsGiveOneSegmentResampledAtEqualSteps)
{
    PathCurve curve = StraightCurve();
    ASSERT_EQ(curve.GetSegments().size(), 1u);
    EXPECT_NEAR(curve.GetTotalLength(), 3.0f, 1e-5f);
    // GetTotalLength above sums the segments without building the spline, so this has to be
    // checked before GetLength is called.
    EXPECT_FALSE(curve.IsBuilt());

    const float length = curve.GetLength();
    EXPECT_TRUE(curve.IsBuilt());
    const CSpline& spline = curve.GetSpline();
    ASSERT_GE(spline.GetPointCount(), 3u);
    // The default sampling takes three steps per segment, here 3 / 3 = 1, so samples fall on x =
    // 0, 1 and so on.
    const float step = curve.GetTotalLength() / 3.0f;
    EXPECT_NEAR(step, 1.0f, 1e-5f);
    ExpectNear(spline.GetPoint(0).position, D3DXVECTOR3(0, 0, 0), 1e-6f);
    ExpectNear(spline.GetPoint(1).position, D3DXVECTOR3(1, 0, 0), 1e-5f);
    const D3DXVECTOR3 end(3, 0, 0);
    // Compared exactly, because the last control point itself closes the spline instead of a
    // computed sample.
    EXPECT_EQ(spline.GetPoint(spline.GetPointCount() - 1).position, end);
    // No sample may crowd the end point: one at 2.99 would lie only 0.01 from it, against a step
    // of 1. The factor leaves room for rounding.
    for (size_t i = 0; i + 1 < spline.GetPointCount(); ++i)
        EXPECT_GE(Distance(spline.GetPoint(i).position, end), step * 0.9999f) << i;
    EXPECT_NEAR(length, 3.0f, 1e-3f);

    D3DXVECTOR3 position;
    ASSERT_TRUE(curve.GetPosition(1.5f, position));
    // The spline's ten-sample table maps length to its parameter piecewise linearly.
    ExpectNear(position, D3DXVECTOR3(1.5f, 0, 0), 5e-3f);
    ExpectNear(curve.GetDirection(), D3DXVECTOR3(1, 0, 0), 1e-4f);
    EXPECT_FALSE(curve.GetPosition(length + 0.01f, position));
}

TEST(PathCurve, FifthPointSplitsTheLastSegmentAtItsMiddle)
{
    PathCurve curve = StraightCurve();
    const D3DXVECTOR3 fifth(3, 3, 1);
    curve.AddPoint(fifth);
    ASSERT_EQ(curve.GetSegments().size(), 2u);
    const BezierSegment& first = curve.GetSegments()[0];
    const BezierSegment& second = curve.GetSegments()[1];
    // The first segment covers lengths 0 to 3, so the second starts at 1.5. The two overlap in
    // length from there to the end of the first.
    EXPECT_EQ(second.startLength, (first.startLength + first.endLength) / 2);
    EXPECT_EQ(second.p0, BezierPoint(first, 0.5f));
    ExpectNear(second.p1, D3DXVECTOR3(2, 0, 0), 1e-6f);
    EXPECT_EQ(second.p2, D3DXVECTOR3(3, 0, 0));
    EXPECT_EQ(second.p3, fifth);
    // The total is the new start plus the new segment's chord length, not the old total plus it;
    // otherwise the overlapped half would be counted twice.
    EXPECT_EQ(curve.GetTotalLength(), second.startLength + curve.BezierChordLength(second));
    EXPECT_EQ(curve.GetTotalLength(), second.endLength);

    // The chord estimate is close to the true length of the new segment.
    float fine = 0;
    for (int i = 0; i < 1000; ++i)
        fine += Distance(BezierPoint(second, i / 1000.0f), BezierPoint(second, (i + 1) / 1000.0f));
    EXPECT_NEAR(second.endLength - second.startLength, fine, fine * 0.01f);

    // Lengths in the superseded half belong to the new segment.
    D3DXVECTOR3 position;
    ASSERT_TRUE(curve.GetBezierPosition(second.startLength, position));
    ExpectNear(position, second.p0, 1e-5f);
    ASSERT_TRUE(curve.GetBezierPosition(curve.GetTotalLength(), position));
    ExpectNear(position, fifth, 1e-5f);
    // Lengths outside the curve are refused at both ends, not clamped.
    EXPECT_FALSE(curve.GetBezierPosition(curve.GetTotalLength() + 0.01f, position));
    EXPECT_FALSE(curve.GetBezierPosition(-0.01f, position));
}

// With one sample per segment the spline has as many points as the curve has segments. A single
// segment thus leaves one point, too few for a spline to answer from.
TEST(PathCurve, OneSamplePerSegmentGivesOnePointPerStep)
{
    struct Case {
        int extraPoints;
        size_t splinePoints;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.extraPoints);
        PathCurve curve = StraightCurve();
        if (c.extraPoints > 0)
            curve.AddPoint({3, 3, 0});
        // Marked before the resampling, so the count of one covers both the rebuild and the query
        // after it.
        LogMark mark;
        curve.SetSamplesPerSegment(1);
        EXPECT_EQ(curve.GetSpline().GetPointCount(), c.splinePoints);
        D3DXVECTOR3 position;
        curve.GetPosition(0.0f, position);
        EXPECT_EQ(mark.Count(kTooFewPoints), c.splinePoints < 2 ? 1u : 0u);
    }
}

// Three points make no segment, so resampling has nothing to sample and adds just the closing
// point.
TEST(PathCurve, FewerThanFourPointsResampleToTheLastPointOnly)
{
    PathCurve empty;
    EXPECT_EQ(empty.GetLength(), 0.0f);
    EXPECT_EQ(empty.GetSpline().GetPointCount(), 0u);

    PathCurve three;
    for (float x : {0.0f, 1.0f, 2.0f})
        three.AddPoint({x, 0, 0});
    three.Resample();
    ASSERT_EQ(three.GetSpline().GetPointCount(), 1u);
    EXPECT_EQ(three.GetSpline().GetPoint(0).position, D3DXVECTOR3(2, 0, 0));
    D3DXVECTOR3 position;
    EXPECT_FALSE(three.GetBezierPosition(0.0f, position));
}

TEST(PathCurve, ClearEmptiesAllButTheTotalLength)
{
    PathCurve curve = StraightCurve();
    // Called for its side effect: it builds the spline, so that Clear has something to drop.
    curve.GetLength();
    curve.Clear();
    EXPECT_TRUE(curve.GetPoints().empty());
    EXPECT_TRUE(curve.GetSegments().empty());
    EXPECT_EQ(curve.GetSpline().GetPointCount(), 0u);
    EXPECT_FALSE(curve.IsBuilt());
    // The total outlives Clear, so a total above zero does not prove that the curve has segments.
    EXPECT_NEAR(curve.GetTotalLength(), 3.0f, 1e-5f);
}

TEST(PathCurve, CopyAnswersTheSamePositionsUntilRebuilt)
{
    PathCurve curve;
    for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(4, 0, 0), D3DXVECTOR3(4, 4, 0),
                                 D3DXVECTOR3(8, 4, 2), D3DXVECTOR3(8, 8, 2)})
        curve.AddPoint(p);
    const float length = curve.GetLength();
    const std::vector<float> shares{0.0f, 0.25f, 0.6f, 1.0f};
    std::vector<D3DXVECTOR3> before;
    for (const float share : shares) {
        D3DXVECTOR3 position;
        ASSERT_TRUE(curve.GetPosition(share * length, position));
        before.push_back(position);
    }
    // The source grows after the copy is taken. If the two shared points or spline, the copy's
    // length and positions would change with it.
    PathCurve copy = curve;
    curve.AddPoint({0, 8, 0});
    EXPECT_GT(curve.GetLength(), length);
    for (size_t i = 0; i < shares.size(); ++i) {
        SCOPED_TRACE(shares[i]);
        D3DXVECTOR3 position;
        ASSERT_TRUE(copy.GetPosition(shares[i] * length, position));
        EXPECT_EQ(position, before[i]);
    }
    EXPECT_EQ(copy.GetLength(), length);
}

} // namespace
