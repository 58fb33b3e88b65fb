// One WM_PAINT of the settings program's preview window: the picture (decoded
// once, outside the timing) stretched over a 200 x 150 client area.
#include "settings/PreviewWnd.h"

#include "Platform/Kernel/Modules.h"

#include <benchmark/benchmark.h>

namespace {

constexpr LONG kWidth = 200;
constexpr LONG kHeight = 150;
constexpr const char* kHostClass = "Glimm Preview Bench Host";

// The benchmark may run several times in a process. Registering the class again then fails
// harmlessly, because the window is created by class name. A WS_POPUP window has no frame, so its
// client area is the full 200 x 150.
HWND CreateHost()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = kHostClass;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, kHostClass, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                           nullptr, nullptr);
}

void PreviewPaint(benchmark::State& state)
{
    const HWND host = CreateHost();
    CPreviewWnd& preview = CPreviewWnd::GetInstance();
    preview.Create(host, RECT{0, 0, kWidth, kHeight}, "", WS_CHILD | WS_VISIBLE, 0, 0);
    preview.LoadPicture(GetModuleHandleA(nullptr));
    if (preview.m_pPicture == nullptr) {
        state.SkipWithError("the picture did not load");
        return;
    }
    for (auto _ : state) {
        // UpdateWindow sends WM_PAINT directly, but only when some area is invalid; without this
        // call later iterations would time no painting.
        InvalidateRect(preview.m_hWnd, nullptr, FALSE);
        UpdateWindow(preview.m_hWnd);
    }
    // Destroying the host also destroys its child, the preview.
    DestroyWindow(host);
}
BENCHMARK(PreviewPaint)->Unit(benchmark::kMicrosecond);

} // namespace
