/*
 * Links the process's exception filter to the fatal signals. SetUnhandledExceptionFilter swaps the
 * filter in an atomic and, under a mutex, installs or removes the signal handlers. A crash enters
 * OnCrashSignal, which reads the atomic without that mutex, describes the signal as an exception,
 * arms the watchdog, calls the filter and ends the process through EndBySignal.
 */
#include "Platform/Crash/ExceptionFilter.h"

#include "Platform/Crash/AlternateSignalStack.h"
#include "Platform/Crash/CrashWatchdog.h"
#include "Platform/Crash/SignalException.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace Platform::Crash {

namespace {

constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
// Set by the first crash: a second thread's crash while the filter runs waits for
// the process to end instead of running the filter again.
std::atomic_flag g_crashing = ATOMIC_FLAG_INIT;

struct InstalledHandlers {
    std::mutex mutex;
    bool installed = false;
    // Entry i is the former action of kCrashSignals[i]; meaningful only while installed is true.
    std::array<struct sigaction, kCrashSignals.size()> previous{};
};

InstalledHandlers& Handlers()
{
    // Never deleted, so the mutex and the saved actions remain usable while static objects are
    // destroyed at exit.
    static InstalledHandlers* handlers = new InstalledHandlers;
    return *handlers;
}

void SetDefaultActions()
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (const int signal : kCrashSignals)
        sigaction(signal, &defaultAction, nullptr);
}

// The default action is in place: the signal, unblocked, ends the process here.
[[noreturn]] void EndBySignal(int signal)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A signal is blocked while its own handler runs, so without this raise would only leave it
    // pending. The _exit below is the fallback should raise return: signal 11 gives 139.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    constexpr int kShellSignalBase = 128; // what a shell reports for a signal's end
    _exit(kShellSignalBase + signal);
}

void OnCrashSignal(int signal, siginfo_t* info, void* userContext)
{
    SetDefaultActions();
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
    // The filter can be null here when a crash falls between clearing it and removing the
    // handlers; the process then just ends.
    if (filter != nullptr) {
        if (g_crashing.test_and_set()) {
            for (;;)
                pause();
        }
        SignalException exception = DescribeSignal({signal, info->si_code, info->si_addr, userContext});
        // Both structures live in this stack frame, so the pointers hold only during the filter
        // call.
        EXCEPTION_POINTERS pointers{&exception.record, &exception.context};
        ArmWatchdog();
        filter(&pointers);
    }
    EndBySignal(signal);
}

void InstallHandlers(InstalledHandlers& handlers)
{
    // An alternate stack belongs to one thread, so this call covers only the thread that sets the
    // filter. The handlers are installed even if it fails.
    EnsureAlternateSignalStack();
    struct sigaction action {};
    action.sa_sigaction = &OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t index = 0; index < kCrashSignals.size(); ++index)
        sigaction(kCrashSignals[index], &action, &handlers.previous[index]);
    handlers.installed = true;
}

void RemoveHandlers(InstalledHandlers& handlers)
{
    for (size_t index = 0; index < kCrashSignals.size(); ++index)
        sigaction(kCrashSignals[index], &handlers.previous[index], nullptr);
    handlers.installed = false;
}

} // namespace

} // namespace Platform::Crash

using namespace Platform::Crash;

LPTOP_LEVEL_EXCEPTION_FILTER
SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER lpTopLevelExceptionFilter)
{
    InstalledHandlers& handlers = Handlers();
    std::lock_guard guard(handlers.mutex);
    // The filter is in place before the handlers that read it.
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(lpTopLevelExceptionFilter);
    // Replacing one filter with another must not install again: that would save OnCrashSignal
    // itself as the previous action, and the original ones could no longer be restored.
    if (lpTopLevelExceptionFilter != nullptr && !handlers.installed)
        InstallHandlers(handlers);
    else if (lpTopLevelExceptionFilter == nullptr && handlers.installed)
        RemoveHandlers(handlers);
    return previous;
}
