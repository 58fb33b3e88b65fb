// The scene application on the built-in scene, started as the renderer starts it (the
// renderer's resources, the reference device) at graphics quality 3, so the frame has its
// water passes and glow (counters "water quality" and "glow"): one RenderScene, with its heap
// allocations ("allocs") and the device calls of one frame for the states it sets through
// the state cache (the level-of-detail bias and the ambient light: 0 when unchanged; the
// fog switch: whatever the scene's objects left), one FindObjectsByNameList over the
// scene, and the characters' frame (GlimmManager::Update and DrawGlimms of the eight);
// the sound set-up of a new application (InitSounds: the ambient loop, the three pools
// of the built-in "Glimms.NumGlimms" and the built-in track) and the sparks' frame of
// seven flying characters (EmitSparks and CParticleSystem::UpdateAndRender, once the
// trails have grown to their steady length).
#include "App/GlimmWyldraApp.h"
#include "App/ObjectNameLists.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Particles/SparkEmitter.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The renderer's application without sound and music: DirectSound is one device of the
// process, which the sound set-up's benchmark opens and releases with each application
// it makes, so no other application may hold sounds or play music on it.
class SilentApplication : public CGlimmWyldraApp {
public:
    // Full water and the glow, whatever the adapter would choose.
    static constexpr int kBenchQuality = 3;

    int ReadSettings() override
    {
        const int result = CGlimmWyldraApp::ReadSettings();
        m_Settings.Get("DisableSound") = NodeValue(1);
        m_Settings.Get("DisableMusic") = NodeValue(1);
        m_Settings.Get("GraphicsQuality") = NodeValue(kBenchQuality);
        return result;
    }
};

// One started application for the process, as the renderer has one.
CGlimmWyldraApp& StartedApplication()
{
    static CGlimmWyldraApp* application = [] {
        auto* created = new SilentApplication();
        if (const HRESULT hr = created->Create(nullptr); FAILED(hr) || created->m_pMainScene == nullptr) {
            std::fprintf(stderr, "Create failed: 0x%08lx\n%s", static_cast<unsigned long>(hr),
                         GetProgramLog().GetText().c_str());
            std::abort();
        }
        // The first frames create the buffers and caches.
        for (int frame = 0; frame < 3; ++frame)
            created->RenderFrame();
        return created;
    }();
    return *application;
}

struct StateCalls {
    size_t lodBias = 0;
    size_t ambient = 0;
    size_t fog = 0;
};

// The logged device calls for the frame's own states.
StateCalls CountStateCalls()
{
    StateCalls calls;
    for (const auto& record : Platform::GetD3D9TestHooks().CallLog()) {
        if (record.call == Platform::D3D9Call::SetSamplerState && record.args[1] == D3DSAMP_MIPMAPLODBIAS)
            ++calls.lodBias;
        if (record.call == Platform::D3D9Call::SetRenderState && record.args[0] == D3DRS_AMBIENT)
            ++calls.ambient;
        if (record.call == Platform::D3D9Call::SetRenderState && record.args[0] == D3DRS_FOGENABLE)
            ++calls.fog;
    }
    return calls;
}

void BM_RenderSceneBuiltInScene(benchmark::State& state)
{
    CGlimmWyldraApp& application = StartedApplication();
    IDirect3DDevice9* device = application.m_pd3dDevice;
    device->BeginScene();
    Platform::D3D9TestHooks& hooks = Platform::GetD3D9TestHooks();
    hooks.EnableCallLog();
    hooks.ClearCallLog();
    application.RenderScene();
    const StateCalls calls = CountStateCalls();
    state.counters["bias calls"] = static_cast<double>(calls.lodBias);
    state.counters["ambient calls"] = static_cast<double>(calls.ambient);
    state.counters["fog calls"] = static_cast<double>(calls.fog);
    state.counters["water quality"] = static_cast<double>(application.m_Water.GetQuality());
    state.counters["glow"] =
        application.m_pBlurRender != nullptr && application.m_pBlurRender->IsUsable() ? 1.0 : 0.0;
    hooks.ClearCallLog();
    hooks.DisableCallLog();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        application.RenderScene();
    BenchSupport::ReportAllocations(state, before);
    device->EndScene();
}
BENCHMARK(BM_RenderSceneBuiltInScene)->Unit(benchmark::kMicrosecond);

void BM_FindObjectsByNameList(benchmark::State& state)
{
    CGlimmWyldraApp& application = StartedApplication();
    size_t found = 0;
    for (auto _ : state)
        found = FindObjectsByNameList("fog_excluded.txt", *application.m_pMainScene).size();
    state.counters["objects"] = static_cast<double>(application.m_pMainScene->GetObjectCount());
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindObjectsByNameList)->Unit(benchmark::kMicrosecond);

void BM_GlimmManagerUpdateAndDraw(benchmark::State& state)
{
    CGlimmWyldraApp& application = StartedApplication();
    GlimmManager& manager = application.m_GlimmManager;
    application.m_pd3dDevice->BeginScene();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        manager.Update();
        manager.DrawGlimms();
    }
    BenchSupport::ReportAllocations(state, before);
    application.m_pd3dDevice->EndScene();
    state.counters["characters"] = static_cast<double>(manager.GetGlimms().GetItems().size());
    state.counters["busy"] = static_cast<double>(manager.GetBusyCount());
}
BENCHMARK(BM_GlimmManagerUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_InitSoundsBuiltInScene(benchmark::State& state)
{
    CGlimmWyldraApp& started = StartedApplication();
    size_t sounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // A new application: the shell opens DirectSound and the music player once each.
            CGlimmWyldraApp application("");
            application.m_pMainScene = started.m_pMainScene;
            application.m_Settings.Get("DisableSound") = NodeValue(0);
            application.m_Settings.Get("DisableMusic") = NodeValue(0);
            application.m_Settings.Get("SoundsVolumePercentage") = NodeValue(60);
            application.m_Tuning.LoadDefaults();
            state.ResumeTiming();
            application.InitSounds();
            state.PauseTiming();
            sounds = application.m_Sounds.size();
            application.m_pMainScene = nullptr;
        }
        state.ResumeTiming();
    }
    state.counters["sounds"] = static_cast<double>(sounds);
}
BENCHMARK(BM_InitSoundsBuiltInScene)->Unit(benchmark::kMillisecond)->Iterations(5);

// Seven characters fly (their emitters on) at fixed frames of 1/60 s.
void BM_SparksFrameSevenCharacters(benchmark::State& state)
{
    CGlimmWyldraApp& application = StartedApplication();
    constexpr size_t kFlying = 7;
    constexpr float kFrameSeconds = 1.0f / 60.0f;
    constexpr int kWarmUpFrames = 240; // longer than a spark lives
    CParticleSystem& sparks = application.m_SparkSystem;
    const std::vector<Glimm*>& glimms = application.m_GlimmManager.GetGlimms().GetItems();
    for (size_t i = 0; i < kFlying && i < glimms.size(); ++i)
        for (SparkEmitter* emitter : glimms[i]->GetSparkEmitters())
            emitter->Switch(true);
    CTimer* timer = GetGlobalTimer();
    // UpdateAndRender's two steps with the fixed frame: setting the frame timer's time
    // leaves its own frame time at 0.
    auto frame = [&] {
        timer->SetTime(static_cast<float>(timer->GetTime()) + kFrameSeconds);
        EmitSparks(sparks);
        sparks.Update(kFrameSeconds);
        sparks.GetRenderer().Render();
    };
    application.m_pd3dDevice->BeginScene();
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        frame();
    BenchSupport::ReportAllocations(state, before);
    application.m_pd3dDevice->EndScene();
    state.counters["particles"] = static_cast<double>(sparks.GetParticles().size());
    state.counters["emitters"] = static_cast<double>(sparks.GetSparkEmitters().size());
}
BENCHMARK(BM_SparksFrameSevenCharacters)->Unit(benchmark::kMicrosecond);

} // namespace
