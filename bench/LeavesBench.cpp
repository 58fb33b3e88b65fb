// The leaves' frame over the nature fixtures' leaves scene (<build>/generated/nature/
// leaves.sss) on the gl backend from the fixture camera: LeavesController::SetFog and
// Render of its three Leaves once the shader cache is full, as the scene application
// runs them each frame. The counters show that no shader is made again ("shadersMade"),
// the draws per Leaves and the allocations per frame.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"

#include "Platform/D3D9/D3D9TestHooks.h"
#include "support/BenchPaths.h"
#include "support/GLManagedBenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;
constexpr D3DCOLOR kFogColor = 0xFF8090C0;
constexpr int kLinearFog = 3;
constexpr float kFogStart = 80.0f;
constexpr float kFogEnd = 200.0f;
constexpr int kWarmUpFrames = 8;
constexpr const char* kBranches[] = {"Branch01", "Branch02", "Branch03"};

using BenchSupport::GeneratedNature;

// The effect descriptions of the source tree (<build>/bench is two folders below it), which
// the materials find by their maps.
std::filesystem::path SourceEffects()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / ".." / ".." / "resources" /
           "effects";
}

// The gl device with the device manager over it, as the leaves draw.
class GLManagedDevice : public BenchSupport::GLManagedBenchDevice {
public:
    GLManagedDevice() : BenchSupport::GLManagedBenchDevice(kWidth, kHeight) {}
};

// The shipped wave values of "Leaves.Leaves.".
void SetShippedWaves(Leaves& leaves)
{
    leaves.SetWaveDistort(D3DXVECTOR3(50.0f, 50.0f, 5.0f));
    leaves.SetWaveDirX(D3DXVECTOR4(0.5f, 0.5f, 0.2f, 0.0f));
    leaves.SetWaveDirY(D3DXVECTOR4(0.5f, 0.5f, 0.1f, 0.0f));
    leaves.SetWaveSpeed(D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.0f));
    leaves.SetLightingWaveScale(D3DXVECTOR4(0.5f, 0.5f, 0.5f, 5.0f));
    leaves.SetLightingScaleBias(D3DXVECTOR4(0.7f, 0.7f, 0.7f, 0.0f));
    leaves.SetWindMaxScale(1.0f);
    leaves.SetWindMinScale(0.05f);
    leaves.SetWaveFrequency(0.1f);
}

void BM_LeavesFrame(benchmark::State& state)
{
    GLManagedDevice device;
    Storage::CDiskStorage packs;
    Storage::CDiskStorage effects;
    effects.SetRoot(SourceEffects().string().c_str());
    Storage::GetMainStorage()->AddStorage(&effects, true);
    Storage::GetMainStorage()->AddStorage(&packs, false);
    EffectManager::GetInstance(Storage::GetMainStorage());
    {
        Scene scene(device.Device());
        scene.Load((GeneratedNature() / "leaves.sss").string(), nullptr);
        LeavesController controller(&scene);
        for (const char* name : kBranches)
            if (Leaves* leaves = controller.AddLeaves(name); leaves != nullptr)
                SetShippedWaves(*leaves);
        if (controller.GetLeavesCount() != 3) {
            state.SkipWithError("the leaves pack was not built");
        } else {
            Camera* camera = scene.GetCamera("Camera");
            scene.SetCurrentCamera(camera);
            camera->Apply(device.Device());
            const TFogRecord fog{kFogColor, kLinearFog, 0, 0.0f, kFogStart, kFogEnd};
            IDirect3DDevice9* d3d = device.Device();
            // The first frames fill the cache, load the textures and upload the buffers.
            d3d->BeginScene();
            for (int frame = 0; frame < kWarmUpFrames; ++frame) {
                controller.SetFog(fog);
                controller.Render();
            }
            device.Finish();
            IDirect3DVertexShader9* shader = controller.GetLeaves(0)->GetVertexShader();
            const uint64_t drawsBefore = Platform::GetDeviceStats(d3d).drawCalls;
            const uint64_t allocationsBefore = BenchSupport::AllocationCount();
            for (auto _ : state) {
                controller.SetFog(fog);
                controller.Render();
            }
            BenchSupport::ReportAllocations(state, allocationsBefore);
            device.Finish();
            d3d->EndScene();
            const uint64_t draws = Platform::GetDeviceStats(d3d).drawCalls - drawsBefore;
            state.counters["shadersMade"] = controller.GetLeaves(0)->GetVertexShader() == shader ? 0 : 1;
            state.counters["drawsPerLeaves"] =
                static_cast<double>(draws) /
                static_cast<double>(state.iterations() * controller.GetLeavesCount());
        }
    }
    EffectManager::DestroyInstance();
    Storage::GetMainStorage()->RemoveStorage(&packs);
    Storage::GetMainStorage()->RemoveStorage(&effects);
}

} // namespace

// Each frame waits for nothing: the GL work queues and the last one is awaited after.
BENCHMARK(BM_LeavesFrame)->Unit(benchmark::kMicrosecond);
