// Grass generation over the nature fixtures' grass scene (<build>/generated/nature/
// grass.sss) with the built-in tuning values: GrassController generating its seven areas
// of Grass_Surface01 at quality 4, the net loaded from nothing (generated) each time.
// The counters give the areas' vertex and index bytes.
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"

#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kQuality = 4;
constexpr DWORD kMaxVertexIndex = 16777215;
constexpr DWORD kMaxPrimitiveCount = 16777215;

std::filesystem::path GeneratedNature()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "generated" / "nature";
}

// The density maps the controller asks for, all white.
struct GrassBenchScene {
    GrassBenchScene()
    {
        mapFolder = std::filesystem::temp_directory_path() / "glimm_grass_bench";
        std::filesystem::create_directories(mapFolder);
        for (int k = 1; k <= 7; ++k)
            std::filesystem::copy_file(GeneratedNature() / "grass_white.jpg",
                                       mapFolder / ("Grass_Surface01_0" + std::to_string(k) + ".jpg"),
                                       std::filesystem::copy_options::overwrite_existing);
        maps.SetRoot(mapFolder.string().c_str());
        Storage::GetMainStorage()->AddStorage(&packs, true);
        Storage::GetMainStorage()->AddStorage(&maps, true);
        scene = std::make_unique<Scene>(device.Device());
        scene->Load((GeneratedNature() / "grass.sss").string(), nullptr);
        caps.MaxVertexIndex = kMaxVertexIndex;
        caps.MaxPrimitiveCount = kMaxPrimitiveCount;
    }
    ~GrassBenchScene()
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&maps);
        Storage::GetMainStorage()->RemoveStorage(&packs);
        std::filesystem::remove_all(mapFolder);
    }

    BenchSupport::ManagedDevice device;
    std::filesystem::path mapFolder;
    Storage::CDiskStorage packs;
    Storage::CDiskStorage maps;
    std::unique_ptr<Scene> scene;
    D3DCAPS9 caps{};
};

void BM_GenerateGrass(benchmark::State& state)
{
    GrassBenchScene bench;
    TuningControl tuning;
    if (bench.scene->GetGeomObject("Grass_Surface01") == nullptr) {
        state.SkipWithError("the grass pack was not built");
        return;
    }
    if (!tuning.LoadDefaults()) {
        state.SkipWithError("the built-in tuning values are missing");
        return;
    }
    GrassController controller(bench.scene.get(), &bench.caps, &tuning, "Grass", kQuality, "Ambient.Grass");
    for (auto _ : state)
        controller.Regenerate(kQuality);
    int64_t vertexBytes = 0, indexBytes = 0;
    for (int i = 0; i < controller.GetAreaCount(); ++i) {
        vertexBytes += controller.GetArea(i)->GetTotalVertexBytes();
        indexBytes += controller.GetArea(i)->GetTotalIndexBytes();
    }
    state.counters["areas"] = controller.GetAreaCount();
    state.counters["vertexBytes"] = static_cast<double>(vertexBytes);
    state.counters["indexBytes"] = static_cast<double>(indexBytes);
}

} // namespace

BENCHMARK(BM_GenerateGrass)->Unit(benchmark::kMillisecond);
