// One wallpaper frame of 1920 x 1080 through the overlay desktop renderer: the
// processor conversion from RGB, and the packing of frames the overlay shader
// already converted. One lock, one pass and one flip a frame.
#include "D3DApplication/Desktop/OverlayRenderer.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void PresentFrames(benchmark::State& state, bool shaderFrames)
{
    OverlayRenderer renderer;
    if (FAILED(renderer.Initialize(kWidth, kHeight))) {
        state.SkipWithError("the overlay did not start");
        return;
    }
    renderer.SetShaderFrames(shaderFrames);
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u);
    renderer.Present(frame.data()); // the first frame may set things up
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        if (FAILED(renderer.Present(frame.data())))
            state.SkipWithError("the present failed");
    }
    BenchSupport::ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    renderer.ReleaseDirectDraw();
}

void OverlayPresentRgb(benchmark::State& state)
{
    PresentFrames(state, false);
}
BENCHMARK(OverlayPresentRgb)->Unit(benchmark::kMillisecond);

void OverlayPresentShaderFrames(benchmark::State& state)
{
    PresentFrames(state, true);
}
BENCHMARK(OverlayPresentShaderFrames)->Unit(benchmark::kMillisecond);

} // namespace
