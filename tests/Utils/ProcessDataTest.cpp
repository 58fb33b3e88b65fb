/*
 * Checks that the process-wide local timer is a single object that follows the frame timer, also
 * after the switch to debug timer mode, and that shared names and vector builders give the
 * expected values. Time comes from a test clock where it is measured, and the mode switch happens
 * in a process of its own.
 */
#include "Engine/Utils/System/ProcessData.h"
#include "Engine/Utils/System/VectorBuilders.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ProcessData, LocalTimerRunsOnTheRealFrameTimerFromTheStart)
{
    // With the test clock in force, Sleep(250) counts as exactly a quarter second, which permits
    // the tolerance of 1e-9 below.
    Platform::TestClock::Scope clock;
    CLocalTimer& timer = GetProcessLocalTimer();
    EXPECT_EQ(&GetProcessLocalTimer(), &timer);
    EXPECT_FLOAT_EQ(timer.GetSpeed(), 1.0f);
    CTimer* frameTimer = GetGlobalTimer();
    frameTimer->SetTime(0.0f);
    timer.SetTime(0.0f);
    Sleep(250);
    frameTimer->Update();
    EXPECT_NEAR(timer.GetTime(), 0.25, 1e-9);
}

TEST(ProcessDataDeathTest, LocalTimerKeepsTheRealFrameTimerInDebugMode)
{
    // Runs in a child process, so the mode switch does not reach other tests. Failed expectations
    // in there are passed on through the exit code: 1 for failure, 0 otherwise.
    EXPECT_EXIT(
        {
            CLocalTimer& timer = GetProcessLocalTimer();
            SetDebugTimerMode();
            const double before = timer.GetTime();
            GetGlobalTimer()->Update();
            EXPECT_DOUBLE_EQ(timer.GetTime() - before, 0.0);
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ProcessData, NamesAndVectorBuilders)
{
    EXPECT_STREQ(g_szRunValueName, "TarnwickAnimatedWallpaper");
    EXPECT_STREQ(g_szExpectedCommandOrObjectTag, "Error: Expected command or object tag");
    const D3DXCOLOR color = MakeColor(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(color.b, 0.3f);
    EXPECT_FLOAT_EQ(color.a, 0.4f);
    const D3DXVECTOR4 vector = MakeVector4(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(vector.w, 4.0f);
    EXPECT_FLOAT_EQ(MakeVector3(5, 6, 7).z, 7.0f);
    EXPECT_FLOAT_EQ(MakeVector2(8, 9).y, 9.0f);
}

} // namespace
