// The curves units walk on: a position on a Catmull-Rom spline of 100 control points
// (a scan of its pieces and two curve evaluations; no allocation), and the first query
// of a Bezier path curve after 100 points were added (the resampling into its spline
// and the spline's rebuild). The "allocs" counter reports heap allocations per
// operation.
#include "Units/PathCurve.h"
#include "Units/Spline.h"

#include "support/AllocationCounter.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPointCount = 100;
constexpr int kQueryPositions = 997; // prime, so queries walk the whole curve

D3DXVECTOR3 WindingPoint(int i)
{
    const float t = static_cast<float>(i);
    return {t * 10.0f, std::sin(t * 0.7f) * 25.0f, std::cos(t * 0.3f) * 5.0f};
}

void BM_SplineGetPosition(benchmark::State& state)
{
    CSpline spline;
    for (int i = 0; i < kPointCount; ++i)
        spline.AddPoint(WindingPoint(i));
    const float length = spline.GetLength();
    D3DXVECTOR3 position;
    int query = 0;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        const float d = length * static_cast<float>(query) / kQueryPositions;
        query = (query + 1) % (kQueryPositions + 1);
        benchmark::DoNotOptimize(spline.GetPosition(d, position));
        benchmark::DoNotOptimize(position);
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_SplineGetPosition);

void BM_PathCurveFirstQuery(benchmark::State& state)
{
    D3DXVECTOR3 position;
    for (auto _ : state) {
        state.PauseTiming();
        PathCurve curve;
        for (int i = 0; i < kPointCount; ++i)
            curve.AddPoint(WindingPoint(i));
        state.ResumeTiming();
        benchmark::DoNotOptimize(curve.GetPosition(1.0f, position));
        benchmark::DoNotOptimize(position);
        state.PauseTiming();
        // The curve goes with the timer stopped.
        {
            PathCurve gone = std::move(curve);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PathCurveFirstQuery);

void BM_PathCurveAddPoints(benchmark::State& state)
{
    for (auto _ : state) {
        PathCurve curve;
        for (int i = 0; i < kPointCount; ++i)
            curve.AddPoint(WindingPoint(i));
        benchmark::DoNotOptimize(curve.GetTotalLength());
    }
}
BENCHMARK(BM_PathCurveAddPoints);

} // namespace
