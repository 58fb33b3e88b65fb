// Tangent space of a mesh of 65,535 vertices (a 255 x 257 wavy grid): the generator and
// the rebuilt ranges, and the same result read from the tangent cache files instead.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Scene.pb.h"

#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times BuildTangentSpace on a fresh mesh per iteration, made from one shared record. For the
// cached case a first mesh is built and its result written to files before the cache is switched
// on, so the timed meshes can read it. The cache switch and the working directory are
// process-wide, so BenchScene restores both when it ends.
constexpr int kColumns = 255;
// 255 * 257 gives 65535 vertices with a largest index of 65534; a bigger grid would soon wrap the
// 16-bit indices.
constexpr int kRows = 257;

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

ScenePack::Mesh GridRecord()
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    // The first texture coordinate follows a sine, so it rises up to about x = 31 and then falls,
    // which mirrors the mapping in alternating bands of columns.
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            vertices.insert(vertices.end(), {float(x), float(y), std::sin(x * 0.3f) * std::cos(y * 0.2f), 0,
                                             0, 1, std::sin(x * 0.05f) * 4.0f, y * 0.1f});
    for (int y = 0; y + 1 < kRows; ++y)
        for (int x = 0; x + 1 < kColumns; ++x) {
            const auto v = uint16_t(y * kColumns + x);
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + kColumns), uint16_t(v + 1),
                                           uint16_t(v + kColumns + 1), uint16_t(v + kColumns)});
        }
    ScenePack::Mesh mesh;
    mesh.set_vertexformat(0x112);
    mesh.set_numvertices(kColumns * kRows);
    mesh.set_vertices(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * 4));
    mesh.set_numindices(int(indices.size()));
    mesh.set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    return mesh;
}

struct BenchScene {
    BenchScene()
        : owner(new GeomObject("Grid")),
          folder(std::filesystem::temp_directory_path() / "glimm_tangent_bench")
    {
        SetDebugTimerMode();
        std::filesystem::create_directories(folder);
        // The old directory is saved before the change; files written by relative path then land
        // in the temporary folder and are deleted with it.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    ~BenchScene()
    {
        Mesh::DisableTangentCache();
        // Leave the folder before removing it, as it is the current directory until here.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
    }

    BenchSupport::ManagedDevice device;
    ScenePack::Mesh record = GridRecord();
    std::unique_ptr<GeomObject, ObjectDeleter> owner;
    std::filesystem::path folder;
    std::filesystem::path previous;
};

void BuildTangents(benchmark::State& state, bool fromCache)
{
    BenchScene scene;
    if (fromCache) {
        // Made with the same record, owner and arguments as the timed meshes, and destroyed before
        // the loop starts.
        Mesh written(scene.record, nullptr, scene.owner.get(), 0, false);
        written.BuildTangentSpace();
        written.WriteTangentCache(false);
        Mesh::EnableTangentCache();
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Building changes the mesh, so each iteration needs a new one; its construction is
        // untimed.
        auto mesh = std::make_unique<Mesh>(scene.record, nullptr, scene.owner.get(), 0, false);
        state.ResumeTiming();
        mesh->BuildTangentSpace();
        benchmark::DoNotOptimize(mesh->GetVertexCount());
        state.PauseTiming();
        state.counters["vertices"] = double(mesh->GetVertexMapping().size());
        // Destroyed while the timer is paused, or the release would count as tangent work.
        mesh.reset();
        state.ResumeTiming();
    }
}

void BM_GenerateTangentSpace(benchmark::State& state)
{
    BuildTangents(state, false);
}
BENCHMARK(BM_GenerateTangentSpace)->Unit(benchmark::kMillisecond);

void BM_ReadTangentCache(benchmark::State& state)
{
    BuildTangents(state, true);
}
BENCHMARK(BM_ReadTangentCache)->Unit(benchmark::kMillisecond);

} // namespace
