// Tangent space of meshes: the tangent step of the drawing, the split vertex list and
// the rebuilt ranges, and the 32-byte tangent stream.
#include "Effects/EffectManagerTestStorage.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Pass.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/SoftwareMesh.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "MeshTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace MeshTest;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

// The empty pass asks for no vertex data, so meshes with this effect get no tangents until
// NeedTangents changes the pass.
constexpr char kPlainEffect[] = "<Effect><Name>BasicPlain</Name><Condition></Condition><Technique>"
                                "<Name>Plain</Name><Pass></Pass></Technique></Effect>";

// The tests turn the need for tangents on with NeedTangents and then let Render or
// EnsureTangentSpace do the work. The results are read from four places that must agree: the
// vertex list, the mapping to the original vertices, the indices and the tangent stream.
class MeshTangentsTest : public MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // The old scene is dropped before its effect manager, and the new one is made only after
        // the manager that reads the storage above.
        scene.reset();
        EffectManager::DestroyInstance();
        storage.Add("plain.xml", kPlainEffect);
        EffectManager::GetInstance(&storage);
        scene = std::make_unique<Scene>(device);
        material = std::make_shared<Material>();
        material->SetName("Bump");
        material->SetEffectPattern("Basic.*");
        material->SetAmbientEffectPattern("None.*");
        scene->SetMaterial("Bump", material);
    }

    // The material's only pass reads tangents from now on.
    void NeedTangents()
    {
        // Chooses the effect now; before that there may be no technique whose pass could be
        // changed.
        material->UpdateEffect();
        Technique* technique = material->GetEffect().GetTechnique();
        ASSERT_NE(technique, nullptr);
        // The pass is only handed out as const, so the cast writes to the loaded effect itself.
        // The change therefore reaches meshes already built with this material as well as later
        // ones.
        const_cast<Pass&>(technique->GetPass(0)).SetRequiredVertexData({"Position", "Tangent"});
        ASSERT_TRUE(material->NeedsTangents());
    }

    Mesh* Build(const std::vector<Vertex112>& vertices, const std::vector<uint16_t>& indices)
    {
        return Hold(new Mesh(Record112(vertices, indices, "Bump"), scene.get(), owner.get(), 0, false));
    }

    // A record is eight floats: the tangent in 0 to 2, a 1 in 3, the binormal in 4 to 6 and one
    // more float in 7. Records run parallel to the vertices, so the vertex number is also the
    // record number.
    static std::vector<float> TangentRecord(const Mesh& mesh, uint32_t vertex)
    {
        return Values<float>(mesh.GetTangentRange(false)->GetData(false) + size_t{vertex} * 32, 8);
    }

    EffectsTest::MemoryStorage storage;
    std::shared_ptr<Material> material;
};

// A unit cube of 8 shared corners whose s runs along x + z: the side faces' s axes
// meet at right angles on the vertical edges.
std::vector<Vertex112> CubeCorners()
{
    std::vector<Vertex112> corners;
    for (int i = 0; i < 8; ++i) {
        // The bits of i are the coordinates, x lowest: corner 5 (binary 101) is (1, 0, 1) and gets
        // the texture coordinates (2, 0.5).
        const float x = float(i & 1), y = float((i >> 1) & 1), z = float((i >> 2) & 1);
        // The normals point along the diagonals with components of plus or minus 1/√3, so they
        // have length 1 and are shared by the three faces at a corner. Only the tangents can
        // therefore force a split.
        const float n = 1.0f / std::sqrt(3.0f);
        corners.push_back(
            {{x, y, z}, {(x - 0.5f) * 2 * n, (y - 0.5f) * 2 * n, (z - 0.5f) * 2 * n}, {x + z, y + x * 0.5f}});
    }
    return corners;
}

// Two triangles a face, in the order z = 0, z = 1, y = 0, y = 1, x = 0, x = 1.
const std::vector<uint16_t> kCubeTriangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

TEST_F(MeshTangentsTest, TechniqueWithoutTangentsNeverBuildsThem)
{
    Mesh* mesh = Build(CubeCorners(), kCubeTriangles);
    StartCallLog();
    mesh->Render(device);
    // Called directly too, to show that the step itself checks the need and does not rely on the
    // drawing to do so.
    mesh->EnsureTangentSpace();
    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0][0], 1u);
    EXPECT_EQ(streams[0][1], 0u) << "stream 1 unbound";
    EXPECT_EQ(mesh->GetTangentRange(false), nullptr);
    EXPECT_TRUE(mesh->GetVertexMapping().empty());
    EXPECT_EQ(mesh->GetVertexCount(), 8u);
}

TEST_F(MeshTangentsTest, CubeSplitsWhereFacesDisagreeAndTheRangesAgree)
{
    const std::vector<Vertex112> corners = CubeCorners();
    Mesh* mesh = Build(corners, kCubeTriangles);
    // Set after the mesh was built: the constructor leaves the vertices whole, and the first draw
    // does the splitting.
    NeedTangents();
    StartCallLog();
    mesh->Render(device);

    const uint32_t count = mesh->GetVertexCount();
    // The exact number of copies is left to the generator; the checks below hold for whatever
    // count it gives.
    EXPECT_GT(count, 8u) << "split where the side faces meet";
    EXPECT_EQ(mesh->GetIndexCount(), 36u) << "same triangles";
    ASSERT_EQ(mesh->GetVertexMapping().size(), count);
    ASSERT_EQ(mesh->GetWideIndices().size(), 36u);

    const std::vector<BYTE>& array = mesh->GetVertexData();
    ASSERT_EQ(array.size(), size_t{count} * 32);
    // The range may be larger than the split list needs, so only its first count * 32 bytes are
    // compared.
    ASSERT_GE(mesh->GetVertexRange()->GetSize(), count * 32u);
    EXPECT_EQ(std::memcmp(mesh->GetVertexRange()->GetData(false), array.data(), array.size()), 0);
    const auto ranged = Values<uint16_t>(mesh->GetIndexRange()->GetData(false), 36);
    // Follows the 36 corners through the split: the 16-bit index in the range equals the wide one,
    // the mapping leads back to the original corner, and the vertex bytes are a plain copy of that
    // corner. A split must not change what is drawn.
    for (size_t k = 0; k < 36; ++k) {
        const uint32_t vertex = mesh->GetWideIndices()[k];
        ASSERT_LT(vertex, count);
        EXPECT_EQ(ranged[k], vertex);
        EXPECT_EQ(mesh->GetOriginalVertexIndex(vertex), kCubeTriangles[k]) << "corner " << k;
        EXPECT_EQ(std::memcmp(array.data() + size_t{vertex} * 32, &corners[kCubeTriangles[k]], 32), 0);
    }

    ASSERT_NE(mesh->GetTangentRange(false), nullptr);
    EXPECT_EQ(mesh->GetTangentRange(false)->GetSize(), count * 32u);
    // Two texture-coordinate sets (0x200) of four floats each (0x20000 and 0x80000), which makes
    // the 32 bytes of a record.
    EXPECT_EQ(mesh->GetTangentRange(false)->GetFormat(), 0xA0200u);
    for (uint32_t v = 0; v < count; ++v) {
        const auto record = TangentRecord(*mesh, v);
        EXPECT_EQ(record[3], 1.0f);
        EXPECT_NEAR(std::hypot(record[0], record[1], record[2]), 1.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(record[4], record[5], record[6]), 1.0f, 1e-5f);
    }

    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    // The order is tangents at 1, bones at 2, vertices at 0. The bone slot moves up by one because
    // stream 1 is taken.
    ASSERT_GE(streams.size(), 3u);
    EXPECT_EQ(streams[0][0], 1u);
    EXPECT_NE(streams[0][1], 0u) << "the tangent stream bound";
    EXPECT_EQ(streams[0][3], 32u);
    EXPECT_EQ(streams[1][0], 2u) << "the bone stream moves to 2";
    const auto draws = CallArgs(D3D9Call::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0][3], count);
    EXPECT_EQ(draws[0][5], 12u);

    // Built once: the next draw binds the same stream.
    mesh->Render(device);
    EXPECT_EQ(mesh->GetVertexCount(), count);
}

TEST_F(MeshTangentsTest, AMorphMovesEverySplitCopyWithTheVertexItCameFrom)
{
    // Frame b: the cube doubled, lifted and with its normals turned round.
    const std::vector<Vertex112> a = CubeCorners();
    std::vector<Vertex112> b = a;
    for (Vertex112& vertex : b)
        for (int axis = 0; axis < 3; ++axis) {
            // The lift of 3 applies to z alone. Corner 5 goes from z = 1 to 1 * 2 + 3 = 5, so a
            // quarter of the way it must stand at 0.75 + 1.25 = 2.
            vertex.position[axis] = vertex.position[axis] * 2.0f + (axis == 2 ? 3.0f : 0.0f);
            vertex.normal[axis] = -vertex.normal[axis];
        }
    Mesh* mesh = Build(a, kCubeTriangles);
    NeedTangents();
    // Splits the mesh before the morph, so it has more vertices than the two frames.
    mesh->Render(device);
    const uint32_t count = mesh->GetVertexCount();
    ASSERT_GT(count, 8u) << "split";

    const SoftwareMesh* from = Hold(new SoftwareMesh(Record112(a, kCubeTriangles)));
    const SoftwareMesh* to = Hold(new SoftwareMesh(Record112(b, kCubeTriangles)));
    // Both frames keep the eight original vertices, so the mesh has to reach them through its
    // mapping. Reading them by its own vertex number would run past their ends for the copies.
    mesh->Morph(*from, *to, 0.25f);
    const BYTE* range = mesh->GetVertexRange()->GetData(false);
    for (uint32_t v = 0; v < count; ++v) {
        const uint32_t source = mesh->GetOriginalVertexIndex(v);
        const auto morphed = Values<float>(range + size_t{v} * 32, 6);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(morphed[axis],
                            a[source].position[axis] * 0.75f + b[source].position[axis] * 0.25f)
                << "vertex " << v << " from " << source << " axis " << axis;
            // A plain blend without normalising: 0.75n - 0.25n leaves a normal of half the length.
            EXPECT_FLOAT_EQ(morphed[3 + axis],
                            a[source].normal[axis] * 0.75f + b[source].normal[axis] * 0.25f)
                << "vertex " << v << " from " << source << " axis " << axis;
        }
    }
}

TEST_F(MeshTangentsTest, ZeroNormalEntersTheGeneratorAsPlusZ)
{
    // A quad in the x-z plane with s along x: with +z as normal the binormal is +y.
    const std::vector<Vertex112> quad = {{{0, 0, 0}, {0, 0, 0}, {0, 0}},
                                         {{1, 0, 0}, {0, 0, 0}, {1, 0}},
                                         {{1, 0, 1}, {0, 0, 0}, {1, 1}},
                                         {{0, 0, 1}, {0, 0, 0}, {0, 1}}};
    Mesh* mesh = Build(quad, {0, 1, 2, 0, 2, 3});
    NeedTangents();
    mesh->EnsureTangentSpace();
    // All four corners agree on their axes, so nothing is split and the records stand in the order
    // of the quad.
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    for (uint32_t v = 0; v < 4; ++v) {
        const auto record = TangentRecord(*mesh, v);
        EXPECT_NEAR(record[0], 1.0f, 1e-5f);
        // The t axis of this quad is +z, so a binormal taken from the texture coordinates would
        // have 0 here. The 1 comes from the cross product of the +z normal and the +x tangent.
        EXPECT_NEAR(record[5], 1.0f, 1e-5f) << "binormal +y, across the +z normal";
    }
}

TEST_F(MeshTangentsTest, SplitBeyondSixteenBitIndicesKeepsTheMeshUnsplit)
{
    // 65,535 vertices whose s axis turns back every few columns.
    constexpr int kColumns = 255, kRows = 257;
    std::vector<Vertex112> grid;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            grid.push_back({{float(x), float(y), 0}, {0, 0, 1}, {std::sin(x * 0.05f) * 4.0f, y * 0.1f}});
    std::vector<uint16_t> indices;
    for (int y = 0; y + 1 < kRows; ++y)
        for (int x = 0; x + 1 < kColumns; ++x) {
            // The largest vertex number used is 65,534, so none of these casts cuts anything off.
            const auto v = uint16_t(y * kColumns + x);
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + kColumns), uint16_t(v + 1),
                                           uint16_t(v + kColumns + 1), uint16_t(v + kColumns)});
        }
    Mesh* mesh = Build(grid, indices);
    NeedTangents();
    mesh->EnsureTangentSpace();
    // Keeping the mesh whole still fills the mapping, one entry a vertex, and leaves the indices
    // as given. The tangent stream is made all the same, so the pass gets the data it asks for.
    EXPECT_EQ(mesh->GetVertexMapping().size(), grid.size());
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), mesh->GetWideIndices().begin(),
                           mesh->GetWideIndices().end()));
    ASSERT_NE(mesh->GetTangentRange(false), nullptr);
    EXPECT_EQ(mesh->GetTangentRange(false)->GetSize(), 65535u * 32u);
}

// With no image and no texture to be found, loading the bump map only has to take over the fields
// of the record; the test needs its texture-coordinate channel.
struct NoImages : MapImageSource {
    const std::string* FindImage(const std::string&) const override { return nullptr; }
};

struct NoTextures : MapTextureCache {
    IDirect3DDevice9* GetDevice() override { return nullptr; }
    IDirect3DTexture9* FindTexture(const std::string&, int) override { return nullptr; }
    void AddTexture(const std::string&, int, IDirect3DTexture9*) override {}
};

TEST_F(MeshTangentsTest, BumpMapOnTheSecondSetReadsBytes32To39)
{
    // s runs along x in set 0 and along y in set 1.
    struct Vertex212 {
        float position[3];
        float normal[3];
        float uv0[2];
        float uv1[2];
    };
    const std::vector<Vertex212> quad = {{{0, 0, 0}, {0, 0, 1}, {0, 0}, {0, 0}},
                                         {{1, 0, 0}, {0, 0, 1}, {1, 0}, {0, 1}},
                                         {{1, 1, 0}, {0, 0, 1}, {1, 1}, {1, 1}},
                                         {{0, 1, 0}, {0, 0, 1}, {0, 1}, {1, 0}}};
    // The same quad is built twice and only the channel of the bump map differs. Channel 0 must
    // give a tangent along +x and channel 1 one along +y.
    for (const uint32_t channel : {0u, 1u}) {
        SCOPED_TRACE(channel);
        MapRecord bump;
        bump.typeName = "Bump";
        bump.texCoordChannel = channel;
        NoImages images;
        NoTextures textures;
        // Comes before the tangents are built, since the channel decides which set the generator
        // reads.
        material->GetEffect().GetBumpMap().LoadFromCache(bump, images, textures, "");
        Mesh* mesh = Hold(new Mesh(Record(0x212, Bytes(quad), 4, {0, 1, 2, 0, 2, 3}, "Bump"), scene.get(),
                                   owner.get(), 0, false));
        NeedTangents();
        mesh->EnsureTangentSpace();
        const auto record = TangentRecord(*mesh, 0);
        EXPECT_NEAR(record[0], channel == 0 ? 1.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(record[1], channel == 0 ? 0.0f : 1.0f, 1e-5f);
    }
}

// Runs in a fresh working folder with a fresh main storage and the cache switch on.
class MeshTangentCacheTest : public MeshTangentsTest {
protected:
    // The cache uses paths relative to the working folder, so the folder is changed before the new
    // main storage is made.
    void SetUp() override
    {
        MeshTangentsTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        Storage::SetMainStorage(new Storage::CMainStorage());
    }

    void TearDown() override
    {
        // The switch is static and would otherwise stay as the test left it for the tests that
        // follow.
        Mesh::DisableTangentCache();
        Storage::SetMainStorage(nullptr);
        // The process leaves the temporary folder here, before the fixture's members, among them
        // the folder, are destroyed.
        std::filesystem::current_path(previous);
        MeshTangentsTest::TearDown();
    }

    // A tree's cube that needs tangents, as mesh 0 of "Tree".
    Mesh* BuildTree()
    {
        // The meshes of one test share the owner, and with it the file names "Tree0.mend" and
        // "Tree0.tbn". A test that wants another owner sets tree first.
        if (tree == nullptr)
            tree.reset(new GeomObject("Tree"));
        return Hold(
            new Mesh(Record112(CubeCorners(), kCubeTriangles, "Bump"), scene.get(), tree.get(), 0, false));
    }

    static void WriteFile(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before a mesh looks for it.
        std::ofstream(name, std::ios::binary) << bytes;
    }

    static std::string ReadFile(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestSupport::TempDir folder;
    std::filesystem::path previous;
    std::unique_ptr<GeomObject, ObjectDeleter> tree;
};

TEST_F(MeshTangentCacheTest, SwitchedOffNothingIsReadOrMounted)
{
    Mesh::DisableTangentCache();
    std::filesystem::create_directory("Tangents");
    // Eight zero bytes are a file with 0 vertices and 0 indices. Were it read and accepted, the
    // mesh could not end up with more than 8 vertices.
    WriteFile("Tangents/Tree0.mend", std::string(8, '\0'));
    Mesh* mesh = BuildTree();
    NeedTangents();
    mesh->Render(device);
    EXPECT_FALSE(Mesh::IsTangentFolderMounted());
    EXPECT_GT(mesh->GetVertexCount(), 8u) << "the generator ran";
    // The one entry is the file put there by the test, so the generator's result was not saved by
    // the draw.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Tangents"), {}), 1) << "nothing written";
}

TEST_F(MeshTangentCacheTest, WrittenCacheIsReadByTheNextRunInsteadOfTheGenerator)
{
    Mesh* first = BuildTree();
    NeedTangents();
    first->EnsureTangentSpace();
    first->WriteTangentCache(false);
    const std::string mend = ReadFile("Tangents/Tree0.mend");
    const std::string tbn = ReadFile("Tangents/Tree0.tbn");
    const uint32_t count = first->GetVertexCount();
    // The layout is the vertex count, one mapping word a vertex, the index count and the 36
    // indices, all as 4-byte words. The .tbn file holds bare 32-byte records.
    ASSERT_EQ(mend.size(), 4 + 4 * count + 4 + 4 * 36u);
    ASSERT_EQ(tbn.size(), count * 32u);

    // The next run: the cache gives a split the generator would not make.
    std::string swapped = mend;
    uint32_t first0 = 0, first1 = 0;
    // Byte offset of the first index: past the vertex count, the mapping words and the index
    // count.
    const size_t indices = 4 + 4 * count + 4;
    std::memcpy(&first0, swapped.data() + indices, 4);
    std::memcpy(&first1, swapped.data() + indices + 4, 4);
    // Swapping two corners of the first triangle keeps the indices in range, so the file still
    // passes the checks but differs from the generator's result.
    std::memcpy(swapped.data() + indices, &first1, 4);
    std::memcpy(swapped.data() + indices + 4, &first0, 4);
    WriteFile("Tangents/Tree0.mend", swapped);
    std::string marked = tbn;
    const float mark = 7.0f;
    // Byte 28 is the eighth float of record 0. The altered value tells tangents read from the file
    // from generated ones.
    std::memcpy(marked.data() + 28, &mark, 4);
    WriteFile("Tangents/Tree0.tbn", marked);

    Mesh::EnableTangentCache();
    // A new mesh, because the first has its tangent space already and would not look at the files
    // again.
    Mesh* second = BuildTree();
    second->Render(device);
    EXPECT_TRUE(Mesh::IsTangentFolderMounted());
    EXPECT_EQ(second->GetVertexCount(), count);
    EXPECT_EQ(second->GetWideIndices()[0], first1) << "triangles from the file";
    EXPECT_EQ(second->GetVertexMapping(), first->GetVertexMapping());
    EXPECT_EQ(TangentRecord(*second, 0)[7], 7.0f) << "tangents from the file";
    // The files hold no vertices, so the mesh has to rebuild its list from its own originals and
    // the mapping.
    EXPECT_EQ(std::memcmp(second->GetVertexData().data(), first->GetVertexData().data(), count * 32), 0);
}

TEST_F(MeshTangentCacheTest, BadOrLoneFilesLeaveTheMeshToTheGenerator)
{
    Mesh* reference = BuildTree();
    NeedTangents();
    reference->EnsureTangentSpace();
    reference->WriteTangentCache(false);
    const std::string mend = ReadFile("Tangents/Tree0.mend");
    const std::string tbn = ReadFile("Tangents/Tree0.tbn");
    const uint32_t n = reference->GetVertexCount();
    const auto word = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    // Replaces one 4-byte word of the good file, so that a case breaks exactly one rule and the
    // other parts stay valid.
    const auto withWord = [&](size_t offset, uint32_t value) {
        std::string changed = mend;
        changed.replace(offset, 4, word(value));
        return changed;
    };
    // An empty tbn stands for no file at all, not for a file of length 0.
    struct Case {
        const char* what;
        std::string mend;
        std::string tbn;
    };
    // Offset 0 is the vertex count n, 4 the first mapping word, 4 + 4n the index count and the
    // word after it the first index. The bad values sit at the limits: 8 is one past the cube's
    // corners, n one past the split vertices. With 0x40000000 the mapping would take 2^32 bytes,
    // which a 32-bit size would wrap to 0.
    const std::vector<Case> cases = {
        {"truncated", mend.substr(0, mend.size() - 2), tbn},
        {"n past the end", withWord(0, 0x40000000u), tbn},
        {"m not a multiple of 3", withWord(4 + 4 * n, 35) + std::string(0, '\0'), tbn},
        {"mapping past the vertices", withWord(4, 8), tbn},
        {"index past n", withWord(4 + 4 * n + 4, n), tbn},
        {"short tbn", mend, tbn.substr(0, tbn.size() - 32)},
        {"lone mend", mend, ""},
    };
    Mesh::EnableTangentCache();
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.what);
        WriteFile("Tangents/Tree0.mend", bad.mend);
        // The file of the previous case has to go, or the lone .mend would find a partner.
        std::filesystem::remove("Tangents/Tree0.tbn");
        if (!bad.tbn.empty())
            WriteFile("Tangents/Tree0.tbn", bad.tbn);
        Mesh* mesh = BuildTree();
        mesh->EnsureTangentSpace();
        // A rejected pair must leave no trace: count, indices and tangent bytes all equal those of
        // the mesh that was built without reading the files.
        EXPECT_EQ(mesh->GetVertexCount(), n) << "the generator's split";
        EXPECT_EQ(mesh->GetWideIndices(), reference->GetWideIndices());
        EXPECT_EQ(mesh->GetTangentRange(false)->GetSize(), n * 32u);
        EXPECT_EQ(std::memcmp(mesh->GetTangentRange(false)->GetData(false),
                              reference->GetTangentRange(false)->GetData(false), n * 32),
                  0);
    }
}

TEST_F(MeshTangentCacheTest, OwnerNameStaysInsideTheFolder)
{
    // Joined to the folder as it stands, this name would give "Tangents/../Up0.mend", that is
    // "Up0.mend" in the working folder. It is set before BuildTree, which keeps an owner that
    // exists.
    tree.reset(new GeomObject("../Up"));
    Mesh* mesh = BuildTree();
    NeedTangents();
    mesh->EnsureTangentSpace();
    mesh->WriteTangentCache(false);
    EXPECT_FALSE(std::filesystem::exists("Up0.mend"));
    // Both files, the .mend and the .tbn, are still written, only under a name that stays in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Tangents"), {}), 2);
}

} // namespace
