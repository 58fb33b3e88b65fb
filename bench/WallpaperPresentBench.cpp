// One wallpaper frame of 1280 x 720 to the desktop on the reference device: the
// overlay shader pass, the one read-back into the lockable texture made at set-up,
// and the overlay renderer's packing. Time and allocations per frame.
#include "D3DApplication/RenderToDesktop.h"
#include "support/ReportAllocations.h"

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Version.h"
#include "Platform/Windows/SystemParameters.h"
#include "Platform/Windows/Window.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

// Wallpaper mode on the overlay route (Windows Vista), a frame of one colour.
class WallpaperApp : public CD3DApplication {
public:
    HRESULT ConfigureBeforeDevice() override
    {
        m_bWindowed = TRUE;
        return 0;
    }
    HRESULT Render() override
    {
        return m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC82828, 1.0f, 0);
    }
};

void PresentToDesktop(benchmark::State& state)
{
    Platform::Version::Configure() = {6, 0, 6002};
    Platform::SetReferenceDeviceConfig(
        Platform::ReferenceDeviceConfig::WithMonitors({{kWidth, kHeight, 60, 0, 0}}));
    auto application = std::make_unique<WallpaperApp>();
    application->m_bWallpaperMode = true;
    if (FAILED(application->Create(nullptr)) || !application->UsesDesktopOutput()) {
        state.SkipWithError("the wallpaper did not start");
        return;
    }
    // The first frames make the targets and apply the key colour.
    for (int frame = 0; frame < 2; ++frame) {
        application->RenderFrame();
        application->PresentToDesktop();
    }
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        if (FAILED(application->PresentToDesktop()))
            state.SkipWithError("the present failed");
    }
    BenchSupport::ReportAllocations(state, before);
    application->m_pRenderToDesktop->Release();
    RunDesktopExitRestore();
    application->m_pd3dDevice->Release();
    application->m_pd3dDevice = nullptr;
    application->m_pD3D->Release();
    application->m_pD3D = nullptr;
    DestroyWindow(application->m_hWnd);
    application.reset();
    CDeviceManager::DestroyInstance();
}
BENCHMARK(PresentToDesktop)->Unit(benchmark::kMillisecond);

} // namespace
