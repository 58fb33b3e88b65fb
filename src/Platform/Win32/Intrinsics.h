// Compiler intrinsics the system calls, in the crt namespace beside the runtime
// library's functions: GCC's own <x86intrin.h> defines a global __rdtsc of its own.
#pragma once

#include "Platform/Types.h"

#include <array>
#include <map>

namespace crt {

// The processor's time-stamp counter. The stand-in counts at a fixed nominal clock
// derived from the performance counter, so it agrees with QueryPerformanceCounter
// (also under the test clock) on every host: GLIMM_CPU_MHZ megahertz, or
// kDefaultCpuMHz when that variable is unset or not a positive number.
inline constexpr DWORD kDefaultCpuMHz = 3000;
DWORD64 __rdtsc();

// CPUID: EAX, EBX, ECX and EDX of leaf function_id (sub-leaf 0) into cpuInfo. On an
// x86 host the processor answers, elsewhere every leaf is zero; tests script leaves
// with Platform::Cpuid.
void __cpuid(int cpuInfo[4], int function_id);

} // namespace crt

namespace Platform::Cpuid {

using Registers = std::array<unsigned, 4>; // EAX, EBX, ECX, EDX

// Replaces the host's answers: scripted leaves answer their registers, every other
// leaf zero. Reset() gives the host back.
void Script(std::map<unsigned, Registers> leaves);
void Reset();

} // namespace Platform::Cpuid
