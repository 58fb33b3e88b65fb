// A frame of a compiled water pond on Mesa's llvmpipe at 1280 x 720: the depth pass over
// one object under the water, then the water surface (32 x 32 vertices) drawn by each of
// the two effect files, with refraction. Reports ms a frame, the heap allocations a frame
// after the first (must be 0) and "sets", the effect parameters set a frame (only the
// per-frame values: matrices, depth texture, bump offsets, eye position).
//
// Then the whole water renderer at quality 2 over the nature fixtures' pond
// (<build>/generated/nature/pond.sss) with the shipped tuning: the reflection (the post
// mirrored), specular (the lamp under the roof) and refraction (rock and post) passes into
// 512-pixel targets, the reflection's blur and the pond. Reports ms a frame and the heap
// allocations a frame after the first (must be 0).
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/ShallowWater.h"
#include "Nature/WaterfallPond.h"

#include "Scene.pb.h"

#include "support/AllocationCounter.h"
#include "support/BenchPaths.h"
#include "support/GLManagedBenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
constexpr int kSide = 32;
constexpr float kSize = 200.0f;

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<GeomObject, ObjectDeleter>;

// A flat grid of kSide x kSide vertices across kSize at height z: position, normal and
// two texture sets (0x212).
ScenePack::GeomObject GridRecord(const char* name, float z)
{
    ScenePack::GeomObject record;
    record.mutable_object()->set_name(name);
    ScenePack::MeshFrame* frame = record.add_meshframe();
    frame->set_time(0);
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float u = float(x) / (kSide - 1), v = float(y) / (kSide - 1);
            vertices.insert(vertices.end(), {(u - 0.5f) * kSize, (v - 0.5f) * kSize, z, 0, 0, 1, u, v, u, v});
        }
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto a = uint16_t(y * kSide + x);
            const auto b = uint16_t(a + 1), c = uint16_t(a + kSide + 1), d = uint16_t(a + kSide);
            indices.insert(indices.end(), {a, c, b, a, d, c});
        }
    ScenePack::Mesh* mesh = frame->add_mesh();
    mesh->set_vertexformat(0x212);
    mesh->set_numvertices(kSide * kSide);
    mesh->set_vertices(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * 4));
    mesh->set_numindices(int(indices.size()));
    mesh->set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    return record;
}

IDirect3DTexture9* PatternTexture(IDirect3DDevice9* device, UINT size)
{
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                0xFF000000u | ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0xC0u;
    texture->UnlockRect(0);
    return texture;
}

class PondBench : public BenchSupport::GLManagedBenchDevice {
public:
    PondBench() : BenchSupport::GLManagedBenchDevice(kWidth, kHeight)
    {
        EffectManager::GetInstance(Storage::GetMainStorage());
        water.reset(new GeomObject(GridRecord("Water01", 0.0f), nullptr));
        rock.reset(new GeomObject(GridRecord("Rock01", -10.0f), nullptr));
        camera = std::make_unique<Camera>("Camera");
        D3DXMATRIX view;
        const D3DXVECTOR3 eye(0.0f, -150.0f, 60.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMATRIX world;
        D3DXMatrixInverse(&world, nullptr, &view);
        camera->SetLocalMatrix(world);
        camera->SetAspectRatio(float(kWidth) / kHeight);
        bumps = PatternTexture(Device(), 64);
        pictures = PatternTexture(Device(), 256);
    }
    ~PondBench()
    {
        pond.reset();
        camera.reset();
        rock.reset();
        water.reset();
        bumps->Release();
        pictures->Release();
        EffectManager::DestroyInstance();
    }
    PondBench(const PondBench&) = delete;
    PondBench& operator=(const PondBench&) = delete;

    void MakePond(const char* effectFile)
    {
        pond = std::make_unique<CWaterfallPond>();
        pond->SetEffectFileName(effectFile);
        pond->SetWaterObject(water.get());
        for (int layer = 0; layer < 3; ++layer) {
            pond->SetBumpTexture(bumps, layer);
            pond->SetBumpSpeed(layer, 0.01f * float(layer + 1), -0.02f);
        }
        pond->SetReflectionTexture(pictures);
        pond->SetRefractionTexture(pictures);
        pond->SetDepthTextureSize(512, 512);
        pond->InitDepthTexture();
        pond->AddDepthObject(rock.get());
        pond->SetCamera(camera.get());
    }

    void Frame()
    {
        IDirect3DDevice9* device = Device();
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        pond->Render();
        device->EndScene();
        Finish();
    }

    ObjectPtr water, rock;
    std::unique_ptr<Camera> camera;
    IDirect3DTexture9* bumps = nullptr;
    IDirect3DTexture9* pictures = nullptr;
    std::unique_ptr<CWaterfallPond> pond;
};

void WaterfallPondFrame(benchmark::State& state, const char* effectFile)
{
    PondBench bench;
    bench.MakePond(effectFile);
    bench.Frame(); // builds: depth target, depth effect copy, compile
    if (bench.pond->GetEffect() == nullptr) {
        state.SkipWithError("the water effect did not compile");
        return;
    }
    bench.Frame();
    bench.pond->ClearParameterSetCount();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        bench.Frame();
    BenchSupport::ReportAllocations(state, before);
    state.counters["sets"] = benchmark::Counter(static_cast<double>(bench.pond->GetParameterSetCount()),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(WaterfallPondFrame, water_fx, "water.fx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WaterfallPondFrame, MarlowenWater_fx, "MarlowenWater.fx")->Unit(benchmark::kMillisecond);

using BenchSupport::GeneratedNature;

class ShallowWaterBench : public BenchSupport::GLManagedBenchDevice {
public:
    ShallowWaterBench() : BenchSupport::GLManagedBenchDevice(kWidth, kHeight)
    {
        EffectManager::GetInstance(Storage::GetMainStorage());
        // The pack is opened by its full path.
        Storage::GetMainStorage()->AddStorage(&disk, false);
        scene = std::make_unique<Scene>(Device());
        scene->Load((GeneratedNature() / "pond.sss").string(), nullptr);
        camera = scene->GetCamera("Camera");
        bumps = PatternTexture(Device(), 64);
    }
    ~ShallowWaterBench()
    {
        water.reset();
        scene.reset();
        bumps->Release();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        EffectManager::DestroyInstance();
    }
    ShallowWaterBench(const ShallowWaterBench&) = delete;
    ShallowWaterBench& operator=(const ShallowWaterBench&) = delete;

    // False when the pack or the shipped tuning is missing.
    bool MakeWater()
    {
        GeomObject* surface = scene->GetGeomObject("Water01");
        GeomObject* lamp = scene->GetGeomObject("Lamp01");
        if (surface == nullptr || lamp == nullptr || camera == nullptr || !tuning.LoadDefaults())
            return false;
        *tuning.GetValue("Water.ReflectionTexture.Smooth.TotalBlur", 0.0f) = 30.0f;
        water = std::make_unique<ShallowWater>();
        water->SetWaterObjects(surface, surface);
        for (int layer = 0; layer < 3; ++layer)
            water->SetBumpTexture(bumps, layer);
        water->SetSpecularSource(lamp);
        water->AddSpecularOccluder(scene->GetGeomObject("Roof01"));
        water->SetQuality(ShallowWater::kQualityHigh);
        water->Init(&tuning, "Water", false);
        water->AddAboveWaterObject(scene->GetGeomObject("Post01"));
        water->AddUnderwaterObject(scene->GetGeomObject("Rock01"));
        water->AddUnderwaterObject(scene->GetGeomObject("Post01"));
        return water->GetQuality() == ShallowWater::kQualityHigh;
    }

    void Frame()
    {
        IDirect3DDevice9* device = Device();
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        water->RenderTextures(camera);
        water->SetFogColor(0.6f, 0.7f, 0.8f);
        water->Render();
        device->EndScene();
        Finish();
    }

    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
    IDirect3DTexture9* bumps = nullptr;
    TuningControl tuning;
    std::unique_ptr<ShallowWater> water;
};

void ShallowWaterFrame(benchmark::State& state)
{
    ShallowWaterBench bench;
    if (!bench.MakeWater()) {
        state.SkipWithError("the pond pack, the tuning or the targets are missing");
        return;
    }
    bench.Frame(); // builds the pond: depth target, effect compile
    if (bench.water->GetPond().GetEffect() == nullptr) {
        state.SkipWithError("the water effect did not compile");
        return;
    }
    bench.Frame();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        bench.Frame();
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(ShallowWaterFrame)->Unit(benchmark::kMillisecond);

} // namespace
