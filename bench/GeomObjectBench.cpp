// Cost of a geometry object's per-frame work: the mesh-frame animation step of a
// five-frame morph, and a DrawMesh whose render state overrides already equal the
// device-state cache. Neither may allocate; the "allocs" counter reports heap
// allocations per operation.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Scene.pb.h"

#include "support/AllocationCounter.h"
#include "support/ReportAllocations.h"
#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a flat grid object from an in-memory record and times one per-frame call on it, either
// the animation step or the draw. Each benchmark makes its own BenchScene, whose device exists
// before the object and outlives it. One-time work such as building, starting the animation or
// filling the cache comes first, then the allocation count is read, then the loop runs, so the
// reported difference covers the loop alone.
struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

// A grid of 16 x 16 vertices (0x112) in every frame, frame k lifted by k.
ScenePack::GeomObject FlagRecord(int frames)
{
    constexpr int kSide = 16;
    ScenePack::GeomObject record;
    record.mutable_object()->set_name("Flag");
    for (int k = 0; k < frames; ++k) {
        ScenePack::MeshFrame* frame = record.add_meshframe();
        // Five frames get the times 0, 100, 200, 300 and 400; the morph benchmark passes 400 as
        // its range end, so change both together.
        frame->set_time(100 * k);
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                vertices.insert(vertices.end(), {float(x), float(y), float(k), 0, 0, 1, 0, 0});
        // Both loops stop one short of the side so that v + 1 and v + kSide stay inside the grid.
        // Each cell gives one triangle: the first is 0, 1, 16 and the last, with v = 14 * 16 + 14,
        // is 238, 239, 254.
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const auto v = uint16_t(y * kSide + x);
                indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + kSide)});
            }
        ScenePack::Mesh* mesh = frame->add_mesh();
        mesh->set_vertexformat(0x112);
        mesh->set_numvertices(kSide * kSide);
        // The record carries raw bytes: 256 vertices of eight floats make 8192 bytes.
        mesh->set_vertices(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * 4));
        mesh->set_numindices(int(indices.size()));
        mesh->set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    }
    return record;
}

struct BenchScene {
    BenchScene() { SetDebugTimerMode(); }
    ~BenchScene()
    {
        // The object goes first, while the buffer managers and the device still exist; the device
        // member is destroyed after this body.
        flag.reset();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
    }

    BenchSupport::ManagedDevice device;
    std::unique_ptr<GeomObject, ObjectDeleter> flag;
};

void BM_MeshFrameMorph(benchmark::State& state)
{
    BenchScene scene;
    scene.flag.reset(new GeomObject(FlagRecord(5), nullptr));
    scene.flag->StartMeshAnimation(0, 400, 0, 1.0f, -1, false);
    CTimer* timer = GetGlobalTimer();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        // The timer update is inside the loop, so its cost and any allocation it makes count
        // towards the result.
        timer->Update();
        scene.flag->UpdateAnimation();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_MeshFrameMorph);

void BM_DrawMeshWithCachedOverrides(benchmark::State& state)
{
    BenchScene scene;
    scene.flag.reset(new GeomObject(FlagRecord(1), nullptr));
    GeomObject& flag = *scene.flag;
    flag.GetMesh(0)->SetMaterial(nullptr);
    flag.GetMesh(0)->SetCulling(false);
    flag.SetAmbient(0x00404040);
    flag.SetAlphaBlend(false);
    flag.SetTextureFactor(0xFFFFFFFF);
    CDeviceManager* manager = CDeviceManager::GetInstance();
    flag.ApplyRenderStates(*manager); // the cache now holds every override
    // One draw before the count keeps first-use work out of the measurement.
    flag.DrawMesh(scene.device.Device(), 0, 0);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        flag.DrawMesh(scene.device.Device(), 0, 0);
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_DrawMeshWithCachedOverrides);

} // namespace
