/*
 * Checks the arithmetic of the timers that build their time from another clock. CLocalTimer and
 * CAdjustableLocalTimer scale a parent timer, CGlobalRealTimer adds up the advances of a source
 * clock, and CGlobalDebugTimer adds a fixed step. ManualTimer and g_SourceTime hand parent and
 * source to the test, so no real time passes and the expected values can be worked out by hand.
 */
#include "Engine/Utils/Timers/AdjustableLocalTimer.h"
#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "Engine/Utils/Timers/GlobalRealTimer.h"
#include "Engine/Utils/Timers/LocalTimer.h"

#include <gtest/gtest.h>

namespace {

// A frame timer whose time and frame time the test sets.
class ManualTimer : public CTimer {
public:
    double GetTime() override { return time; }
    double GetFrameTime() override { return frameTime; }
    double GetAverageFrameTime() override { return averageFrameTime; }

    // The three values are independent: changing time does not change frameTime, so a test sets
    // whichever it needs.
    double time = 0.0;
    double frameTime = 0.0;
    double averageFrameTime = 0.0;
};

// The source clock of a CGlobalRealTimer under test.
double g_SourceTime = 0.0;
// The timer makes its own source from the template argument, out of the test's reach, so the time
// comes from a global.
class ManualSource {
public:
    double GetTime() { return g_SourceTime; }
};

class RealTimerTest : public testing::Test {
protected:
    // Starting at 100 shows that the timer counts from its creation and does not report the
    // source's absolute time.
    void SetUp() override { g_SourceTime = 100.0; }
    void Advance(double seconds) { g_SourceTime += seconds; }
};

TEST(LocalTimer, RunsAtItsSpeedOnTheParent)
{
    ManualTimer parent;
    parent.time = 3.0;
    // Counts from the parent's 3.0 at creation: (3.5 - 3.0) * 2 = 1.0.
    CLocalTimer timer(2.0f, 0.0, &parent);
    parent.time = 3.5;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.0);

    timer.SetSpeed(0.0f);
    parent.time = 10.0;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.0);

    timer.SetSpeed(1.0f);
    // Restarts from 10.0 at the parent's current 10.0, so the parent's next two seconds lead to
    // 12.0.
    timer.SetTime(10.0f);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 10.0);
    parent.time = 12.0;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 12.0);
}

TEST(LocalTimer, SpeedChangeCountsTheTimeSoFarAtTheOldSpeed)
{
    ManualTimer parent;
    CLocalTimer local(1.0f, 0.0, &parent);
    CAdjustableLocalTimer adjustable(&parent);
    parent.time = 1.0; // not read yet by either timer
    local.SetSpeed(3.0f);
    adjustable.SetSpeed(3.0f);
    // CLocalTimer books the unread second at the old speed 1. CAdjustableLocalTimer applies the
    // new speed to it as well, giving 3.0.
    EXPECT_DOUBLE_EQ(local.GetTime(), 1.0);
    EXPECT_DOUBLE_EQ(adjustable.GetTime(), 3.0);
}

TEST(LocalTimer, NestedTimersMultiplyTheirSpeedsAndFrameTimes)
{
    ManualTimer parent;
    parent.frameTime = 0.02;
    parent.averageFrameTime = 0.05;
    CLocalTimer outer(2.0f, 0.0, &parent);
    CLocalTimer inner(1.5f, 0.0, &outer);
    parent.time = 1.0;
    // Speeds multiply along the chain to 2 * 1.5 = 3, for time and both frame times.
    EXPECT_DOUBLE_EQ(inner.GetTime(), 3.0);
    EXPECT_DOUBLE_EQ(inner.GetFrameTime(), 0.06);
    EXPECT_DOUBLE_EQ(inner.GetAverageFrameTime(), 0.15);

    // The copy shares the parent and the starting point, so it reads 2.0 * 3 = 6.0.
    CLocalTimer copy = inner;
    parent.time = 2.0;
    EXPECT_DOUBLE_EQ(copy.GetTime(), 6.0);
    EXPECT_FLOAT_EQ(copy.GetSpeed(), 1.5f);
}

TEST(AdjustableLocalTimer, ShiftMovesTheTimeAndKeepsTheSpeed)
{
    ManualTimer parent;
    parent.frameTime = 0.1;
    CAdjustableLocalTimer timer(&parent);
    timer.SetSpeed(2.0f);
    parent.time = 2.0;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 4.0);
    // The shift is in the timer's own seconds and is not multiplied by the speed: 4.0 - 1.0 = 3.0.
    timer.Shift(-1.0f);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 3.0);
    EXPECT_FLOAT_EQ(timer.GetSpeed(), 2.0f);
    EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.2);
    EXPECT_DOUBLE_EQ(timer.GetAverageFrameTime(), 0.0);
    timer.SetTime(0.5f);
    // 0.5 + (2.5 - 2.0) * 2 = 1.5.
    parent.time = 2.5;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.5);
}

TEST(GlobalDebugTimer, AdvancesOneStepPerUpdate)
{
    CGlobalDebugTimer timer;
    EXPECT_DOUBLE_EQ(timer.GetFrameTime(), static_cast<double>(0.01f));
    timer.SetSpeed(0.04f);
    for (int frame = 0; frame < 25; ++frame)
        timer.Update();
    EXPECT_NEAR(timer.GetTime(), 1.0, 1e-6);
    // Pause does not hold this timer: the Update in between still adds its 0.04.
    timer.Pause();
    timer.Update();
    timer.Resume();
    EXPECT_NEAR(timer.GetTime(), 1.04, 1e-6);
    timer.SetTime(5.0f);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 5.0);
}

TEST_F(RealTimerTest, UpdateAddsTheSourceTimeTimesTheSpeed)
{
    CGlobalRealTimer<ManualSource> timer;
    Advance(0.5);
    timer.Update();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 0.5);
    EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.5);
    timer.SetSpeed(2.0f);
    // The 0.25 s advance counts double, in the time and in the frame time alike.
    Advance(0.25);
    timer.Update();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.0);
    EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.5);
    EXPECT_DOUBLE_EQ(timer.GetAverageFrameTime(), 0.5);
}

TEST_F(RealTimerTest, PausedSpanNeverEntersTimeOrAverage)
{
    CGlobalRealTimer<ManualSource> timer;
    timer.SetTime(10.0f);
    EXPECT_DOUBLE_EQ(timer.GetAverageFrameTime(), 0.0);
    Advance(0.1);
    timer.Update();
    Advance(0.3);
    timer.Update();

    timer.Pause();
    EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.0);
    // Enters neither value: the time stays at 10 + 0.1 + 0.3 = 10.4.
    Advance(50.0);
    timer.Update();
    EXPECT_NEAR(timer.GetTime(), 10.4, 1e-9);
    timer.Resume();
    Advance(0.2);
    timer.Update();
    EXPECT_NEAR(timer.GetFrameTime(), 0.2, 1e-9);
    EXPECT_NEAR(timer.GetTime(), 10.6, 1e-9);
    // The mean of the three counted frames, whatever the pause lasted.
    EXPECT_NEAR(timer.GetAverageFrameTime(), 0.2, 1e-9);

    timer.SetTime(0.0f);
    EXPECT_DOUBLE_EQ(timer.GetAverageFrameTime(), 0.0);
    EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.0);
}

} // namespace
