// Compiler intrinsics the system calls, in the crt namespace beside the runtime
// library's functions: GCC's own <x86intrin.h> defines a global __rdtsc of its own.
#pragma once

#include "Platform/Types.h"

namespace crt {

// The processor's time-stamp counter. The stand-in counts at a fixed nominal clock
// derived from the performance counter, so it agrees with QueryPerformanceCounter
// (also under the test clock) on every host: GLIMM_CPU_MHZ megahertz, or
// kDefaultCpuMHz when that variable is unset or not a positive number.
inline constexpr DWORD kDefaultCpuMHz = 3000;
DWORD64 __rdtsc();

} // namespace crt
