// Picking and triangle order on a mesh of 20,000 triangles (a 101 x 101 height grid): a
// ray test by every triangle, the same ray through the triangle octree, and sorting the
// triangles by distance. Sorting may allocate only its per-vertex distances once; the
// "allocs" counter reports heap allocations per operation.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Scene.pb.h"

#include "support/AllocationCounter.h"
#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts a wavy height grid into one mesh and times ray tests and triangle sorting on it through the
// owning object. Both ray benchmarks share RayTest, with the same terrain and ray, so their
// difference comes from the octree alone. The sort benchmark makes one untimed call first and then
// switches the order on every pass.
constexpr int kSide = 101; // 100 x 100 cells of two triangles

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

ScenePack::GeomObject TerrainRecord()
{
    ScenePack::GeomObject record;
    record.mutable_object()->set_name("Terrain");
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            vertices.insert(vertices.end(),
                            {float(x - 50), float(y - 50), std::sin(x * 0.3f) * std::cos(y * 0.2f), 0, 0, 1, 0, 0});
    // Each cell is split along the diagonal from v + 1 to v + kSide: cell 0 gives 0, 1, 101 and 1,
    // 102, 101. The largest index is 101 * 101 - 1 = 10200, which fits 16 bits.
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto v = uint16_t(y * kSide + x);
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + kSide), uint16_t(v + 1),
                                           uint16_t(v + kSide + 1), uint16_t(v + kSide)});
        }
    ScenePack::Mesh* mesh = record.add_meshframe()->add_mesh();
    mesh->set_vertexformat(0x112);
    mesh->set_numvertices(kSide * kSide);
    mesh->set_vertices(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * 4));
    mesh->set_numindices(int(indices.size()));
    mesh->set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    return record;
}

struct BenchScene {
    BenchScene()
    {
        SetDebugTimerMode();
        terrain.reset(new GeomObject(TerrainRecord(), nullptr));
    }
    ~BenchScene()
    {
        // The terrain must go before the buffer managers, and the device, a member, goes last.
        terrain.reset();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
    }

    BenchSupport::ManagedDevice device;
    std::unique_ptr<GeomObject, ObjectDeleter> terrain;
};

void RayTest(benchmark::State& state, bool octree)
{
    BenchScene scene;
    // Built before the loop, so the time to build the tree is not part of the result.
    if (octree)
        scene.terrain->BuildTriangleOctrees();
    // The ray falls from above the grid: after 30 steps of direction it reaches (15.3, -6.2, 0),
    // well inside the -50 to 50 extent, and the heights stay within -1 to 1. Moving the origin or
    // the direction could turn the hit into a miss and change what is measured.
    const D3DXVECTOR3 origin(12.3f, -7.7f, 30.0f);
    const D3DXVECTOR3 direction(0.1f, 0.05f, -1.0f);
    D3DXVECTOR3 hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.terrain->IntersectRay(&hit, origin, direction));
}

void BM_RayEveryTriangle(benchmark::State& state)
{
    RayTest(state, false);
}
BENCHMARK(BM_RayEveryTriangle);

void BM_RayTriangleOctree(benchmark::State& state)
{
    RayTest(state, true);
}
BENCHMARK(BM_RayTriangleOctree);

void BM_SortTrianglesByDistance(benchmark::State& state)
{
    BenchScene scene;
    // The eye lies outside the grid, whose x starts at -50.
    const D3DXVECTOR3 eye(-80.0f, 10.0f, 20.0f);
    scene.terrain->SortTriangles(eye, true); // the distances are allocated once
    bool farFirst = false;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        scene.terrain->SortTriangles(eye, farFirst);
        // The untimed call passed true and the loop starts with false, so no sort is given the
        // order it has just produced.
        farFirst = !farFirst;
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_SortTrianglesByDistance);

} // namespace
