// Cost of reading a scene pack: ParseSceneFile and Load of a builder pack of about 94 MB
// made almost wholly of bytes fields (embedded images, vertex and index arrays), as the
// main pack is. The "MB/s" counter is the pack's size over the time of both steps.
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// The pack lies in "packs" beside the program.
std::string PackPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "packs" / "main_scale.sss")
        .string();
}

void BM_ParseAndLoadMainScalePack(benchmark::State& state)
{
    BenchSupport::ManagedDevice device;
    Storage::CDiskStorage disk;
    Storage::GetMainStorage()->AddStorage(&disk, true);
    const std::string path = PackPath();
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    std::unique_ptr<Scene> scene;
    for (auto _ : state) {
        // The previous scene's destruction is not part of the load.
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
        scene = std::make_unique<Scene>(device.Device());
        if (scene->ParseSceneFile(path) == 0)
            state.SkipWithError("the pack was not built");
        scene->Load(path, nullptr);
        benchmark::DoNotOptimize(scene->GetObjectCount());
    }
    scene.reset();
    state.counters["MB/s"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    Storage::GetMainStorage()->RemoveStorage(&disk);
}

// The parse alone: the stream over the file and the protobuf decoding into the cache.
void BM_ParseMainScalePack(benchmark::State& state)
{
    BenchSupport::ManagedDevice device;
    Storage::CDiskStorage disk;
    Storage::GetMainStorage()->AddStorage(&disk, true);
    const std::string path = PackPath();
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    Scene scene(device.Device());
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.ParseSceneFile(path));
    state.counters["MB/s"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    Storage::GetMainStorage()->RemoveStorage(&disk);
}

} // namespace

BENCHMARK(BM_ParseMainScalePack)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseAndLoadMainScalePack)->Unit(benchmark::kMillisecond)->Iterations(3);
