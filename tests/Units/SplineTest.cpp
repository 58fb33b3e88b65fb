/*
 * Tests the spline's geometry: piece lengths, positions along the curve, points at a given chord
 * from a position, and the debug drawing. Changing the points marks a spline dirty, and the next
 * length or position query rebuilds its pieces. Many tests therefore ask for the length before
 * they look at segments or stored point lengths. Error cases are checked through the log, with a
 * mark that counts only what was written after it.
 */
#include "Units/Spline.h"

#include "UnitsTestSupport.h"

#include "Engine/Graphics/DebugInfo.h"

using namespace UnitsTest;

namespace {

constexpr const char* kTooFewPoints = "Error: spline must have more than one point!";

// Returns a spline that has its points but has not been rebuilt, so a caller must query it or call
// Rebuild before reading its segments.
CSpline MakeSpline(std::initializer_list<D3DXVECTOR3> points)
{
    CSpline spline;
    for (const D3DXVECTOR3& point : points)
        spline.AddPoint(point);
    return spline;
}

TEST(Spline, TwoPointsGiveOneStraightPieceOfTheirDistance)
{
    const D3DXVECTOR3 p0(1, 2, 3);
    const D3DXVECTOR3 p1(4, -2, 3);
    CSpline spline = MakeSpline({p0, p1});
    // The points differ by (3, -4, 0), so the length is 5. This query also builds the segment
    // examined next.
    const float length = spline.GetLength();
    EXPECT_NEAR(length, 5.0f, 5.0f * 1e-4f);
    ASSERT_EQ(spline.GetSegmentCount(), 1u);
    // With no neighbours on either side, each end point is repeated, giving the control positions
    // p0, p0, p1, p1.
    for (uint32_t k : {0u, 1u})
        EXPECT_EQ(spline.GetSegmentControlPosition(0, k), p0);
    for (uint32_t k : {2u, 3u})
        EXPECT_EQ(spline.GetSegmentControlPosition(0, k), p1);
    // A piece has four control positions, 0 to 3. An index beyond them, here 7, answers p0 instead
    // of failing.
    EXPECT_EQ(spline.GetSegmentControlPosition(0, 7), p0);

    D3DXVECTOR3 middle;
    ASSERT_TRUE(spline.GetPosition(length / 2, middle));
    ExpectNear(middle, (p0 + p1) * 0.5f, 1e-3f);
    EXPECT_NEAR(D3DXVec3Length(&spline.GetDirection()), 1.0f, 1e-5f);
    // (3, -4, 0) divided by its length 5 gives (0.6, -0.8, 0).
    ExpectNear(spline.GetDirection(), D3DXVECTOR3(0.6f, -0.8f, 0), 1e-4f);
}

TEST(Spline, CumulativeLengthsFollowThePieces)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}});
    const float length = spline.GetLength();
    ASSERT_EQ(spline.GetSegmentCount(), 3u);
    EXPECT_EQ(spline.GetPoint(0).length, 0.0f);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Point k+1 stores the running length at the end of piece k, and the next piece starts
        // from that same value. The comparisons are exact because the numbers must be identical,
        // without a gap that a position query could fall into.
        EXPECT_EQ(spline.GetPoint(k + 1).length, spline.GetSegment(k).GetEndLength());
        EXPECT_EQ(spline.GetSegment(k).GetStartLength(),
                  k == 0 ? 0.0f : spline.GetSegment(k - 1).GetEndLength());
        EXPECT_GT(spline.GetSegmentArcLength(k), 0.0f);
    }
    EXPECT_EQ(length, spline.GetPoint(3).length);

    // Middle pieces take their neighbours as shape points; the ends repeat theirs.
    EXPECT_EQ(spline.GetSegmentControlPosition(1, 0), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(spline.GetSegmentControlPosition(1, 3), D3DXVECTOR3(0, 10, 5));
    EXPECT_EQ(spline.GetSegmentControlPosition(2, 3), D3DXVECTOR3(0, 10, 5));
}

TEST(Spline, PositionAnswersOnlyOnTheCurve)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const float length = spline.GetLength();
    D3DXVECTOR3 position(-1, -1, -1);
    // Both ends belong to the curve: the full length and 0 are valid distances.
    ASSERT_TRUE(spline.GetPosition(length, position));
    ExpectNear(position, D3DXVECTOR3(10, 10, 0), 1e-4f);
    ASSERT_TRUE(spline.GetPosition(0.0f, position));
    ExpectNear(position, D3DXVECTOR3(0, 0, 0), 1e-4f);

    // Point 1 sits where piece 0 ends.
    ASSERT_TRUE(spline.GetPosition(spline.GetPoint(1).length, position));
    ExpectNear(position, D3DXVECTOR3(10, 0, 0), 1e-4f);

    const D3DXVECTOR3 untouched(7, 7, 7);
    // A thousandth beyond either end is refused rather than clamped, and the output argument keeps
    // the caller's value.
    for (const float d : {length + 0.001f, -0.001f}) {
        position = untouched;
        EXPECT_FALSE(spline.GetPosition(d, position)) << d;
        EXPECT_EQ(position, untouched);
    }
}

TEST(Spline, TooFewPointsLogOnEveryQuery)
{
    CSpline one = MakeSpline({{1, 2, 3}});
    LogMark mark;
    D3DXVECTOR3 position;
    // The spline stays dirty after a failed rebuild, so each query tries again and logs again: two
    // queries, two messages.
    EXPECT_FALSE(one.GetPosition(0.0f, position));
    EXPECT_FALSE(one.GetPosition(0.0f, position));
    EXPECT_EQ(mark.Count(kTooFewPoints), 2u);
    EXPECT_TRUE(one.IsDirty());

    CSpline empty;
    LogMark emptyMark;
    // Without points the length is 0, but the query still reports the error each time.
    EXPECT_EQ(empty.GetLength(), 0.0f);
    EXPECT_EQ(emptyMark.Count(kTooFewPoints), 1u);
    EXPECT_EQ(empty.GetLength(), 0.0f);
    EXPECT_EQ(emptyMark.Count(kTooFewPoints), 2u);

    // Points added later heal it.
    one.AddPoint({1, 2, 5});
    // From (1, 2, 3) to (1, 2, 5) is a distance of 2. The successful rebuild is what clears the
    // dirty flag.
    EXPECT_NEAR(one.GetLength(), 2.0f, 2e-4f);
    EXPECT_FALSE(one.IsDirty());
}

TEST(Spline, RepeatedPointHasNoLengthAndAnswersItsEnd)
{
    // The origin measures exactly 0; elsewhere rounding leaves a trace of length.
    for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(3, 4, 5)}) {
        SCOPED_TRACE(p.x);
        CSpline spline = MakeSpline({p, p});
        LogMark mark;
        EXPECT_NEAR(spline.GetLength(), 0.0f, 1e-4f);
        D3DXVECTOR3 position;
        ASSERT_TRUE(spline.GetPosition(0.0f, position));
        ExpectNear(position, p, 1e-5f);
        // Dividing by a zero length would leave NaN in the samples, and a NaN would spread to
        // later positions without any error.
        for (float sample : spline.GetSegment(0).GetSamples())
            EXPECT_FALSE(std::isnan(sample));
        EXPECT_EQ(mark.NewText().find("Error!"), std::string::npos);
    }
}

TEST(Spline, RemoveAndClearChangeThePoints)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    EXPECT_GT(spline.GetLength(), 0.0f);
    // Removing the corner point leaves a straight line of 5 from (0, 0, 0) to (5, 0, 0), and the
    // next length query must not return the old, longer value.
    spline.RemovePoint(2);
    EXPECT_TRUE(spline.IsDirty());
    ASSERT_EQ(spline.GetPointCount(), 2u);
    EXPECT_NEAR(spline.GetLength(), 5.0f, 5e-4f);

    spline.Clear();
    EXPECT_EQ(spline.GetPointCount(), 0u);
    EXPECT_EQ(spline.GetSegmentCount(), 0u);
    // Clean before the clear: no rebuild, and no piece answers.
    D3DXVECTOR3 position;
    EXPECT_FALSE(spline.GetPosition(0.0f, position));
    EXPECT_EQ(spline.GetLength(), 0.0f);
}

TEST(Spline, CopiesShareThePiecesUntilRebuilt)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const float length = spline.GetLength();
    CSpline copy = spline;
    // Copying takes over the built pieces themselves, so both splines answer with the same segment
    // object.
    EXPECT_EQ(&copy.GetSegment(0), &spline.GetSegment(0));
    D3DXVECTOR3 a;
    D3DXVECTOR3 b;
    ASSERT_TRUE(spline.GetPosition(length * 0.3f, a));
    ASSERT_TRUE(copy.GetPosition(length * 0.3f, b));
    EXPECT_EQ(a, b);

    spline.AddPoint({0, 10, 0});
    // The rebuild gives the original new pieces and leaves the shared ones untouched. The copy
    // therefore still answers the old position exactly, although its source has gained a point.
    spline.Rebuild();
    ASSERT_TRUE(copy.GetPosition(length * 0.3f, b));
    EXPECT_EQ(a, b);
    EXPECT_NE(&copy.GetSegment(0), &spline.GetSegment(0));
}

TEST(Spline, PointAtChordOnAStraightLine)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    D3DXVECTOR3 position;
    D3DXVECTOR3 centre;
    ASSERT_TRUE(spline.GetPosition(2.0f, centre));
    // The first argument is a distance along the curve and the second a straight distance from the
    // point there. Starting at 2 with a chord of 3 gives x = 5.
    spline.GetPointAtChord(2.0f, 3.0f, position);
    EXPECT_NEAR(Distance(centre, position), 3.0f, 1e-4f);
    ExpectNear(position, centre + D3DXVECTOR3(3, 0, 0), 1e-4f);

    // The curve ends before the chord is reached: the last control point.
    spline.GetPointAtChord(8.0f, 5.0f, position);
    EXPECT_EQ(position, D3DXVECTOR3(10, 0, 0));
}

TEST(Spline, PointAtChordOnACurveLiesOnTheSphere)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const float d = 4.0f;
    const float chord = 6.0f;
    D3DXVECTOR3 centre;
    ASSERT_TRUE(spline.GetPosition(d, centre));
    D3DXVECTOR3 position;
    spline.GetPointAtChord(d, chord, position);
    // The chord is measured straight through space, not along the bend. The tolerance is wider
    // than in the straight-line test.
    EXPECT_NEAR(Distance(centre, position), chord, 0.05f);
}

TEST(Spline, PointAtChordOfAVanishingChordEnds)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {1000, 0, 0}});
    D3DXVECTOR3 position(-1, -1, -1);
    // Steps too small to move the probe at this distance: the search ends at once.
    spline.GetPointAtChord(900.0f, 1e-6f, position);
    EXPECT_EQ(position, D3DXVECTOR3(1000, 0, 0));
}

TEST(Spline, ChordIntersectionClampsRoundedSines)
{
    // A is the foot of the perpendicular from the centre and the sphere just touches the
    // line there: the sine ratios are 1, and rounding carries some of them past it.
    const D3DXVECTOR3 centre(0, 0, 0);
    for (const float h : {0.7f, 0.3f, 1.1f, 2.9f, 0.123f}) {
        SCOPED_TRACE(h);
        const D3DXVECTOR3 a(0, h, 0);
        const D3DXVECTOR3 b(3.3f, h, 0);
        // The line runs at height h and the sphere has radius h, so they meet only at A. A sine
        // ratio slightly above 1 would make the arcsine NaN, hence the check before the
        // comparison.
        const D3DXVECTOR3 point =
            IntersectChordWithSphere(a, Distance(centre, a), b, Distance(centre, b), centre, h);
        ASSERT_FALSE(std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z));
        ExpectNear(point, a, 0.05f * h);
    }

    // A lies on the centre itself, at distance 0, so there is no triangle to solve. The answer is
    // simply 1.5 along the way to B.
    const D3DXVECTOR3 fromCentre = IntersectChordWithSphere(centre, 0.0f, {2, 0, 0}, 2.0f, centre, 1.5f);
    ExpectNear(fromCentre, D3DXVECTOR3(1.5f, 0, 0), 1e-6f);
}

} // namespace

namespace {

TEST(Spline, DebugDrawTracesTheCurveAndMarksThePoints)
{
    CSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CDebugInfo* info = CDebugInfo::GetInstance();
    // The debug info is shared by the whole process, so lines left by another test would spoil the
    // counts.
    info->Reset();
    spline.DebugDraw(D3DXCOLOR(0, 1, 0, 1));
    constexpr size_t kTraceLines = 1000;
    constexpr size_t kOctahedronLines = 12;
    const SimpleMesh& lines = info->GetLines();
    // Each line takes two indices: 1000 for the trace and 12 for each of the three point markers
    // make 1036 lines, or 2072 indices.
    EXPECT_EQ(lines.GetIndexCount(), 2 * (kTraceLines + 3 * kOctahedronLines));
    // The trace starts at the first point and ends a thousandth of the length short of the last.
    ASSERT_GE(lines.GetVertices().size(), 2 * kTraceLines);
    // Trace line k uses vertices 2k and 2k+1, so vertex 1999 ends the last one. This relies on the
    // trace being added before the markers.
    const auto& last = lines.GetVertices()[2 * kTraceLines - 1];
    EXPECT_LT(Distance(D3DXVECTOR3(last.x, last.y, last.z), D3DXVECTOR3(10, 10, 0)),
              spline.GetLength() * 0.0011f);
    info->Reset();

    CSpline empty;
    empty.DebugDraw(D3DXCOLOR(0, 1, 0, 1));
    EXPECT_EQ(info->GetLines().GetIndexCount(), 0u);
}

} // namespace
