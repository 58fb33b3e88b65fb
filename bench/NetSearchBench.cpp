// The units' path search from corner to corner of a full 30 x 30 net, again and again
// into one reused list, with and without thinning. "allocs" must stay 0 after the first
// search.
#include "Nature/RegularNet.h"

#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSide = 30;

void Search(benchmark::State& state, bool smooth)
{
    RegularNet net;
    net.Init(0.0f, 0.0f, kSide - 1.0f, kSide - 1.0f, kSide, kSide);
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
            net.AddNode(row, column, 0.1f * static_cast<float>((row * 7 + column * 3) % 5));
    net.BuildLinks();
    RegularNet::Node* start = net.GetNode(0, 0);
    RegularNet::Node* target = net.GetNode(kSide - 1, kSide - 1);
    std::vector<RegularNet::Node*> path;
    net.FindPath(start, target, path, smooth);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        path.clear();
        benchmark::DoNotOptimize(net.FindPath(start, target, path, smooth));
    }
    BenchSupport::ReportAllocations(state, before);
    state.counters["nodes"] = static_cast<double>(path.size());
}

void BM_FindPathCornerToCorner(benchmark::State& state)
{
    Search(state, false);
}
BENCHMARK(BM_FindPathCornerToCorner)->Unit(benchmark::kMicrosecond);

void BM_FindPathCornerToCornerSmoothed(benchmark::State& state)
{
    Search(state, true);
}
BENCHMARK(BM_FindPathCornerToCornerSmoothed)->Unit(benchmark::kMicrosecond);

} // namespace
