// Grass over the nature fixtures' grass scene (<build>/generated/nature/grass.sss) with
// the built-in tuning values: GrassController generating its seven areas of
// Grass_Surface01 at quality 4, the net loaded from nothing (generated) each time (the
// counters give the areas' vertex and index bytes); and the controller drawing the seven
// areas on the gl backend from the fixture camera (one draw per drawn sub area, nothing
// allocated per frame).
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"

#include "Platform/D3D9/D3D9TestHooks.h"
#include "support/BenchDevice.h"
#include "support/BenchPaths.h"
#include "support/GLManagedBenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kQuality = 4;
constexpr DWORD kMaxVertexIndex = 16777215;
constexpr DWORD kMaxPrimitiveCount = 16777215;

using BenchSupport::GeneratedNature;

// The gl device with the device manager over it, as the grass draws.
class GLManagedDevice : public BenchSupport::GLManagedBenchDevice {
public:
    GLManagedDevice() : BenchSupport::GLManagedBenchDevice(kWidth, kHeight) {}

    static constexpr UINT kWidth = 160;
    static constexpr UINT kHeight = 120;
};

// The density maps the controller asks for, all white.
template <class Device> struct GrassBenchScene {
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

    Device device;
    std::filesystem::path mapFolder;
    Storage::CDiskStorage packs;
    Storage::CDiskStorage maps;
    std::unique_ptr<Scene> scene;
    D3DCAPS9 caps{};
};

void BM_GenerateGrass(benchmark::State& state)
{
    GrassBenchScene<BenchSupport::ManagedDevice> bench;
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

constexpr D3DCOLOR kFogColor = 0xFF8090C0;
constexpr int kLinearFog = 3;
constexpr float kFogStart = 100.0f;
constexpr float kFogEnd = 400.0f;

int64_t DrawnSubAreas(const GrassController& controller)
{
    int64_t drawn = 0;
    for (int i = 0; i < controller.GetAreaCount(); ++i)
        drawn += controller.GetArea(i)->GetDrawnCount();
    return drawn;
}

void BM_RenderGrass(benchmark::State& state)
{
    GrassBenchScene<GLManagedDevice> bench;
    TuningControl tuning;
    if (bench.scene->GetGeomObject("Grass_Surface01") == nullptr || !tuning.LoadDefaults()) {
        state.SkipWithError("the grass pack or the built-in tuning values are missing");
        return;
    }
    EffectManager::GetInstance(Storage::GetMainStorage());
    IDirect3DDevice9* device = bench.device.Device();
    GrassController controller(bench.scene.get(), &bench.caps, &tuning, "Grass", kQuality, "Ambient.Grass");
    Camera* camera = bench.scene->GetCamera("Camera");
    bench.scene->SetCurrentCamera(camera);
    camera->Apply(device);
    controller.SetFog(TFogRecord{kFogColor, kLinearFog, 0, 0.0f, kFogStart, kFogEnd});
    // The first frame loads the shaders and uploads the buffers.
    device->BeginScene();
    controller.Render();
    bench.device.Finish();
    const uint64_t drawsBefore = Platform::GetDeviceStats(device).drawCalls;
    const uint64_t allocationsBefore = BenchSupport::AllocationCount();
    int64_t drawnSubAreas = 0;
    for (auto _ : state) {
        controller.Render();
        drawnSubAreas += DrawnSubAreas(controller);
    }
    BenchSupport::ReportAllocations(state, allocationsBefore);
    bench.device.Finish();
    device->EndScene();
    const uint64_t draws = Platform::GetDeviceStats(device).drawCalls - drawsBefore;
    state.counters["areas"] = controller.GetAreaCount();
    state.counters["drawsPerSubArea"] =
        drawnSubAreas > 0 ? static_cast<double>(draws) / static_cast<double>(drawnSubAreas) : 0.0;
    state.counters["subAreasPerFrame"] =
        benchmark::Counter(static_cast<double>(drawnSubAreas), benchmark::Counter::kAvgIterations);
    EffectManager::DestroyInstance();
}

} // namespace

BENCHMARK(BM_GenerateGrass)->Unit(benchmark::kMillisecond);
// Each frame waits for nothing: the GL work queues and the last one is awaited after.
BENCHMARK(BM_RenderGrass)->Unit(benchmark::kMillisecond);
