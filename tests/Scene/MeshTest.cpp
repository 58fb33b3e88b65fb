// Meshes from pack records: the blend-data split, the vertex-cache reordering, counts
// taken from what the record really holds, smoothed normals, materials, bounds and the
// cached frustum test, vertex access, usage switch, copies and the morph.
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/SoftwareMesh.h"
#include "MeshTestSupport.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <set>

namespace {

using namespace MeshTest;

// A quad of two triangles in the z = 0 plane with upward normals, plus vertex 4 used by
// no triangle.
std::vector<Vertex112> Quad()
{
    // Vertex 4 lies outside the unit square, so it alone stretches the bounds to (5, 5, 5). A test
    // that gives it a triangle does so through its own index list.
    return {{{0, 0, 0}, {0, 0, 1}, {0, 0}},
            {{1, 0, 0}, {0, 0, 1}, {1, 0}},
            {{1, 1, 0}, {0, 0, 1}, {1, 1}},
            {{0, 1, 0}, {0, 0, 1}, {0, 1}},
            {{5, 5, 5}, {1, 0, 0}, {0, 0}}};
}

// The triangles of a mesh as position triples, to compare orders that differ.
std::multiset<std::array<float, 9>> TrianglePositions(const std::vector<BYTE>& vertices, uint32_t vertexSize,
                                                      const std::vector<uint16_t>& indices,
                                                      uint32_t triangles)
{
    // A multiset ignores the order of the triangles but still counts duplicates. The order of the
    // three corners is compared as well, so a triangle with flipped winding would not match.
    std::multiset<std::array<float, 9>> result;
    for (uint32_t t = 0; t < triangles; ++t) {
        std::array<float, 9> corners{};
        // Reads only the first 12 bytes of each vertex, so the position must sit at offset 0
        // whatever the vertex size. The index is widened to size_t before the multiplication.
        for (int c = 0; c < 3; ++c)
            std::memcpy(&corners[c * 3], vertices.data() + size_t{indices[t * 3 + c]} * vertexSize, 12);
        result.insert(corners);
    }
    return result;
}

class MeshTest : public MeshFixture {
protected:
    // Builds mesh number 0 of the fixture's owner and keeps it until TearDown. Tests that rely on
    // vertex or index numbers pass false for optimize, as reordering would change them.
    Mesh* Build(const ScenePack::Mesh& record, bool optimize = true)
    {
        return Hold(new Mesh(record, scene.get(), owner.get(), 0, optimize));
    }
};

TEST_F(MeshTest, SkinnedRecordGivesPlainPositionsAndBlendRecords)
{
    // 0x131C: XYZB4 with byte indices, normal, three texture-coordinate sets: 64 bytes.
    constexpr uint32_t kVertexSize = 64;
    // Each 64-byte vertex is laid out as position at 0, three weights at 12, four bone indices at
    // 24, then normal and texture coordinates from 28. The seventh float of head only fills the
    // four bytes that the bone indices overwrite.
    std::string vertices(3 * kVertexSize, '\0');
    for (int v = 0; v < 3; ++v) {
        float head[7] = {float(v), 0, 0, 0.5f, 0.25f, 0.25f, 0};
        std::memcpy(&vertices[v * kVertexSize], head, sizeof(head));
        const uint8_t bones[4] = {1, 2, 3, uint8_t(v)};
        std::memcpy(&vertices[v * kVertexSize + 24], bones, 4);
        // A pattern that differs per byte and per vertex shows where the tail ends up. Byte 28 of
        // vertex 1 holds 29 and must come out at byte 12 once the 16 bytes of blend data are gone.
        for (int i = 28; i < 64; ++i)
            vertices[v * kVertexSize + i] = char(i + v);
    }
    ScenePack::Mesh record = Record(0x131C, vertices, 3, {2, 1, 0});
    ScenePack::Bone* bone = record.add_bone();
    bone->set_name("Bip01 Spine");
    bone->set_index(2);

    Mesh* mesh = Build(record);
    // The four-weight position type and the byte-index flag give way to a plain position, while
    // the normal and the three texture sets stay. That takes 16 bytes off each vertex: 64 - 16 =
    // 48.
    EXPECT_EQ(mesh->GetVertexFormat(), 0x0312u);
    EXPECT_EQ(mesh->GetVertexSize(), 48u);
    ASSERT_EQ(mesh->GetBlendData().size(), 3u);
    EXPECT_EQ(mesh->GetBlendData()[1].weights[0], 0.5f);
    // The fourth bone index was set to the vertex number, so this proves that the blend records
    // stay in step with the vertices.
    EXPECT_EQ(mesh->GetBlendData()[2].indices[3], 2);
    for (int v = 0; v < 3; ++v) {
        const BYTE* vertex = mesh->GetVertexData().data() + v * 48;
        EXPECT_EQ(Values<float>(vertex, 1)[0], float(v)) << "not reordered";
        EXPECT_EQ(vertex[12], 28 + v) << "the rest follows the position";
        EXPECT_EQ(vertex[47], 63 + v);
    }
    EXPECT_EQ(mesh->GetIndexData(), (std::vector<uint16_t>{2, 1, 0})) << "blend data keeps the order";
    // A mesh with blend data gets a dynamic buffer from the start. A plain mesh is write-only
    // without the dynamic flag, as the next test checks.
    EXPECT_EQ(mesh->GetVertexBufferUsage(), DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    ASSERT_EQ(mesh->GetBones().size(), 1u);
    EXPECT_EQ(mesh->GetBones()[0].name, "Bip01 Spine");
    EXPECT_EQ(mesh->GetBones()[0].index, 2);
}

TEST_F(MeshTest, OptimisedMeshHoldsTheSameReorderedTrianglesEverywhere)
{
    std::vector<Vertex112> vertices = Quad();
    // The last triangle uses vertex 4, so all five vertices are referenced. The order must be one
    // that the optimiser really changes, or the inequality check below would fail.
    const std::vector<uint16_t> indices = {3, 2, 0, 2, 1, 0, 4, 3, 1};
    const auto original = TrianglePositions(std::vector<BYTE>(reinterpret_cast<BYTE*>(vertices.data()),
                                                              reinterpret_cast<BYTE*>(vertices.data() + 5)),
                                            32, indices, 3);

    Mesh* mesh = Build(Record112(vertices, indices));
    const std::vector<BYTE>& array = mesh->GetVertexData();
    EXPECT_NE(mesh->GetIndexData(), indices) << "reordered for the vertex cache";
    // The new indices are resolved against the mesh's own vertex array, so the comparison holds
    // even if the vertices were renumbered along with the triangles.
    EXPECT_EQ(TrianglePositions(array, 32, mesh->GetIndexData(), 3), original);
    // Array and range must be reordered alike. If only one of them changed, the indices would
    // point at the wrong vertices in the other.
    EXPECT_EQ(Values<BYTE>(mesh->GetVertexRange()->GetData(false), array.size()), array);
    EXPECT_EQ(Values<uint16_t>(mesh->GetIndexRange()->GetData(false), 9), mesh->GetIndexData());
    EXPECT_EQ(mesh->GetVertexBufferUsage(), DWORD(D3DUSAGE_WRITEONLY));

    // A mesh of a record with several frames keeps its order, and so does every mesh
    // while the switch is off.
    EXPECT_EQ(Build(Record112(vertices, indices), false)->GetIndexData(), indices);
    // The switch is static and outlives this test, so it has to be turned on again below. The
    // check in between is an EXPECT, which lets the restoring line run even when it fails.
    Mesh::SetOptimizeMeshes(false);
    EXPECT_EQ(Build(Record112(vertices, indices))->GetIndexData(), indices);
    Mesh::SetOptimizeMeshes(true);
}

TEST_F(MeshTest, CountsComeFromWhatTheRecordHolds)
{
    std::vector<Vertex112> vertices = Quad();
    // An incomplete triangle is dropped: 7 / 3 gives 2 triangles, hence 6 indices.
    ScenePack::Mesh record = Record112(vertices, {0, 1, 2, 0, 2, 3, 1});
    EXPECT_EQ(Build(record)->GetIndexCount(), 6u) << "7 indices: 2 triangles";

    // The record's counts are only upper limits. The 160 bytes hold 160 / 32 = 5 vertices, and the
    // 14 index bytes hold 7 indices, which again make 2 whole triangles.
    record.set_numvertices(50); // more than the bytes hold
    record.set_numindices(300);
    Mesh* shortData = Build(record);
    EXPECT_EQ(shortData->GetVertexCount(), 5);
    EXPECT_EQ(shortData->GetIndexCount(), 6u);

    // A count below what the bytes hold is honoured. Index 3 then lies outside the range 0 to 2,
    // and the whole mesh is emptied instead of just the offending triangle.
    record.set_numvertices(3); // the triangles reach vertex 3
    Mesh* pastEnd = Build(record);
    EXPECT_EQ(pastEnd->GetVertexCount(), 0);
    EXPECT_EQ(pastEnd->GetIndexCount(), 0u);
    EXPECT_NE(NewLogText().find("ERROR: Object Rock01 mesh 0 has an index past its 3 vertices"),
              std::string::npos);

    // XYZB1 (16 bytes a vertex) has no room for the blend data.
    Mesh* narrow = Build(Record(0x6, std::string(64, '\0'), 4, {0, 1, 2}));
    EXPECT_EQ(narrow->GetVertexCount(), 0);
    EXPECT_TRUE(narrow->GetBlendData().empty());
    EXPECT_NE(NewLogText().find("vertex format 0x6 of 16 bytes has no room"), std::string::npos);
}

TEST_F(MeshTest, BufferLabelsCarryTheOwnersNameAsText)
{
    // The name contains printf conversions. It must reach the label as an argument and not as part
    // of a format string, or the conversions would be interpreted.
    std::unique_ptr<GeomObject, ObjectDeleter> odd(new GeomObject("Rock%n%s"));
    // The mesh number 3 appears in the label padded to two digits, as 03.
    Mesh* mesh = Hold(new Mesh(Record112(Quad(), {0, 1, 2}, "Moss"), scene.get(), odd.get(), 3, true));
    EXPECT_EQ(mesh->GetVertexRange()->GetName(), "Rock%n%s_mesh03");
    EXPECT_EQ(mesh->GetIndexRange()->GetName(), "Rock%n%s_mesh03");
    Mesh* clone = Hold(mesh->CloneWithOwnVertices());
    EXPECT_EQ(clone->GetVertexRange()->GetName(), "Rock%n%s_mesh03_clone");
}

TEST_F(MeshTest, VerticesAtOnePositionShareASmoothedNormal)
{
    // Smoothing is chosen by the owner's name: Rock01 matches this pattern, while Tree01 below
    // does not. The pattern is added before the mesh is built.
    scene->AddNamePattern("Rock.*");
    // Two quads folded along the x axis; vertices 1 and 4 sit at one position with other
    // texture coordinates; vertex 6 is used by no triangle.
    std::vector<Vertex112> vertices = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0}},        {{1, 0, 0}, {0, 0, 1}, {1, 0}},
        {{1, 1, 0}, {0, 0, 1}, {1, 1}},        {{0, 0, 0}, {0, -1, 0}, {0, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0.5f, 0.5f}}, {{1, 0, -1}, {0, -1, 0}, {1, 1}},
        {{9, 9, 9}, {1, 0, 0}, {0, 0}}};
    // Built without reordering, so that the vertex numbers in the checks below are still those of
    // the list above.
    Mesh* mesh = Build(Record112(vertices, {0, 2, 1, 3, 4, 5}), false);
    ASSERT_TRUE(mesh->HasSmoothedNormals());
    const std::vector<BYTE>& smoothed = mesh->GetSmoothedVertexData();
    // The normal starts 12 bytes into the 32-byte vertex, right after the position.
    const auto normal = [&](int v) { return Values<float>(smoothed.data() + v * 32 + 12, 3); };
    EXPECT_EQ(normal(1), normal(4)) << "one normal across the seam";
    EXPECT_EQ(normal(0), normal(3));
    // Vertex 1 started with a y of 0 and vertex 4 with -1. An even average of the two normals has
    // a y of about -0.71, so a clear y part shows that both faces contributed.
    EXPECT_GT(std::abs(normal(1)[1]), 0.1f);
    EXPECT_EQ(normal(6), (std::vector<float>{1, 0, 0})) << "a vertex no triangle uses keeps its normal";
    EXPECT_EQ(Values<BYTE>(mesh->GetVertexRange()->GetData(false), smoothed.size()), smoothed)
        << "the range holds the smoothed copy";
    // The plain vertex array keeps the record's normals. Smoothing works on a second copy, and
    // that copy is what goes into the range.
    EXPECT_EQ(Values<float>(mesh->GetVertexData().data() + 12, 3), (std::vector<float>{0, 0, 1}));

    std::unique_ptr<GeomObject, ObjectDeleter> plain(new GeomObject("Tree01"));
    EXPECT_FALSE(Hold(new Mesh(Record112(vertices, {0, 2, 1}), scene.get(), plain.get(), 0, false))
                     ->HasSmoothedNormals());
}

TEST_F(MeshTest, MaterialsComeFromTheSceneOrAreMadeAsDefaults)
{
    ScenePack::Material materialRecord;
    materialRecord.set_name("Lit");
    ScenePack::TextureMap* lightMap = materialRecord.add_texturemap();
    lightMap->set_typename_("Light");
    lightMap->set_texcoordchannel(1);
    // The material is registered under its name before any mesh is built, because a mesh looks its
    // material up by the name in its record.
    std::shared_ptr<Material> lit = MaterialFromRecord(materialRecord, ScenePackImageTable{}, scene.get());
    lit->SetMapUsed(kSlotLight, true);
    scene->SetMaterial("Lit", lit);
    // Pins the starting value, so that the later change to 0 can only come from building a mesh.
    ASSERT_EQ(lit->GetEffect().GetLightMap().GetTexCoordIndex(), 1u);

    // Two texture-coordinate sets (0x212): the light map keeps set 1.
    std::string twoSets(40 * 3, '\0');
    EXPECT_EQ(Build(Record(0x212, twoSets, 3, {0, 1, 2}, "Lit"))->GetMaterial(), lit.get());
    EXPECT_EQ(lit->GetEffect().GetLightMap().GetTexCoordIndex(), 1u);
    // Building a mesh changes the shared material itself, so the mesh built before it sees the new
    // index too. The mesh with one set therefore has to come second.
    Build(Record112(Quad(), {0, 1, 2}, "Lit"));
    EXPECT_EQ(lit->GetEffect().GetLightMap().GetTexCoordIndex(), 0u)
        << "one set: the light map moves to set 0";

    Mesh* unknown = Build(Record112(Quad(), {0, 1, 2}, "Nowhere"));
    ASSERT_NE(unknown->GetMaterial(), nullptr);
    EXPECT_EQ(unknown->GetMaterial()->GetName(), "Nowhere");
    EXPECT_EQ(scene->GetMaterial("Nowhere"), nullptr) << "defaults stay out of the name map";
    // Only the unknown name adds a default. The two meshes that use Lit found theirs in the scene.
    EXPECT_EQ(scene->GetDefaultMaterialCount(), 1u);

    // Without a scene there is no name map to search, yet the mesh still gets a material named
    // after its record.
    Mesh* sceneless = Hold(new Mesh(Record112(Quad(), {0, 1, 2}, "Alone"), nullptr, owner.get(), 0, true));
    ASSERT_NE(sceneless->GetMaterial(), nullptr);
    EXPECT_EQ(sceneless->GetMaterial()->GetName(), "Alone");

    Material alpha;
    alpha.SetMapUsed(kSlotAlpha, true);
    unknown->SetMaterial(&alpha);
    EXPECT_TRUE(unknown->IsTransparent());
    // The flag is stored when a material is set, not read from it on each call. Clearing the
    // pointer also keeps the mesh, which lives until TearDown, from holding the address of a local
    // material that is already destroyed.
    unknown->SetMaterial(nullptr);
    EXPECT_TRUE(unknown->IsTransparent()) << "a null material leaves the flag";
    EXPECT_EQ(unknown->GetMaterial(), nullptr);
}

TEST_F(MeshTest, BoundsAndCorners)
{
    Mesh* mesh = Build(Record112(Quad(), {0, 1, 2}));
    // Corner 0 is the minimum and corner 1 the maximum of the box. The bounds cover every vertex,
    // so the unused vertex 4 sets the maximum.
    const std::vector<D3DXVECTOR3>& c = mesh->GetCorners();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0], D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(c[1], D3DXVECTOR3(5, 5, 5));
    EXPECT_EQ(c[3], D3DXVECTOR3(0, 5, 5));
    EXPECT_EQ(c[5], D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(c[7], D3DXVECTOR3(0, 5, 0));
    const D3DXMATRIX moved = ::SceneTest::Translation(10, 0, 0);
    EXPECT_EQ(mesh->GetBoundingBoxMin(moved), D3DXVECTOR3(10, 0, 0));

    Mesh* empty = Build(Record(kFormat112, "", 0, {}));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Without vertices the box stays inverted, with its minimum above its maximum. Merging such a
    // box into another by minimum and maximum leaves the other unchanged.
    EXPECT_EQ(empty->GetBoundingBoxMin(identity), D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(empty->GetBoundingBoxMax(identity), D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
}

TEST_F(MeshTest, CornersOnAPlaneDoNotPassIt)
{
    // The box reaches x = 0 and no further; the plane keeps x > 0.
    std::vector<Vertex112> vertices = {{{-1, -1, -1}, {0, 0, 1}, {0, 0}}, {{0, 1, 1}, {0, 0, 1}, {0, 0}}};
    Mesh* mesh = Build(Record112(vertices, {}));
    FrustumPlaneSet planes;
    // A plane of (0, 0, 0, 1) evaluates to 1 at every point and so rejects nothing. Only the right
    // plane decides the checks that follow.
    planes.fill({0, 0, 0, 1});
    EXPECT_TRUE(mesh->IsInFrustumPlanes(planes));
    // The largest x of the box is 0, so its best corner evaluates to exactly 0, which does not
    // count as inside. The offset of 0.001 below lifts that corner just above zero.
    planes[kPlaneRight] = {1, 0, 0, 0};
    EXPECT_FALSE(mesh->IsInFrustumPlanes(planes));
    planes[kPlaneRight] = {1, 0, 0, 0.001f};
    EXPECT_TRUE(mesh->IsInFrustumPlanes(planes));
    EXPECT_EQ(ClassifyPointToPlane({1, 0, 0, 0}, {0, 5, 5}), 0);
    EXPECT_EQ(ClassifyPointToPlane({1, 0, 0, 0}, {-1, 5, 5}), -1);
}

TEST_F(MeshTest, FrustumResultIsCachedOnThePlanesAndTheWorldMatrix)
{
    // A box far larger than the view: seen from anywhere near the origin.
    std::vector<Vertex112> vertices = {{{-5000, -5000, -5000}, {0, 0, 1}, {0, 0}},
                                       {{5000, 5000, 5000}, {0, 0, 1}, {0, 0}}};
    Mesh* mesh = Build(Record112(vertices, {}));
    // Passing false returns the stored answer without a new test, and that answer starts as true.
    EXPECT_TRUE(mesh->IsInFrustum(false)) << "true before any test";

    std::unique_ptr<Camera, ObjectDeleter> camera(new Camera("Camera01"));
    camera->Apply(device);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    manager->SetTransform(D3DTS_WORLD, &world);
    EXPECT_TRUE(mesh->IsInFrustum(true));

    // The owner moves far away, the device's world matrix does not: the cached answer.
    owner->GetWorldMatrix() = ::SceneTest::Translation(1e6f, 0, 0);
    // The cache is keyed on the device's world matrix, not the owner's. A caller must set the
    // device's matrix after moving the owner, or the old answer comes back.
    EXPECT_TRUE(mesh->IsInFrustum(true));
    manager->SetTransform(D3DTS_WORLD, &owner->GetWorldMatrix());
    // The new matrix forces a fresh test. The box now spans x from 995000 to 1005000, far out of
    // view.
    EXPECT_FALSE(mesh->IsInFrustum(true));
    // The failed test has replaced the stored answer, so asking without a test gives false as
    // well.
    EXPECT_FALSE(mesh->IsInFrustum(false));
}

TEST_F(MeshTest, VerticesInOtherFormats)
{
    std::vector<Vertex112> vertices = Quad();
    Mesh* mesh = Build(Record112(vertices, {}));

    // Six floats for each of the five vertices. The fill of -1 would expose a float that was left
    // unwritten.
    std::vector<float> plain(5 * 6, -1.0f);
    // The size is in bytes: 30 floats make 120. Format 0x012 is position and normal, 24 bytes a
    // vertex.
    mesh->GetVertices(plain.data(), UINT(plain.size() * 4), 0x012);
    EXPECT_EQ(std::vector<float>(plain.begin() + 6, plain.begin() + 12),
              (std::vector<float>{1, 0, 0, 0, 0, 1}))
        << "position and normal; the texture coordinates are dropped";

    // 0x152: position, normal, colour, one set: 36 bytes.
    std::vector<BYTE> coloured(5 * 36, 0xEE);
    mesh->GetVertices(coloured.data(), UINT(coloured.size()), 0x152);
    // The colour sits at byte 24 and the texture coordinates at byte 28 of vertex 1. The 0xEE fill
    // shows that the missing colour is actively written as zero.
    EXPECT_EQ(Values<uint32_t>(coloured.data() + 36 + 24, 1)[0], 0u) << "no colour to copy";
    EXPECT_EQ(Values<float>(coloured.data() + 36 + 28, 2), (std::vector<float>{1, 0}));

    // Room for two and a half vertices: two are written, the rest is zero.
    std::vector<BYTE> cut(100, 0xEE);
    // 60 / 24 gives 2 whole vertices, 48 bytes. Bytes 48 to 59 are cleared, and byte 60 lies past
    // the stated size and must keep its fill.
    mesh->GetVertices(cut.data(), 60, 0x012);
    EXPECT_EQ(Values<float>(cut.data() + 24, 1)[0], 1.0f);
    EXPECT_TRUE(std::all_of(cut.begin() + 48, cut.begin() + 60, [](BYTE b) { return b == 0; }));
    EXPECT_EQ(cut[60], 0xEE);

    std::vector<BYTE> same(40, 0xEE);
    // Format 0 copies the mesh's own layout byte for byte. 40 bytes are one vertex of 32 and the
    // first 8 bytes of the next, so here a partial vertex is copied and not zeroed.
    mesh->GetVertices(same.data(), 40, 0);
    EXPECT_EQ(std::memcmp(same.data(), mesh->GetVertexData().data(), 40), 0);
}

TEST_F(MeshTest, FillingDeviceBuffers)
{
    Mesh* mesh = Build(Record112(Quad(), {0, 1, 2, 0, 2, 3}), false);
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    // The buffer's format has no texture coordinates, so its vertices are 24 bytes apart against
    // 32 in the mesh. A raw copy would leave the texture coordinates of vertex 0 at byte 24, where
    // the position of vertex 1 is expected.
    ASSERT_EQ(device->CreateVertexBuffer(5 * 24, 0, 0x012, D3DPOOL_MANAGED, &vertexBuffer, nullptr), D3D_OK);
    mesh->FillVertexBuffer(vertexBuffer);
    void* data = nullptr;
    vertexBuffer->Lock(0, 0, &data, 0);
    EXPECT_EQ(Values<float>(static_cast<BYTE*>(data) + 24, 3), (std::vector<float>{1, 0, 0}));
    vertexBuffer->Unlock();
    vertexBuffer->Release();

    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    // 8 bytes hold four 16-bit indices, while the mesh has six.
    ASSERT_EQ(device->CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer, nullptr),
              D3D_OK);
    mesh->FillIndexBuffer(indexBuffer); // smaller than the indices: only what fits
    indexBuffer->Lock(0, 0, &data, 0);
    EXPECT_EQ(Values<uint16_t>(static_cast<BYTE*>(data), 4), (std::vector<uint16_t>{0, 1, 2, 0}));
    indexBuffer->Unlock();
    indexBuffer->Release();
}

TEST_F(MeshTest, UsageSwitchMovesTheVerticesIntoANewRange)
{
    Mesh* mesh = Build(Record112(Quad(), {0, 1, 2}));
    // The old range is kept to compare contents after the switch, so it must still hold its data
    // then.
    const auto before = mesh->GetVertexRange();
    mesh->SetVertexBufferUsage(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    EXPECT_NE(mesh->GetVertexRange(), before);
    EXPECT_EQ(mesh->GetVertexBufferUsage(), DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    // 160 bytes are all five vertices of 32 bytes.
    EXPECT_EQ(Values<BYTE>(mesh->GetVertexRange()->GetData(false), 160),
              Values<BYTE>(before->GetData(false), 160));
    const auto dynamic = mesh->GetVertexRange();
    mesh->SetVertexBufferUsage(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    EXPECT_EQ(mesh->GetVertexRange(), dynamic) << "the same usage keeps the range";

    // Later ranges use it: a clone's own range.
    Mesh* clone = Hold(mesh->CloneWithOwnVertices());
    EXPECT_EQ(clone->GetVertexBufferUsage(), DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
}

TEST_F(MeshTest, CopiesShareAndClonesOwnTheirVertices)
{
    Mesh* mesh = Build(Record112(Quad(), {0, 1, 2}));
    // Any non-null pointer will do here, since the test only checks that the copy does not take it
    // over.
    mesh->SetOccluders(reinterpret_cast<OccluderManager*>(mesh));
    Mesh* copy = Hold(new Mesh(*mesh));
    // Hold has added one reference to the copy. Had the count been copied from the source, which
    // is held once already, it would be 2.
    EXPECT_EQ(copy->GetRefCount(), 1) << "a fresh count";
    EXPECT_EQ(&copy->GetVertexData(), &mesh->GetVertexData());
    EXPECT_EQ(copy->GetVertexRange(), mesh->GetVertexRange());
    EXPECT_EQ(copy->GetOccluders(), nullptr);

    Mesh* clone = Hold(mesh->CloneWithOwnVertices());
    EXPECT_NE(&clone->GetVertexData(), &mesh->GetVertexData());
    EXPECT_EQ(clone->GetVertexData(), mesh->GetVertexData());
    EXPECT_NE(clone->GetVertexRange(), mesh->GetVertexRange());
    // Cloning separates only the vertices. The indices stay shared, so a change to them would show
    // in both meshes.
    EXPECT_EQ(clone->GetIndexRange(), mesh->GetIndexRange());
    EXPECT_EQ(Values<BYTE>(clone->GetVertexRange()->GetData(false), 160),
              Values<BYTE>(mesh->GetVertexRange()->GetData(false), 160));
}

TEST_F(MeshTest, MorphBlendsPositionsAndNormalsOfTheVerticesEveryoneHas)
{
    std::vector<Vertex112> vertices = Quad();
    // The frames are matched to the mesh by vertex number, so the record's order must be kept.
    Mesh* mesh = Build(Record112(vertices, {0, 1, 2}), false);
    std::vector<Vertex112> moved = vertices;
    for (Vertex112& vertex : moved) {
        vertex.position[2] += 4.0f;
        vertex.normal[0] = 1.0f;
    }
    // Neither frame needs indices, as the morph works on vertices alone.
    SoftwareMesh* from = Hold(new SoftwareMesh(Record112(vertices, {})));
    // The second frame lacks the last vertex.
    moved.pop_back();
    SoftwareMesh* to = Hold(new SoftwareMesh(Record112(moved, {})));

    mesh->Morph(*from, *to, 0.25f);
    const BYTE* range = mesh->GetVertexRange()->GetData(false);
    // Vertex 1 at a quarter of the way: z is 0 + 0.25 * 4 = 1 and the normal's x is 0.25 * 1. The
    // normal's z stays 1, so the blended normal is not brought back to unit length.
    EXPECT_EQ(Values<float>(range + 32, 6), (std::vector<float>{1, 0, 1, 0.25f, 0, 1}));
    EXPECT_EQ(Values<float>(range + 32 + 24, 2), (std::vector<float>{1, 0})) << "the rest stays";
    // Vertex 4 exists only in the first frame and keeps its rest position, where a blend would
    // have raised its z to 6.
    EXPECT_EQ(Values<float>(range + 4 * 32, 3), (std::vector<float>{5, 5, 5})) << "only in one frame";
    // The morph writes into the range only. The vertex array keeps the rest pose.
    EXPECT_EQ(Values<float>(mesh->GetVertexData().data() + 32, 3), (std::vector<float>{1, 0, 0}));
}

TEST_F(MeshTest, DrawnCounters)
{
    // The counters are static and may hold counts from earlier tests, so each is reset before it
    // is read.
    Mesh::ResetDrawnTriangleCount();
    Mesh::AddDrawnTriangles(12);
    Mesh::AddDrawnTriangles(3);
    EXPECT_EQ(Mesh::GetDrawnTriangleCount(), 15u);
    Mesh::ResetDrawnTriangleCount();
    EXPECT_EQ(Mesh::GetDrawnTriangleCount(), 0u);
    Mesh::ResetDrawnMeshCount();
    EXPECT_EQ(Mesh::GetDrawnMeshCount(), 0u);
}

} // namespace
