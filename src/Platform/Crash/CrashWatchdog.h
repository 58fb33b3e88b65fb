// The alarm that ends a crashed process whose exception filter does not finish:
// a filter that blocks on a lock or the allocator the crash left held would
// otherwise freeze a full-screen window for good. SIGALRM's default action ends the
// process, on the kernel's clock (the layer's test clock plays no part).
#pragma once

namespace Platform::Crash {

inline constexpr unsigned kWatchdogSeconds = 10;

// Arms the alarm for the calling (crashing) thread. Async-signal-safe.
void ArmWatchdog();

// DialogBoxParamA calls this: a dialog on the crashing thread waits for the user,
// so the alarm stops. Other threads leave it running.
void DisarmWatchdogOnCrashingThread();

// Tests shorten the wait; 0 gives the default back.
void SetWatchdogSecondsForTests(unsigned seconds);

} // namespace Platform::Crash
