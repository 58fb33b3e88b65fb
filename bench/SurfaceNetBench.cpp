// The surface net of the nature fixtures' terrain ("Grass_Surface01" of
// <build>/generated/nature/terrain.sss): generating a 30 x 30 net by casting rays down
// onto the object, loading the cache file saved from it through the main storage, and the
// height query, which must allocate nothing (the "allocs" counter is per operation).
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/SurfaceNet.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kCells = 30;
constexpr const char* kCacheName = "Grass_Surface01.bin";

// The fixture pack lies in the build's generated files, beside the bench folder.
std::filesystem::path TerrainPack()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "generated" / "nature" /
           "terrain.sss";
}

struct TerrainBench {
    TerrainBench()
    {
        cacheFolder = std::filesystem::temp_directory_path() / "glimm_surface_net_bench";
        std::filesystem::create_directories(cacheFolder);
        cache.SetRoot(cacheFolder.string().c_str());
        Storage::GetMainStorage()->AddStorage(&packs, true);
        Storage::GetMainStorage()->AddStorage(&cache, true);
        scene = std::make_unique<Scene>(device.Device());
        scene->Load(TerrainPack().string(), nullptr);
        ground = scene->GetGeomObject("Grass_Surface01");
    }
    ~TerrainBench()
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&cache);
        Storage::GetMainStorage()->RemoveStorage(&packs);
        std::filesystem::remove_all(cacheFolder);
    }

    BenchSupport::ManagedDevice device;
    std::filesystem::path cacheFolder;
    Storage::CDiskStorage packs;
    Storage::CDiskStorage cache;
    std::unique_ptr<Scene> scene;
    GeomObject* ground = nullptr;
};

void BM_GenerateSurfaceNet(benchmark::State& state)
{
    TerrainBench bench;
    if (bench.ground == nullptr) {
        state.SkipWithError("the terrain pack was not built");
        return;
    }
    for (auto _ : state) {
        SurfaceNet net;
        benchmark::DoNotOptimize(net.Generate(bench.ground, kCells, kCells));
    }
}

void BM_LoadSurfaceNet(benchmark::State& state)
{
    TerrainBench bench;
    SurfaceNet saved;
    if (bench.ground == nullptr || !saved.Generate(bench.ground, kCells, kCells) ||
        !saved.Save((bench.cacheFolder / kCacheName).string().c_str())) {
        state.SkipWithError("no cache file to load");
        return;
    }
    for (auto _ : state) {
        SurfaceNet net;
        if (!net.Load(kCacheName, bench.ground, kCells, kCells))
            state.SkipWithError("the cache file did not load");
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(bench.cacheFolder / kCacheName)));
}

void BM_GetSurfacePoint(benchmark::State& state)
{
    TerrainBench bench;
    SurfaceNet net;
    if (bench.ground == nullptr || !net.Generate(bench.ground, kCells, kCells)) {
        state.SkipWithError("the terrain pack was not built");
        return;
    }
    // A walk over the net that visits both triangles of many cells.
    const float width = net.GetMaxX() - net.GetOriginX();
    const float depth = net.GetMaxY() - net.GetOriginY();
    float x = 0.0f, y = 0.0f;
    D3DXVECTOR3 point;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        x += 0.371f;
        y += 0.193f;
        if (x >= width)
            x -= width;
        if (y >= depth)
            y -= depth;
        benchmark::DoNotOptimize(net.GetSurfacePoint(net.GetOriginX() + x, net.GetOriginY() + y, &point));
    }
    BenchSupport::ReportAllocations(state, before);
}

} // namespace

BENCHMARK(BM_GenerateSurfaceNet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSurfaceNet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetSurfacePoint);
