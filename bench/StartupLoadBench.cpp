// The start-up's loading steps, each with its heap allocations ("allocs"): the level
// bytes of a loaded picture (MakeFaceLevels: the loading-screen logo's case, a JPEG of
// 1024x512 into X8R8G8B8, and others), the parse of each built-in pack (the scene's, the
// units' with their animation frames, the moth's and the bug's), and the
// vertex-cache face order of every mesh in the scene's pack (D3DXOptimizeFaces, as the scene's
// meshes are ordered when their buffers are made).
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ResourceStorage.h"
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/D3DX9/D3DX9ImageLoad.h"
#include "Platform/D3DX9Mesh.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// Opened by BuiltInPack::Parse for the face-order case. The Scene parse case spells the same name
// as its own literal, so a rename has to touch both.
constexpr const char* kScenePack = "GlimmWyldra.SSS";

// A 1024x512 picture as the JPEG, PNG, TGA and BMP readers leave one: A8R8G8B8 bytes.
Platform::DecodedImage LogoSizedPicture(D3DFORMAT fileFormat)
{
    constexpr UINT kWidth = 1024, kHeight = 512;
    Platform::DecodedImage image;
    image.kind = Platform::ImageFileKind::Jpg;
    // The file's format is kept apart from the format of the bytes: the JPEG cases pass X8R8G8B8
    // here while the bytes stay A8R8G8B8.
    image.fileFormat = fileFormat;
    image.format = D3DFMT_A8R8G8B8;
    image.width = kWidth;
    image.height = kHeight;
    std::vector<BYTE> bytes(size_t{kWidth} * kHeight * 4);
    // A row is 1024 * 4 = 4096 bytes, and 7 * 4096 is a multiple of 256, so row n starts with the
    // byte n mod 256 and neighbouring rows differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 4096);
    image.surfaces.push_back({kWidth, kHeight, std::move(bytes)});
    return image;
}

// The same picture stored as DXT5 (any bytes are valid blocks).
Platform::DecodedImage Dxt5Picture()
{
    Platform::DecodedImage image = LogoSizedPicture(D3DFMT_DXT5);
    image.kind = Platform::ImageFileKind::Dds;
    image.format = D3DFMT_DXT5;
    // DXT5 takes 16 bytes per 4x4 block, so 256 x 128 blocks need 524,288 bytes. Shrinking keeps
    // the start of the 2,097,152-byte pattern as block data.
    image.surfaces[0].bytes.resize(Platform::FormatSurfaceBytes(D3DFMT_DXT5, image.width, image.height));
    return image;
}

// Plans once, then times MakeFaceLevels for face 0 alone. The picture may be a temporary of the
// caller, since it lives until this call returns.
void MakeLevels(benchmark::State& state, const Platform::DecodedImage& image, D3DFORMAT format, UINT levels)
{
    Platform::TextureRequest request;
    request.format = format;
    request.mipLevels = levels;
    Platform::TexturePlan plan;
    if (Platform::PlanTexture(image, request, Platform::TextureLimits{}, plan) != Platform::PlanResult::Ok) {
        state.SkipWithError("no plan");
        return;
    }
    // Read after the picture and the plan are made, so their allocations stay out of the count.
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::MakeFaceLevels(image, 0, plan, request));
    BenchSupport::ReportAllocations(state, before);
}

void BM_LevelsJpegToX8R8G8B8OneLevel(benchmark::State& state)
{
    MakeLevels(state, LogoSizedPicture(D3DFMT_X8R8G8B8), D3DFMT_UNKNOWN, 1);
}

void BM_LevelsPngToA8R8G8B8ColourKeyed(benchmark::State& state)
{
    // MakeLevels takes no colour key, so this case fills in its own request.
    Platform::DecodedImage image = LogoSizedPicture(D3DFMT_A8R8G8B8);
    Platform::TextureRequest request;
    request.mipLevels = 1;
    // Opaque black: alpha 0xFF and every colour byte zero.
    request.colorKey = 0xFF000000;
    Platform::TexturePlan plan;
    Platform::PlanTexture(image, request, Platform::TextureLimits{}, plan);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::MakeFaceLevels(image, 0, plan, request));
    BenchSupport::ReportAllocations(state, before);
}

void BM_LevelsJpegToX8R8G8B8FullChain(benchmark::State& state)
{
    // Zero levels asks for the whole chain, 11 levels from 1024x512 down to 1x1.
    MakeLevels(state, LogoSizedPicture(D3DFMT_X8R8G8B8), D3DFMT_UNKNOWN, 0);
}

void BM_LevelsDxt5ToA8R8G8B8OneLevel(benchmark::State& state)
{
    MakeLevels(state, Dxt5Picture(), D3DFMT_A8R8G8B8, 1);
}

// The built-in scene's pack through the main storage, as the renderer reads it.
class BuiltInPack {
public:
    BuiltInPack() { Storage::GetMainStorage()->AddStorage(&m_resources, true); }
    // The main storage is shared and was handed a pointer to m_resources. This body runs before
    // the member is destroyed, so no dangling pointer stays registered.
    ~BuiltInPack() { Storage::GetMainStorage()->RemoveStorage(&m_resources); }
    // A copy would hold a storage that was never added, yet its destructor would try to remove it.
    BuiltInPack(const BuiltInPack&) = delete;
    BuiltInPack& operator=(const BuiltInPack&) = delete;

    // Returns null both when the pack cannot be opened and when it does not parse.
    std::unique_ptr<ScenePack::Scene> Parse() const
    {
        Storage::CMainStorage* storage = Storage::GetMainStorage();
        Storage::IStorageFile* file = storage->Open(kScenePack);
        if (file == nullptr)
            return nullptr;
        auto message = std::make_unique<ScenePack::Scene>();
        // The result is kept rather than returned at once, so the file is closed after a failed
        // parse too.
        const bool parsed = ParseScenePack(file, message.get());
        storage->Close(file);
        return parsed ? std::move(message) : nullptr;
    }

private:
    Storage::CResourceStorage m_resources;
};

void BM_ParseBuiltInPack(benchmark::State& state, const char* name)
{
    BenchSupport::ManagedDevice device;
    BuiltInPack pack;
    // Declared last, so it is destroyed before the pack's storage and the device it was built on.
    Scene scene(device.Device());
    int32_t items = 0;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        items = scene.ParseSceneFile(name);
    BenchSupport::ReportAllocations(state, before);
    // Holds the result of the last parse; zero counts as failure.
    if (items == 0)
        state.SkipWithError("the pack did not parse");
    state.counters["items"] = items;
}

// Every mesh of the pack: its 16-bit indices and vertex count.
struct MeshIndices {
    std::vector<WORD> indices;
    UINT vertices = 0;
};

std::vector<MeshIndices> PackMeshes(const ScenePack::Scene& pack)
{
    std::vector<MeshIndices> meshes;
    for (const ScenePack::GeomObject& object : pack.geomobject())
        for (const ScenePack::MeshFrame& frame : object.meshframe())
            for (const ScenePack::Mesh& mesh : frame.mesh()) {
                MeshIndices m;
                // The indices arrive as raw bytes. The division rounds down, so 7 bytes would give
                // 3 indices and the copy would take 6 bytes.
                m.indices.resize(mesh.indices().size() / sizeof(WORD));
                std::memcpy(m.indices.data(), mesh.indices().data(), m.indices.size() * sizeof(WORD));
                m.vertices = static_cast<UINT>(mesh.numvertices());
                // Fewer than three indices make no triangle, so such a mesh is left out.
                if (m.indices.size() >= 3)
                    meshes.push_back(std::move(m));
            }
    return meshes;
}

void BM_OptimizeFacesOfBuiltInScene(benchmark::State& state)
{
    // The temporary keeps the storage registered for this statement only; the parsed message
    // outlives it.
    const std::unique_ptr<ScenePack::Scene> pack = BuiltInPack().Parse();
    if (!pack) {
        state.SkipWithError("the pack did not parse");
        return;
    }
    const std::vector<MeshIndices> meshes = PackMeshes(*pack);
    size_t triangles = 0;
    for (const MeshIndices& mesh : meshes)
        triangles += mesh.indices.size() / 3;
    // One buffer serves every mesh, allocated before counting starts. Sized for the sum, it fits
    // the largest: meshes of 10 and 20 triangles give 30 entries, of which a call needs 10 or 20.
    std::vector<DWORD> remap(triangles);
    const uint64_t before = BenchSupport::AllocationCount();
    // One iteration orders the whole pack, so time and allocations are per pass, not per mesh.
    // FALSE tells D3DX the indices are 16-bit.
    for (auto _ : state)
        for (const MeshIndices& mesh : meshes)
            D3DXOptimizeFaces(mesh.indices.data(), static_cast<UINT>(mesh.indices.size() / 3), mesh.vertices,
                              FALSE, remap.data());
    BenchSupport::ReportAllocations(state, before);
    state.counters["meshes"] = static_cast<double>(meshes.size());
    state.counters["triangles"] = static_cast<double>(triangles);
}

} // namespace

BENCHMARK(BM_LevelsJpegToX8R8G8B8OneLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelsPngToA8R8G8B8ColourKeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelsJpegToX8R8G8B8FullChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelsDxt5ToA8R8G8B8OneLevel)->Unit(benchmark::kMillisecond);
// The second argument only labels the case, as in BM_ParseBuiltInPack/Scene; the string is the
// pack name passed to the function.
BENCHMARK_CAPTURE(BM_ParseBuiltInPack, Scene, "GlimmWyldra.SSS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseBuiltInPack, Units, "Unit.SSS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseBuiltInPack, Moth, "units_moth.SSS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseBuiltInPack, Bug, "Bug.SSS")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeFacesOfBuiltInScene)->Unit(benchmark::kMillisecond);
