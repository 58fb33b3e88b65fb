// Heap allocations counted by the programs that link this: the benchmarks and the
// test suites that check a hot path allocates nothing. The library replaces the global
// allocation functions with counting ones; a program gets them by calling
// AllocationCount (linking the object file is what replaces them).
#pragma once

#include <cstdint>

namespace BenchSupport {

// Allocations made by the whole program so far (every thread).
uint64_t AllocationCount();
// The bytes those allocations asked for, all added up (releases take nothing off).
uint64_t AllocatedBytes();

} // namespace BenchSupport
