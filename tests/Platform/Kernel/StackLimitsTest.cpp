// GetCurrentThreadStackLimits: the calling thread's own stack, on the main thread and
// on one CreateThread made.
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Threads.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Limits {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    ULONG_PTR local = 0;
};

[[gnu::noinline]] Limits LimitsHere()
{
    Limits limits;
    GetCurrentThreadStackLimits(&limits.low, &limits.high);
    // The frame address, not a local's: the sanitizer may keep locals on a heap stack.
    limits.local = reinterpret_cast<ULONG_PTR>(__builtin_frame_address(0));
    return limits;
}

DWORD RecordLimits(LPVOID result)
{
    *static_cast<Limits*>(result) = LimitsHere();
    return 0;
}

TEST(StackLimits, HoldTheCallingThreadsFrame)
{
    const Limits main = LimitsHere();
    Limits worker;
    HANDLE thread = CreateThread(nullptr, 0, &RecordLimits, &worker, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    for (const Limits& limits : {main, worker}) {
        EXPECT_LT(limits.low, limits.high);
        EXPECT_GE(limits.local, limits.low);
        EXPECT_LT(limits.local, limits.high);
    }
    EXPECT_TRUE(worker.high <= main.low || worker.low >= main.high) << "two threads, two stacks";
}

} // namespace
