// The processor skinning of one mesh of 10,000 vertices that each follow four bones, with
// and without a tangent stream: one Apply per iteration, the frame timer moved on first
// so that every Apply skins. "allocs" must stay 0; items are vertices.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Units/AnimationController.h"
#include "Units/SkeletalAnimationModifierSSE.h"

#include "Scene.pb.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a grid mesh as a scene pack record, loads it into a scene beside four bone objects and
// times the skinning modifier on it. BenchScene does the set-up and tear-down, and Skin runs the
// loop for both benchmarks, which differ only in whether the mesh gets tangents. The parts find
// each other by name: "Bone0" to "Bone3" and "Skinned" have to be the same in the record, the
// scene's objects and the animation call.
constexpr int kSide = 100;
constexpr int kVertexCount = kSide * kSide;
constexpr int kBoneCount = 4;
// Position, three weights and four bone bytes, normal, one texture pair.
constexpr uint32_t kSkinnedRecordFormat = 0x111C;
constexpr float kFrame = 0.01f;

void AppendFloats(std::string& bytes, std::initializer_list<float> values)
{
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

ScenePack::GeomObject SkinnedGrid()
{
    std::string vertices;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // A record is 48 bytes without padding: 24 here, 4 for the bone bytes and 20 for the
            // normal and texture pair. The weights sum to 0.9, which leaves 0.1 for the fourth
            // bone.
            AppendFloats(vertices, {float(x), float(y), 0, 0.4f, 0.3f, 0.2f});
            const uint8_t bones[kBoneCount] = {0, 1, 2, 3};
            vertices.append(reinterpret_cast<const char*>(bones), kBoneCount);
            AppendFloats(vertices, {0, 0, 1, x * 0.1f, y * 0.1f});
        }
    std::vector<uint16_t> indices;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            // Rows follow each other, so the vertex at (x, y) has the number y * 100 + x, at most
            // 9999, which fits 16 bits. The first cell gives the triangles 0, 1, 100 and 1, 101,
            // 100, both wound the same way.
            const auto v = uint16_t(y * kSide + x);
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + kSide), uint16_t(v + 1),
                                           uint16_t(v + kSide + 1), uint16_t(v + kSide)});
        }
    ScenePack::GeomObject record;
    record.mutable_object()->set_name("Skinned");
    ScenePack::Mesh* mesh = record.add_meshframe()->add_mesh();
    mesh->set_vertexformat(int32_t(kSkinnedRecordFormat));
    mesh->set_numvertices(kVertexCount);
    mesh->set_vertices(vertices);
    mesh->set_numindices(int32_t(indices.size()));
    mesh->set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    for (int b = 0; b < kBoneCount; ++b) {
        ScenePack::Bone* bone = mesh->add_bone();
        bone->set_name("Bone" + std::to_string(b));
        // This is the number that the vertices' bone bytes 0 to 3 refer to.
        bone->set_index(b);
    }
    return record;
}

struct BenchScene {
    explicit BenchScene(bool tangents)
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        scene = std::make_unique<Scene>(device.Device());
        for (int b = 0; b < kBoneCount; ++b) {
            auto* bone = new Object("Bone" + std::to_string(b));
            // The bones stand in their bind pose, moved along z by their number, before the mesh
            // and the animation are set up.
            D3DXMatrixTranslation(&bone->GetWorldMatrix(), 0, 0, float(b));
            bones.push_back(bone);
            scene->AddObject(bone);
        }
        object = new GeomObject(SkinnedGrid(), scene.get());
        scene->AddObject(object);
        // Tangents are built before the animation is added, so the modifier is set up on a mesh
        // that already has them.
        if (tangents)
            object->GetMesh(0)->BuildTangentSpace();
        controller = std::make_unique<AnimationController>();
        controller->AddSkeletalAnimation("pose", 0, 30, scene.get(), "Bone0", "Skinned");
        // Borrowed from the controller, which owns it, so the pointer is valid only until the
        // controller is reset.
        modifier = controller->GetSkinnedObjects().at(0)->modifier.get();
        // The bones leave their bind pose.
        for (int b = 0; b < kBoneCount; ++b)
            D3DXMatrixRotationZ(&bones[size_t(b)]->GetWorldMatrix(), 0.1f * float(b + 1));
    }
    // The controller goes before the scene whose objects it animates, and the buffer managers go
    // after the scene. The device is the first member and so is destroyed last, after this body
    // has run.
    ~BenchScene()
    {
        controller.reset();
        scene.reset();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
    }

    BenchSupport::ManagedDevice device;
    std::unique_ptr<Scene> scene;
    std::vector<Object*> bones;
    GeomObject* object = nullptr;
    std::unique_ptr<AnimationController> controller;
    SkeletalAnimationModifierSSE* modifier = nullptr;
};

void Skin(benchmark::State& state, bool tangents)
{
    BenchScene bench(tangents);
    float time = 0.0f;
    // One uncounted run keeps allocations made on first use out of the per-iteration figure.
    bench.modifier->Apply(bench.object);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        time += kFrame;
        GetGlobalTimer()->SetTime(time);
        bench.modifier->Apply(bench.object);
        // Makes the compiler treat the skinned vertices as read, so their writes are not dropped.
        benchmark::ClobberMemory();
    }
    BenchSupport::ReportAllocations(state, before);
    state.SetItemsProcessed(int64_t(state.iterations()) * bench.object->GetMesh(0)->GetVertexCount());
    // Taken from the modifier's own data and not from the argument, so the report shows whether
    // tangents really were there to skin.
    state.counters["tangents"] = bench.modifier->GetMeshSkinData().at(0).tangents.empty() ? 0 : 1;
}

void BM_SkinVertices(benchmark::State& state)
{
    Skin(state, false);
}
BENCHMARK(BM_SkinVertices)->Unit(benchmark::kMicrosecond);

void BM_SkinVerticesAndTangents(benchmark::State& state)
{
    Skin(state, true);
}
BENCHMARK(BM_SkinVerticesAndTangents)->Unit(benchmark::kMicrosecond);

} // namespace
