// The settings dialog's device list over 9 adapters offering 150 full-screen modes
// each: mode enumeration, sorting, format checks and one WMI name query per monitor.
#include "settings/SettingsDlg.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Installs a set of side-by-side monitors as the process-wide reference device configuration, then
// times how a fresh dialog lists them in each pass. The configuration has to be in place before
// the first dialog lists it, and it is reset at the end so that later benchmarks in the same
// program do not meet it.
constexpr UINT kAdapters = 9;
constexpr UINT kModesPerAdapter = 150;
constexpr UINT kMonitorWidth = 1920;
constexpr UINT kMonitorHeight = 1080;

// Sizes from 640 x 480 up, in an order the list has to sort, at two refresh rates.
std::vector<D3DDISPLAYMODE> ManyModes()
{
    std::vector<D3DDISPLAYMODE> modes;
    for (UINT i = 0; i < kModesPerAdapter; ++i) {
        // 37 and 75 share no factor, so the first 75 passes give each size once, out of order, and
        // the next 75 repeat them at the other height: i = 1 gives 1232 x 488, i = 76 gives 1232 x
        // 480.
        const UINT size = (i * 37) % (kModesPerAdapter / 2);
        modes.push_back({640 + 16 * size, 480 + 8 * (i % 2), i % 3 == 0 ? 75u : 60u, D3DFMT_X8R8G8B8});
    }
    return modes;
}

void UseNineAdapters()
{
    std::vector<Platform::MonitorPlacement> placements;
    for (UINT i = 0; i < kAdapters; ++i)
        placements.push_back({kMonitorWidth, kMonitorHeight, 60, static_cast<LONG>(i * kMonitorWidth), 0});
    Platform::ReferenceDeviceConfig config = Platform::ReferenceDeviceConfig::WithMonitors(placements);
    for (Platform::ReferenceAdapterConfig& adapter : config.adapters) {
        adapter.modes = ManyModes();
        adapter.modes.push_back(adapter.desktopMode);
        // Dropping the first entry, 640 x 480 at 75 Hz, makes up for the added desktop mode and
        // keeps the count at 150.
        adapter.modes.erase(adapter.modes.begin());
    }
    Platform::SetReferenceDeviceConfig(config);
}

void BuildDeviceList(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    UseNineAdapters();
    UINT modes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CSettingsDlg>();
        state.ResumeTiming();
        if (FAILED(dialog->BuildDeviceList())) {
            state.SkipWithError("no adapter was listed");
            // SkipWithError does not leave the loop by itself; after the break the clean-up below
            // still runs.
            break;
        }
        modes = dialog->m_Adapters[0].Devices[0].ModeCount;
        benchmark::DoNotOptimize(dialog->m_Monitors);
    }
    state.counters["adapters"] = kAdapters;
    state.counters["kept modes per adapter"] = modes;
    Platform::ResetReferenceDeviceConfig();
    CoUninitialize();
}
BENCHMARK(BuildDeviceList)->Unit(benchmark::kMicrosecond);

} // namespace
