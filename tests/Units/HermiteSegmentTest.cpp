/*
 * Drives HermiteSegment along a straight chord of length 10, where expected points can be worked
 * out by hand: fraction t lies at (10t, 0, 0). One helper builds each segment, so only the spacing
 * can differ. The tests cover even sampling, fractions beyond the samples and spacings too large
 * or not positive.
 */
#include "Units/HermiteSegment.h"

#include "UnitsTestSupport.h"

using namespace UnitsTest;

namespace {

// Tangents of the chord's length make the Hermite curve the straight line at even speed.
HermiteSegment StraightSegment(float spacing)
{
    return HermiteSegment({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, spacing);
}

TEST(HermiteSegment, StraightSegmentIsEvenlySampled)
{
    HermiteSegment segment = StraightSegment(0.5f);
    EXPECT_NEAR(segment.GetArcLength(), 10.0f, 1e-4f);
    // 10 / 0.5 makes 20 intervals, but a float arc length a hair under 10 is cut to 19, so both
    // counts pass.
    EXPECT_GE(segment.GetCount(), 19u);
    EXPECT_LE(segment.GetCount(), 20u);
    // Samples are the borders of the intervals, hence one more than the count.
    ASSERT_EQ(segment.GetSamples().size(), segment.GetCount() + 1);
    EXPECT_EQ(segment.GetSamples().front(), 0.0f);
    EXPECT_NEAR(segment.GetSamples().back(), 1.0f, 1e-5f);

    ExpectNear(segment.Evaluate(0.5f), D3DXVECTOR3(5, 0, 0), 1e-3f);
    const D3DXVECTOR3& direction = segment.GetDirection();
    EXPECT_NEAR(D3DXVec3Length(&direction), 1.0f, 1e-5f);
    ExpectNear(direction, D3DXVECTOR3(1, 0, 0), 1e-4f);
}

TEST(HermiteSegment, FractionPastTheLastSampleIsCutToIt)
{
    HermiteSegment segment = StraightSegment(0.5f);
    const D3DXVECTOR3 end = segment.Evaluate(segment.GetSamples().back());
    EXPECT_EQ(segment.Evaluate(1.5f), end);
    ExpectNear(end, D3DXVECTOR3(10, 0, 0), 1e-3f);
    // The search starts at the interval found last and wraps round to earlier ones.
    ExpectNear(segment.Evaluate(0.1f), D3DXVECTOR3(1, 0, 0), 1e-3f);
    EXPECT_EQ(segment.Evaluate(-0.5f), D3DXVECTOR3(0, 0, 0));
}

TEST(HermiteSegment, SpacingWithoutAWholeCountAnswersTheStart)
{
    // 20 is longer than the chord, so 10 / 20 leaves no whole interval either.
    for (const float spacing : {0.0f, -1.0f, 20.0f}) {
        SCOPED_TRACE(spacing);
        HermiteSegment segment = StraightSegment(spacing);
        EXPECT_EQ(segment.GetCount(), 0u);
        EXPECT_EQ(segment.Evaluate(0.5f), D3DXVECTOR3(0, 0, 0));
    }
}

} // namespace
