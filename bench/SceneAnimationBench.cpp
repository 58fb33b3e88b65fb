// Cost of the per-frame scene-model steps: the key-animation step of a node with few and
// with many keys (the tick table makes both the same), and a mesh's frustum test when the
// camera planes and the world matrix have not changed (one cache comparison) and when
// they have. None of them may allocate; the "allocs" counter reports heap allocations per
// operation.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Scene.pb.h"

#include "support/AllocationCounter.h"
#include "support/ReportAllocations.h"
#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

// Keys every 33 ms (the scene packs' 30 keys a second), each a different translation.
ScenePack::ObjectProperties KeyRecord(int keys)
{
    ScenePack::ObjectProperties record;
    record.set_name("Door");
    record.set_animtimeend(33 * (keys - 1));
    for (int k = 0; k < keys; ++k) {
        ScenePack::MatrixFrame* frame = record.add_matrixframe();
        frame->set_time(33 * k);
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, float(k), float(k % 7), 0.0f);
        for (int v = 0; v < 16; ++v)
            frame->mutable_matrix()->add_values(m.m[v / 4][v % 4]);
    }
    return record;
}

void BM_KeyAnimationStep(benchmark::State& state)
{
    SetDebugTimerMode();
    const int keys = int(state.range(0));
    std::unique_ptr<Object, ObjectDeleter> node(new Object(KeyRecord(keys)));
    node->StartAnimation(0, uint32_t(33 * (keys - 1)), 0.0f, 1.0f, -1, false, false);
    D3DXMATRIX parent;
    D3DXMatrixIdentity(&parent);
    CTimer* timer = GetGlobalTimer();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        timer->Update(); // one frame of the debug timer
        node->UpdateTransform(parent);
        benchmark::DoNotOptimize(node->GetWorldMatrix());
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_KeyAnimationStep)->Arg(4)->Arg(4000);

// A cube mesh seen by an applied camera, its owner's world matrix on the device.
struct FrustumScene {
    FrustumScene()
    {
        ScenePack::Mesh record;
        record.set_vertexformat(0x112);
        const float corners[8][8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        record.set_numvertices(8);
        record.set_vertices(std::string(reinterpret_cast<const char*>(corners), sizeof(corners)));
        owner.reset(new GeomObject("Box"));
        D3DXMatrixTranslation(&owner->GetWorldMatrix(), 0.0f, 0.0f, -100.0f);
        mesh = new Mesh(record, nullptr, owner.get(), 0, true);
        mesh->AddRef();
        camera.reset(new Camera("Camera01"));
        camera->Apply(device.Device());
        CDeviceManager::GetInstance()->SetTransform(D3DTS_WORLD, &owner->GetWorldMatrix());
    }
    ~FrustumScene()
    {
        mesh->Release();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
    }

    BenchSupport::ManagedDevice device;
    std::unique_ptr<GeomObject, ObjectDeleter> owner;
    std::unique_ptr<Camera, ObjectDeleter> camera;
    Mesh* mesh = nullptr;
};

void BM_CachedFrustumTest(benchmark::State& state)
{
    FrustumScene scene;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.mesh->IsInFrustum(true));
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_CachedFrustumTest);

void BM_UncachedFrustumTest(benchmark::State& state)
{
    FrustumScene scene;
    D3DXMATRIX worlds[2] = {scene.owner->GetWorldMatrix(), scene.owner->GetWorldMatrix()};
    worlds[1]._41 = 1.0f;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    int flip = 0;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        // The device's world matrix changes every time, so the corners are tested.
        flip ^= 1;
        manager->SetTransform(D3DTS_WORLD, &worlds[flip]);
        benchmark::DoNotOptimize(scene.mesh->IsInFrustum(true));
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_UncachedFrustumTest);

} // namespace
