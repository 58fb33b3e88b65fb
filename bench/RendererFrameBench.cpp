// The renderer's whole frame (RenderFrame: the built-in scene and the overlays; PresentFrame)
// headless on the gl backend at 1280x720, as the renderer starts it. Five repetitions
// with their min, median and max; counters: frames per second ("fps"), heap
// allocations ("allocs") and surfaces read back from GL ("read-backs") per frame, and
// the back buffer's size. llvmpipe uses 8 threads unless LP_NUM_THREADS says otherwise.
//
//   build/release/bench/bench_RendererFrameBench --benchmark_min_time=2
#include "App/GlimmWyldraApp.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
constexpr int kRepetitions = 5;
// Buffers, programs and caches are made in the first frames, the sparks' trails grow and
// the first flights start over the first seconds of scene time; then frames are steady.
constexpr auto kWarmUp = std::chrono::seconds(12);

// Every adapter's desktop and every window's client area are 1280x720, so the
// renderer's back buffer is, whether it runs windowed or full screen.
void UseFrameSize()
{
    setenv("LP_NUM_THREADS", "8", 0);
    Platform::ReferenceDeviceConfig& config = Platform::GetReferenceDeviceConfig();
    for (auto& adapter : config.adapters) {
        adapter.desktopMode.Width = kWidth;
        adapter.desktopMode.Height = kHeight;
    }
    config.windowClientSize = [](HWND, UINT& width, UINT& height) {
        width = kWidth;
        height = kHeight;
        return true;
    };
}

CGlimmWyldraApp& StartedApplication()
{
    static CGlimmWyldraApp* application = [] {
        UseFrameSize();
        auto* created = new CGlimmWyldraApp("");
        if (const HRESULT hr = created->Create(nullptr); FAILED(hr) || created->m_pMainScene == nullptr) {
            std::fprintf(stderr, "Create failed: 0x%08lx\n%s", static_cast<unsigned long>(hr),
                         GetProgramLog().GetText().c_str());
            std::abort();
        }
        const auto warmUpEnd = std::chrono::steady_clock::now() + kWarmUp;
        while (std::chrono::steady_clock::now() < warmUpEnd) {
            created->RenderFrame();
            created->PresentFrame();
        }
        return created;
    }();
    return *application;
}

void ReportBackBufferSize(benchmark::State& state, IDirect3DDevice9* device)
{
    IDirect3DSurface9* back = nullptr;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        back->GetDesc(&desc);
        back->Release();
    }
    state.counters["width"] = desc.Width;
    state.counters["height"] = desc.Height;
}

void BM_RendererFrame(benchmark::State& state)
{
    CGlimmWyldraApp& application = StartedApplication();
    IDirect3DDevice9* device = application.m_pd3dDevice;
    const Platform::D3D9DeviceStats before = Platform::GetDeviceStats(device);
    const uint64_t allocationsBefore = BenchSupport::AllocationCount();
    for (auto _ : state) {
        application.RenderFrame();
        application.PresentFrame();
    }
    BenchSupport::ReportAllocations(state, allocationsBefore);
    const Platform::D3D9DeviceStats after = Platform::GetDeviceStats(device);
    const auto perFrame = [](uint64_t count) {
        return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["read-backs"] = perFrame(after.readBacks - before.readBacks);
    state.counters["presents"] = perFrame(after.presents - before.presents);
    state.counters["draws"] = perFrame(after.drawCalls - before.drawCalls);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ReportBackBufferSize(state, device);
}
BENCHMARK(BM_RendererFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

} // namespace
