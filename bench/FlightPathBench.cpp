// Flight paths of the butterflies' shape (the built-in area: radius 420, a band 60 high,
// steps and tangents of a tenth of the radius, speed 50): building one path
// (FlightPath::Generate, with the "points" counter of the paths built), and the per-frame
// GetMatrix at 60 frames a second along one built path, start to end and again, which
// finds its segment through the cached one. The "allocs" counter reports heap
// allocations per operation.
#include "App/FlightPath.h"
#include "Platform/Win32/Random.h"

#include "support/AllocationCounter.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

namespace {

const D3DXVECTOR3 kCentre{-40.0f, 40.0f, 45.0f};
constexpr float kRadius = 420.0f;
constexpr float kHeight = 60.0f;
constexpr float kSpeed = 50.0f;
constexpr float kStep = kRadius / 10.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f;

FlightPath MakePath()
{
    FlightPath path(kSpeed, kStep, kStep);
    path.SetArea(kCentre, kRadius, kHeight);
    return path;
}

void BM_FlightPathGenerate(benchmark::State& state)
{
    crt::srand(1);
    size_t points = 0;
    size_t paths = 0;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        FlightPath path = MakePath();
        path.Generate();
        points += path.GetControlPoints().size();
        ++paths;
        benchmark::DoNotOptimize(path.GetLength());
    }
    BenchSupport::ReportAllocations(state, before);
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(paths);
}
BENCHMARK(BM_FlightPathGenerate);

void BM_FlightPathGetMatrixPerFrame(benchmark::State& state)
{
    crt::srand(2);
    FlightPath path = MakePath();
    path.Generate();
    const float duration = path.GetLength() / kSpeed;
    float t = 0.0f;
    path.GetMatrix(t);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetMatrix(t));
        t += kFrameSeconds;
        if (t > duration)
            t = 0.0f;
    }
    BenchSupport::ReportAllocations(state, before);
    state.counters["seconds"] = static_cast<double>(duration);
}
BENCHMARK(BM_FlightPathGetMatrixPerFrame);

} // namespace
