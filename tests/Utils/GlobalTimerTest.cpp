/*
 * Exercises the process-wide frame timer, the source timers and the GetApp clock reads in both
 * timer modes. In normal mode a TestClock scope replaces real time, and Sleep moves it on by
 * exactly the given milliseconds. In debug mode time comes from the number of Update calls times
 * the step set by SetSpeed, so those tests need no test clock. The mode is shared by the whole
 * process, which is why a test that switches it on either runs in a child process or resets it at
 * the end.
 */
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/Timers/AppTime.h"
#include "Engine/Utils/Timers/GlobalRealTimer.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Engine/Utils/Timers/MultimediaTimer.h"
#include "Engine/Utils/Timers/QueryPerformanceTimer.h"
#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The debug-timer mode lasts for the life of the process, so the tests that switch
// it on run in a child process of their own.
template <typename Body> void InDebugTimerMode(Body body)
{
    // Expectations that fail inside the child do not fail the parent's test by themselves. The
    // child therefore turns them into exit code 1, and the parent demands 0.
    EXPECT_EXIT(
        {
            SetDebugTimerMode();
            body();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GlobalTimer, NormalModeRunsOnThePerformanceCounter)
{
    // Stops at once if debug mode was left on, because the rest of the test needs the performance
    // counter.
    ASSERT_EQ(IsDebugTimerMode(), kTimerModeNormal);
    CTimer* timer = GetGlobalTimer();
    EXPECT_EQ(GetGlobalTimer(), timer);
    EXPECT_NE(dynamic_cast<CGlobalRealTimer<CQueryPerformanceTimer>*>(timer), nullptr);

    // SetTime follows the clock switch so that the timer counts from a reading of the test clock.
    Platform::TestClock::Scope clock;
    timer->SetTime(0.0f);
    Sleep(40);
    timer->Update();
    EXPECT_NEAR(timer->GetTime(), 0.04, 1e-9);
    EXPECT_NEAR(timer->GetFrameTime(), 0.04, 1e-9);

    // The paused 1000 ms count nowhere: the time is 0.04 + 0.02 = 0.06 s, and the average over two
    // frames is 0.03 s.
    timer->Pause();
    Sleep(1000);
    timer->Update();
    timer->Resume();
    Sleep(20);
    timer->Update();
    EXPECT_NEAR(timer->GetFrameTime(), 0.02, 1e-9);
    EXPECT_NEAR(timer->GetTime(), 0.06, 1e-9);
    EXPECT_NEAR(timer->GetAverageFrameTime(), 0.03, 1e-9);
}

TEST(GlobalTimer, NormalModeClockReadsPassToTheSystem)
{
    // 1234 sets the tick count without shifting the time of day, which still reads second 25.
    Platform::TestClock::Scope clock(1234);
    const SYSTEMTIME local = GetAppLocalTime();
    EXPECT_EQ(local.wYear, 2022);
    EXPECT_EQ(local.wHour, 1);
    EXPECT_EQ(local.wSecond, 25);
    EXPECT_EQ(GetAppTickCount(), 1234u);
    LARGE_INTEGER frequency{};
    EXPECT_TRUE(GetAppPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
    EXPECT_EQ(GetAppTime(), crt::time(nullptr));
}

TEST(SourceTimers, CountSecondsFromTheirLastSetTime)
{
    Platform::TestClock::Scope clock;
    CMultimediaTimer multimedia;
    CQueryPerformanceTimer performance;
    Sleep(500);
    EXPECT_NEAR(multimedia.GetTime(), 0.5, 1e-9);
    EXPECT_NEAR(performance.GetTime(), 0.5, 1e-9);

    // A new speed keeps the time reached so far and applies from here on: 0.5 + 0.25 * 2 = 1.0.
    multimedia.SetSpeed(2.0f);
    EXPECT_NEAR(multimedia.GetTime(), 0.5, 1e-6);
    Sleep(250);
    EXPECT_NEAR(multimedia.GetTime(), 1.0, 1e-6);

    // SetTime keeps the speed, so 100 ms later the doubled timer reads 3.2 and the other 3.1.
    multimedia.SetTime(3.0f);
    performance.SetTime(3.0f);
    Sleep(100);
    EXPECT_NEAR(multimedia.GetTime(), 3.2, 1e-6);
    EXPECT_NEAR(performance.GetTime(), 3.1, 1e-6);
    EXPECT_EQ(CMultimediaTimer::Now(multimedia.m_uPeriod), timeGetTime());
}

TEST(GlobalTimerDeathTest, DebugModeAdvancesByTheStepAndFixesTheClock)
{
    InDebugTimerMode([] {
        CTimer* timer = GetGlobalTimer();
        EXPECT_EQ(GetGlobalTimer(), timer);
        // In this mode the speed is the number of seconds one Update adds: 25 * 0.04 = 1 s.
        timer->SetSpeed(0.04f);
        for (int frame = 0; frame < 25; ++frame)
            timer->Update();
        EXPECT_NEAR(timer->GetTime(), 1.0, 1e-6);

        // The clock reads 01:35:25 plus the timer's time. The float steps add up to slightly less
        // than 1 s, yet the calendar reads give 26.000, while the tick count below gives 999.
        SYSTEMTIME local = GetAppLocalTime();
        EXPECT_EQ(local.wYear, 2022);
        EXPECT_EQ(local.wMonth, 8);
        EXPECT_EQ(local.wDay, 1);
        EXPECT_EQ(local.wHour, 1);
        EXPECT_EQ(local.wMinute, 35);
        EXPECT_EQ(local.wSecond, 26);
        EXPECT_EQ(local.wMilliseconds, 0);
        SYSTEMTIME system{};
        GetAppSystemTime(&system);
        EXPECT_EQ(system.wSecond, 26);
        FILETIME fileTime{};
        GetAppSystemTimeAsFileTime(&fileTime);
        SYSTEMTIME fromFileTime{};
        FileTimeToSystemTime(&fileTime, &fromFileTime);
        EXPECT_EQ(fromFileTime.wSecond, 26);
        EXPECT_EQ(fromFileTime.wMilliseconds, 0);

        // Milliseconds of the frame timer, truncated: a float step short of 1 s.
        EXPECT_EQ(GetAppTickCount(), 999u);
        LARGE_INTEGER counter{};
        LARGE_INTEGER frequency{};
        EXPECT_TRUE(GetAppPerformanceCounter(&counter));
        EXPECT_TRUE(GetAppPerformanceFrequency(&frequency));
        // Counter and frequency are in milliseconds here, so counter / frequency still yields
        // seconds.
        EXPECT_EQ(counter.QuadPart, 999);
        EXPECT_EQ(frequency.QuadPart, 1000);

        // One more step brings the timer to about 1.04 s, clear of the boundary, so one whole
        // second has passed for GetAppTime.
        timer->Update();
        std::tm start{};
        // tm_year counts from 1900 and tm_mon from 0, so 122 and 7 mean August 2022. The -1 lets
        // mktime work out daylight saving itself.
        start.tm_year = 122;
        start.tm_mon = 7;
        start.tm_mday = 1;
        start.tm_hour = 1;
        start.tm_min = 35;
        start.tm_sec = 25;
        start.tm_isdst = -1;
        EXPECT_EQ(GetAppTime(), crt::mktime(&start) + 1);
    });
}

TEST(GlobalTimerDeathTest, DebugModeSourcesAndLocalTimersFollowTheFrameTimer)
{
    InDebugTimerMode([] {
        CTimer* timer = GetGlobalTimer();
        timer->SetSpeed(0.5f);
        CMultimediaTimer multimedia;
        CQueryPerformanceTimer performance;
        // The local timer doubles its parent: two steps of 0.5 s give a time of 2.0 and a frame
        // time of 1.0.
        CLocalTimer local(2.0f, 0.0, timer);
        timer->Update();
        timer->Update();
        EXPECT_NEAR(multimedia.GetTime(), 1.0, 1e-9);
        EXPECT_NEAR(performance.GetTime(), 1.0, 1e-9);
        EXPECT_NEAR(local.GetTime(), 2.0, 1e-9);
        EXPECT_NEAR(local.GetFrameTime(), 1.0, 1e-9);
        EXPECT_EQ(CQueryPerformanceTimer::Frequency(), 1000);
    });
}

TEST(GlobalTimer, TheTestHookLeavesDebugModeAndStartsTheDebugTimerOver)
{
    // No child process here, so the reset at the end is needed to give later tests normal mode
    // again.
    SetDebugTimerMode();
    CTimer* debugTimer = GetGlobalTimer();
    debugTimer->SetSpeed(0.04f);
    debugTimer->Update();
    ResetTimerModeForTests();

    EXPECT_EQ(IsDebugTimerMode(), kTimerModeNormal);
    EXPECT_NE(dynamic_cast<CGlobalRealTimer<CQueryPerformanceTimer>*>(GetGlobalTimer()), nullptr);
    SetDebugTimerMode();
    EXPECT_EQ(GetGlobalTimer(), debugTimer) << "the one debug frame timer, as new";
    EXPECT_EQ(debugTimer->GetTime(), 0.0);
    debugTimer->Update();
    // The step is back at its default and no longer 0.04. The comparison is exact, hence the float
    // 0.01f widened to double.
    EXPECT_EQ(debugTimer->GetTime(), double(0.01f));
    ResetTimerModeForTests();
}

} // namespace
