#include "Engine/Sound/Thread.h"

#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts its passes; parks after each until resumed, or naps when asked to.
class CountingWorker : public CThreadImpl<CountingWorker> {
public:
    ~CountingWorker() override { Terminate(); }
    DWORD Run()
    {
        while (!IsTerminating()) {
            ++passes;
            if (nap)
                Nap(1000);
            else
                Suspend();
        }
        return 7;
    }
    void WaitForPasses(int count)
    {
        while (passes < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // real time, the clock stays
    }
    std::atomic<int> passes{0};
    std::atomic<bool> nap{false};
};

TEST(ThreadImpl, StartsAtTheFirstResumeAndKeepsAnEarlyResume)
{
    CountingWorker worker;
    ASSERT_NE(worker.GetHandle(), nullptr);
    Sleep(20);
    EXPECT_EQ(worker.passes, 0) << "made suspended";
    worker.Resume();
    worker.WaitForPasses(1);
    // Two resumes before the worker parks again count as one wake, never as none.
    worker.Resume();
    worker.Resume();
    worker.WaitForPasses(2);
    worker.Terminate();
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeThread(worker.GetHandle(), &exitCode));
    EXPECT_EQ(exitCode, 7u);
}

TEST(ThreadImpl, TerminateCutsANapShortOnTheTestClock)
{
    Platform::TestClock::Scope clock;
    CountingWorker worker;
    worker.nap = true;
    worker.Resume();
    worker.WaitForPasses(1);
    worker.Terminate();
    EXPECT_EQ(timeGetTime(), 0u) << "the stop waited for no clock";
}

TEST(ThreadImpl, ANeverStartedWorkerEndsOnTerminate)
{
    CountingWorker worker;
    worker.Terminate();
    EXPECT_EQ(worker.passes, 0);
}

} // namespace
