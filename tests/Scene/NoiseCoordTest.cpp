// The noise sampler: enabled axes, amplitude and range modes, the time offset taken once,
// the factor fade; and the gradient noise it samples.
#include "Engine/Scene/NoiseCoord.h"
#include "Engine/Scene/PerlinNoise.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts the global timer in debug mode, where the time is whatever SetTime was last given, and
// starts each test at 0 s. Samples therefore depend only on the clock values the tests set.
class NoiseCoordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
    }
    static void SetClock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
};

TEST(PerlinNoiseTest, ZeroAtLatticePointsAndBoundedElsewhere)
{
    // Gradient noise weighs each corner's gradient by the distance to that corner, so at whole
    // coordinates it is exactly 0 and the comparison needs no tolerance.
    for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, 300.0f})
        for (float y : {-1.0f, 0.0f, 5.0f})
            EXPECT_EQ(PerlinNoise(x, y, 2.0f), 0.0f) << x << ", " << y;
    bool varies = false;
    for (int i = 0; i < 200; ++i) {
        // The offsets 0.5 and 0.25 keep the three coordinates from being whole together, where the
        // noise would be 0 for every input.
        const float n = PerlinNoise(i * 0.37f, i * 0.11f + 0.5f, i * 0.07f + 0.25f);
        EXPECT_LE(std::fabs(n), 1.1f);
        varies = varies || std::fabs(n) > 0.1f;
    }
    EXPECT_TRUE(varies);
    // Both points are cell centres with the same fractions, so only the choice of gradients per
    // cell can make them differ.
    EXPECT_NE(PerlinNoise(0.5f, 0.5f, 0.5f), PerlinNoise(1.5f, 0.5f, 0.5f)) << "the permutation mixes cells";
}

TEST_F(NoiseCoordTest, FreshSamplerGivesZeroAndRangeOnOneAxisMapsTheOthersToHalfTheFactor)
{
    CNoiseCoord noise;
    SetClock(3.3f);
    EXPECT_EQ(noise.Sample(), D3DXVECTOR3(0, 0, 0));

    noise.SetFactor(2.0f, 0.0f);
    // The high end comes first, then the low. With factor 2, x lies between 2 x 4 = 8 and 2 x 5 =
    // 10.
    noise.SetRange(D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(4, 0, 0));
    const D3DXVECTOR3 v = noise.Sample();
    EXPECT_GE(v.x, 8.0f);
    EXPECT_LE(v.x, 10.0f);
    EXPECT_EQ(v.y, 1.0f) << "0 in unsigned mode is 0.5, times the factor";
    EXPECT_EQ(v.z, 1.0f);
    D3DXVECTOR3 low, high;
    noise.GetRange(&low, &high);
    EXPECT_EQ(low, D3DXVECTOR3(4, 0, 0));
    EXPECT_EQ(high, D3DXVECTOR3(5, 0, 0));
}

TEST_F(NoiseCoordTest, AmplitudeEnablesOnlyTheAxesItGivesAValue)
{
    CNoiseCoord silent;
    silent.SetAmplitude(0.0f);
    SetClock(1.7f);
    EXPECT_EQ(silent.Sample(), D3DXVECTOR3(0, 0, 0));

    CNoiseCoord loud;
    loud.SetAmplitude(2.0f);
    loud.SetPosition(D3DXVECTOR3(0.3f, 0.6f, 0.9f));
    loud.SetPositionScale(1.0f);
    bool moved[3] = {false, false, false};
    for (int frame = 1; frame < 100; ++frame) {
        SetClock(frame * 0.13f);
        const D3DXVECTOR3 v = loud.Sample();
        const float values[3] = {v.x, v.y, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            // The bound is the amplitude 2 times the 1.1 allowed for the raw noise above.
            EXPECT_LE(std::fabs(values[axis]), 2.2f);
            moved[axis] = moved[axis] || values[axis] != 0.0f;
        }
    }
    EXPECT_TRUE(moved[0] && moved[1] && moved[2]);
}

TEST_F(NoiseCoordTest, OffsetCountsOnlyUntilTheFirstSample)
{
    CNoiseCoord plain;
    CNoiseCoord early;
    CNoiseCoord late;
    for (CNoiseCoord* noise : {&plain, &early, &late})
        noise->SetAmplitude(1.0f);
    early.SetOffset(0.4f);
    // This first sample fixes the offset of late at none, so the SetOffset after it changes
    // nothing.
    late.Sample();
    late.SetOffset(0.4f);
    SetClock(0.8f);
    const D3DXVECTOR3 expected = plain.Sample();
    EXPECT_EQ(late.Sample(), expected);
    EXPECT_NE(early.Sample(), expected) << "taken at the first sample";
}

TEST_F(NoiseCoordTest, FactorFadesLinearlyToItsTarget)
{
    CNoiseCoord noise;
    noise.SetRange(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1, 1, 1)); // always 1 on every axis
    EXPECT_EQ(noise.Sample(), D3DXVECTOR3(1, 1, 1));
    // The factor goes from 1 to 0 over 2 s: 0.75 after 0.5 s, 0.5 after 1 s, and exactly 0 once
    // the 2 s are over.
    noise.SetFactor(0.0f, 2.0f);
    SetClock(0.5f);
    EXPECT_NEAR(noise.Sample().x, 0.75f, 1e-5f);
    SetClock(1.0f);
    EXPECT_NEAR(noise.Sample().y, 0.5f, 1e-5f);
    SetClock(2.5f);
    EXPECT_EQ(noise.Sample(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(noise.GetFactor(), 0.0f);
}

} // namespace
