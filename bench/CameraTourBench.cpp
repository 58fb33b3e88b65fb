// The camera tour on the built-in scene, started as the renderer starts it (the renderer's
// resources, the reference device, the built-in tuning values): one RebuildCameraGraph over
// the built-in cameras (the "contact tests" counter: the ordered pairs within the
// next-camera radius that the rule lets follow each other, each one contact test with its
// tunnel on the heap) and one CameraControl::Update on the debug frame timer, with waits
// of 0 and fast moves so that the frames go through every phase; "allocs" counts heap
// allocations per call.
#include "App/GlimmWyldraApp.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// One started application for the process, as the renderer has one; the tour's timers run
// on the debug frame timer, which each benchmark step advances by one frame.
CGlimmWyldraApp& StartedApplication()
{
    static CGlimmWyldraApp* application = [] {
        SetDebugTimerMode();
        auto* created = new CGlimmWyldraApp("");
        if (const HRESULT hr = created->Create(nullptr); FAILED(hr) || created->m_pMainScene == nullptr) {
            std::fprintf(stderr, "Create failed: 0x%08lx\n%s", static_cast<unsigned long>(hr),
                         GetProgramLog().GetText().c_str());
            std::abort();
        }
        return created;
    }();
    return *application;
}

// The flights a rebuild tests: ordered pairs of different cameras within the radius whose
// groups allow them to follow each other.
int CountContactTests(const CameraControl& tour)
{
    int tests = 0;
    for (const CameraRecord& from : tour.GetCameras())
        for (const CameraRecord& to : tour.GetCameras()) {
            if (&from == &to || (from.group == to.group && from.group != 0))
                continue;
            const D3DXMATRIX a = from.camera->GetAnimationKey(from.camera->GetAnimationKeyCount() - 1).matrix;
            const D3DXMATRIX b = to.camera->GetAnimationKey(0).matrix;
            const D3DXVECTOR3 way(b._41 - a._41, b._42 - a._42, b._43 - a._43);
            if (D3DXVec3Length(&way) <= tour.GetNextCameraRadius())
                ++tests;
        }
    return tests;
}

void BM_RebuildCameraGraphBuiltInCameras(benchmark::State& state)
{
    CameraControl& tour = StartedApplication().m_CameraControl;
    state.counters["cameras"] = static_cast<double>(tour.GetCameras().size());
    state.counters["contact tests"] = CountContactTests(tour);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        tour.RebuildCameraGraph();
    BenchSupport::ReportAllocations(state, before);
}

void BM_CameraTourUpdate(benchmark::State& state)
{
    CGlimmWyldraApp& application = StartedApplication();
    CameraControl& tour = application.m_CameraControl;
    for (const char* name : {"Camera.Control.Noise.TimeMin", "Camera.Control.Noise.TimeMax"}) {
        *application.m_Tuning.GetValuePtr(name) = 0.0f;
        application.m_Tuning.CallHandlers(name);
    }
    for (const char* name : {"Camera.Control.MoveSpeed", "Camera.Control.MaxAngleSpeed"}) {
        *application.m_Tuning.GetValuePtr(name) = 10000.0f;
        application.m_Tuning.CallHandlers(name);
    }
    tour.RebuildCameraGraph();
    // The first frames reach every phase once.
    for (int frame = 0; frame < 100; ++frame) {
        GetGlobalTimer()->Update();
        tour.Update();
    }
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        GetGlobalTimer()->Update();
        tour.Update();
    }
    BenchSupport::ReportAllocations(state, before);
}

} // namespace

BENCHMARK(BM_RebuildCameraGraphBuiltInCameras)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraTourUpdate);
