// The benchmarks' "allocs" counter, from the counting allocation functions.
#pragma once

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace BenchSupport {

// Sets the "allocs" counter to the allocations per iteration since `before`.
inline void ReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

} // namespace BenchSupport
