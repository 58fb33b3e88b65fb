// libFuzzer target of the tangent cache reader: fuzzed ".mend" and ".tbn" files (or a
// lone ".mend") in the "Tangents" folder of a scratch working folder, read by a small
// cube mesh whose tangent space is then built. Whatever the files hold, the mesh's
// triangles must name its own vertices and its tangent stream must hold one record each.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "FuzzDevice.h"
#include "Platform/D3D9.h"
#include "Platform/Files/ResourceTable.h"

#include "Scene.pb.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

namespace {

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

// A unit cube of 8 corners, s along x + z.
ScenePack::Mesh CubeRecord()
{
    std::vector<float> vertices;
    for (int i = 0; i < 8; ++i) {
        const float x = float(i & 1), y = float((i >> 1) & 1), z = float((i >> 2) & 1);
        vertices.insert(vertices.end(), {x, y, z, x - 0.5f, y - 0.5f, z - 0.5f, x + z, y});
    }
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    ScenePack::Mesh record;
    record.set_vertexformat(0x112);
    record.set_numvertices(8);
    record.set_vertices(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * 4));
    record.set_numindices(int(indices.size()));
    record.set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    return record;
}

void WriteFile(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetDebugTimerMode();
    FuzzSupport::CreateDevice();
    const auto scratch = std::filesystem::temp_directory_path() / "glimm_tangent_cache_fuzz";
    std::filesystem::create_directories(scratch / "Tangents");
    std::filesystem::current_path(scratch);
    Mesh::EnableTangentCache();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const ScenePack::Mesh record = CubeRecord();
    static std::unique_ptr<GeomObject, ObjectDeleter> owner(new GeomObject("Cube"));
    FuzzedDataProvider data(bytes, size);
    const bool lone = data.ConsumeBool();
    const std::string mend = data.ConsumeRandomLengthString(4096);
    const std::string tbn = data.ConsumeRemainingBytesAsString();
    WriteFile("Tangents/Cube0.mend", mend);
    std::filesystem::remove("Tangents/Cube0.tbn");
    if (!lone)
        WriteFile("Tangents/Cube0.tbn", tbn);

    auto* mesh = new Mesh(record, nullptr, owner.get(), 0, false);
    mesh->AddRef();
    mesh->BuildTangentSpace();
    const uint32_t count = mesh->GetVertexCount();
    for (uint32_t index : mesh->GetWideIndices())
        if (index >= count)
            std::abort();
    const auto& tangents = mesh->GetTangentRange(false);
    if (mesh->GetVertexMapping().size() != count || tangents == nullptr ||
        tangents->GetSize() != count * Mesh::kTangentRecordSize ||
        mesh->GetVertexData().size() != count * 32u)
        std::abort();
    mesh->Release();
    return 0;
}
