// One frame of the screensaver shell on the reference device: RenderFrame with the
// shell's overlays (the frame-rate text, ten on-screen messages and the tuning editor)
// collected in one text list and drawn with one call. Reports time and "allocs" (heap
// allocations) per frame; the scene itself is empty.
#include "Engine/D3DApplication/MessageList.h"
#include "Engine/D3DApplication/ScreensaverApp.h"
#include "Engine/Graphics/CachedTextCanvas.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/Timer.h"

#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class EmptySceneShell : public CScreensaverApp {
public:
    HRESULT InitScene() override { return 0; }
    void CleanupScene() override {}
    void RenderScene() override {}
};

constexpr int kMessages = 10;
constexpr float kLongDuration = 1.0e6f;

// One started shell for the process: a shell keeps its instance for the whole run.
EmptySceneShell& StartedShell()
{
    static EmptySceneShell* shell = [] {
        auto* created = new EmptySceneShell();
        if (const HRESULT hr = created->Create(nullptr); FAILED(hr)) {
            std::fprintf(stderr, "Create failed: 0x%08lx\n%s", static_cast<unsigned long>(hr),
                         GetProgramLog().GetText().c_str());
            std::abort();
        }
        created->m_nShowFPS = 1;
        created->m_fFPS = 60.0f;
        // The editor is switched on before the first frame reads its switches.
        *created->m_Tuning.GetValuePtr("EnableControl") = 1.0f;
        *created->m_Tuning.GetValuePtr("Tuning.EnableDraw") = 1.0f;
        CMessageList& messages = CMessageList::GetInstance();
        for (int i = 0; i < kMessages; ++i)
            messages.Add("Message line " + std::to_string(i), 100.0f, 100.0f + 20.0f * static_cast<float>(i),
                         D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0.0f, kLongDuration);
        // The first frames create the buffers and drop the loading picture.
        for (int frame = 0; frame < 3; ++frame)
            created->RenderFrame();
        return created;
    }();
    return *shell;
}

void BM_ShellFrameWithOverlays(benchmark::State& state)
{
    EmptySceneShell& shell = StartedShell();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        shell.RenderFrame();
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_ShellFrameWithOverlays)->Unit(benchmark::kMicrosecond);

// The overlays alone, collected and emptied without drawing: where a frame's
// allocations come from.
void BM_ShellOverlayTexts(benchmark::State& state)
{
    EmptySceneShell& shell = StartedShell();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        shell.AddOverlayTexts();
        shell.m_Text.Clear();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_ShellOverlayTexts)->Unit(benchmark::kMicrosecond);

// The tuning editor's own drawing into the text list.
void BM_TuningEditorDraw(benchmark::State& state)
{
    EmptySceneShell& shell = StartedShell();
    Tuning::CEditorLayout layout;
    layout.Load(shell.m_Tuning, "Tuning");
    Tuning::CCachedTextCanvas canvas(shell.m_Text);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        shell.m_Tuning.Draw(canvas, layout);
        shell.m_Text.Clear();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_TuningEditorDraw)->Unit(benchmark::kMicrosecond);

} // namespace
