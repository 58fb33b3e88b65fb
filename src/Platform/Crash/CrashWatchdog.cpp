#include "Platform/Crash/CrashWatchdog.h"

#include <atomic>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform::Crash {

namespace {

std::atomic<unsigned> g_testSeconds{0};
// The kernel id of the thread the alarm was armed for; 0 while none is.
std::atomic<long> g_crashingThread{0};

long KernelThreadId()
{
    return syscall(SYS_gettid);
}

} // namespace

void ArmWatchdog()
{
    // Whoever handled SIGALRM before, its default action ends the process now; and
    // the crashing thread may have it blocked, which would keep it pending forever
    // when every other thread blocks it too.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGALRM, &defaultAction, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);

    g_crashingThread.store(KernelThreadId());
    const unsigned testSeconds = g_testSeconds.load();
    alarm(testSeconds != 0 ? testSeconds : kWatchdogSeconds);
}

void DisarmWatchdogOnCrashingThread()
{
    const long crashing = g_crashingThread.load();
    if (crashing == 0 || crashing != KernelThreadId())
        return;
    alarm(0);
    g_crashingThread.store(0);
}

void SetWatchdogSecondsForTests(unsigned seconds)
{
    g_testSeconds.store(seconds);
}

} // namespace Platform::Crash
