// Cost of one scene frame: Scene::UpdateAndRender of a builder scene of about a thousand
// static objects in the octree, twenty occluders, four lights and a camera, with the
// device's call log off. The "allocs"
// counter reports heap allocations per frame after the first.
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The pack lies in "packs" beside the program.
std::string PackPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "packs" / "frame_scene.sss")
        .string();
}

void BM_UpdateAndRenderThousandObjects(benchmark::State& state)
{
    SetDebugTimerMode();
    BenchSupport::ManagedDevice device;
    Storage::CDiskStorage disk;
    Storage::GetMainStorage()->AddStorage(&disk, true);
    {
        Scene scene(device.Device());
        scene.Load(PackPath(), nullptr);
        scene.GetRoot()->SetStatic(true);
        scene.BuildOctree();
        if (scene.GetRenderQueue().GetCount() == 0)
            state.SkipWithError("the pack was not built");
        device.Device()->BeginScene();
        scene.UpdateAndRender(); // the first frame makes the buffers and caches
        const uint64_t before = BenchSupport::AllocationCount();
        for (auto _ : state)
            scene.UpdateAndRender();
        BenchSupport::ReportAllocations(state, before);
        state.counters["culled"] = scene.GetOctreeCulledCount();
        device.Device()->EndScene();
    }
    Storage::GetMainStorage()->RemoveStorage(&disk);
}

} // namespace

BENCHMARK(BM_UpdateAndRenderThousandObjects)->Unit(benchmark::kMillisecond);
