// Heap allocations counted by the benchmarks: the programs replace the global allocation
// functions with counting ones, so a benchmark can report how many allocations one
// operation made (the hot paths must make none).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace BenchSupport {

// Allocations made by the whole program so far.
uint64_t AllocationCount();

// Sets the "allocs" counter to the allocations per iteration since `before`.
void ReportAllocations(benchmark::State& state, uint64_t before);

} // namespace BenchSupport
