// Skinned meshes: the "BoneInfo" stream, bone rows on "BoneMatrices", bone look-up by
// name (also after a suffix), culling switched off, and bone lists that do not fit.
#include "Effects/EffectManagerTestStorage.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Pass.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace MeshTest;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

constexpr char kPlainEffect[] =
    "<Effect><Name>Skin</Name><Condition></Condition><Technique><Name>Skinned</Name>"
    "<Pass><RenderState State='TextureFactor' Value='1'/></Pass></Technique></Effect>";
// XYZB4 with byte indices, normal, three texture-coordinate sets: 64 bytes.
constexpr uint32_t kSkinnedFormat = 0x131C;
// Position 12, three weights 12, four index bytes 4, normal 12 and three texture-coordinate sets
// 24 make 64.
constexpr uint32_t kSkinnedSize = 64;

// The first 28 bytes of a skinned vertex, laid out as in the vertex format. Build copies it over
// the start of each 64-byte vertex, so the order and sizes of the fields must not change.
struct SkinnedVertex {
    float position[3];
    float weights[3];
    uint8_t indices[4];
};

// A skinned mesh passes through three steps here: SetSkinning makes the "BoneInfo" stream,
// ApplyBones (called by Render or directly) looks the bones up and binds that stream, and the rows
// it computes end up in the variable that BoneVariable returns.
class MeshSkinningTest : public MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // The scene goes before the effect manager it was made with, and its successor is created
        // after the new manager, which needs the filled storage.
        scene.reset();
        EffectManager::DestroyInstance();
        storage.Add("skin.xml", kPlainEffect);
        EffectManager::GetInstance(&storage);
        scene = std::make_unique<Scene>(device);
        material = std::make_shared<Material>();
        material->SetName("Skin");
        material->SetEffectPattern("Skin");
        material->SetAmbientEffectPattern("None.*");
        scene->SetMaterial("Skin", material);
    }

    // The index of a bone is the slot its vertices refer to, not its place in the list. The head
    // needs at least three vertices, because the single triangle uses 0, 1 and 2.
    Mesh* Build(const std::vector<SkinnedVertex>& head, const std::vector<MeshBone>& bones)
    {
        // Filled with zeros, so the normals and texture coordinates behind the copied 28 bytes are
        // zero.
        std::string vertices(head.size() * kSkinnedSize, '\0');
        for (size_t v = 0; v < head.size(); ++v)
            std::memcpy(&vertices[v * kSkinnedSize], &head[v], sizeof(SkinnedVertex));
        ScenePack::Mesh record = Record(kSkinnedFormat, vertices, int32_t(head.size()), {0, 1, 2}, "Skin");
        for (const MeshBone& bone : bones) {
            ScenePack::Bone* entry = record.add_bone();
            entry->set_name(bone.name);
            entry->set_index(bone.index);
        }
        return Hold(new Mesh(record, scene.get(), owner.get(), 0, false));
    }

    // Vertex 0 hangs on slot 0 (the arm), vertex 1 on slot 1 (the hand) and vertex 2 half on
    // either. The index 255 marks an unused place.
    Mesh* BuildTwoBones()
    {
        return Build({{{0, 0, 0}, {1, 0, 0}, {0, 1, 255, 255}},
                      {{1, 0, 0}, {1, 0, 0}, {1, 0, 255, 255}},
                      {{0, 1, 0}, {0.5f, 0.5f, 0}, {0, 1, 255, 255}}},
                     {{"Bip01 Arm", 0}, {"Bip01 Hand", 1}});
    }

    // A scene object whose key 0 is its current world matrix.
    Object* AddBone(const std::string& name, const D3DXMATRIX& pose)
    {
        // Key 0 serves as the bind pose. As long as the world matrix equals it, the bone moves
        // nothing; tests move a bone by writing another world matrix through the returned pointer.
        auto* bone = new Object(name);
        bone->AddAnimationKey(0, pose);
        bone->GetWorldMatrix() = pose;
        scene->AddObject(bone);
        return bone;
    }

    static D3DXMATRIX Translation(float x, float y, float z)
    {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, x, y, z);
        return m;
    }

    // A dirty material has still to choose its effect, so it is updated before the technique is
    // asked for. Tests give the variable its capacity before the bones are applied.
    EffectVariable& BoneVariable()
    {
        if (material->IsDirty())
            material->UpdateEffect();
        return *material->GetEffect().GetTechnique()->GetVariable("BoneMatrices");
    }

    EffectsTest::MemoryStorage storage;
    std::shared_ptr<Material> material;
};

TEST_F(MeshSkinningTest, UnusedSlotsAreStreamedWithoutWeightAtIndexZero)
{
    // Vertex 0 carries weights of 0.5 on places with index 255. Those places must come out with
    // weight 0 and index 0, so that a shader reading them stays inside the bone rows. Vertex 1
    // uses all four places and must pass unchanged.
    Mesh* mesh = Build({{{0, 0, 0}, {1, 0.5f, 0.5f}, {3, 255, 255, 255}},
                        {{1, 0, 0}, {0.25f, 0.25f, 0.5f}, {1, 2, 3, 4}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 255, 255, 255}}},
                       {{"Bip01", 3}});
    EXPECT_EQ(mesh->GetBoneInfoRange(), nullptr) << "made when skinning is switched on";
    mesh->SetSkinning(true);
    ASSERT_NE(mesh->GetBoneInfoRange(), nullptr);
    EXPECT_EQ(mesh->GetBoneInfoRange()->GetName(), "BoneInfo");
    // Position plus diffuse colour is used as a container: three floats for the weights and four
    // bytes for the indices, 16 bytes a vertex and 48 for the three vertices.
    EXPECT_EQ(mesh->GetBoneInfoRange()->GetFormat(), DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    ASSERT_EQ(mesh->GetBoneInfoRange()->GetSize(), 48u);
    const auto records = Values<Mesh::BlendRecord>(mesh->GetBoneInfoRange()->GetData(false), 2);
    EXPECT_EQ(std::vector<float>(records[0].weights, records[0].weights + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(std::vector<int>(records[0].indices, records[0].indices + 4), (std::vector<int>{3, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(records[1].weights, records[1].weights + 3),
              (std::vector<float>{0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(std::vector<int>(records[1].indices, records[1].indices + 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(MeshSkinningTest, BonesInTheirBindPoseGiveIdentityRowsAndTheStreamIsBound)
{
    AddBone("Bip01 Arm", Translation(1, 2, 3));
    AddBone("Bip01 Hand", Translation(-4, 0, 1));
    Mesh* mesh = BuildTwoBones();
    mesh->SetSkinning(true);
    BoneVariable().SetCapacity(96);

    StartCallLog();
    // The argument is the stream to bind to, the result the next free one: 2 gives 3.
    EXPECT_EQ(mesh->ApplyBones(device, 2), 3u);
    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0][0], 2u);
    EXPECT_NE(streams[0][1], 0u) << "a buffer";
    EXPECT_EQ(streams[0][3], 16u);

    const std::vector<D3DXVECTOR4>& rows = mesh->GetBoneConstants();
    // Three rows a bone, two bones. The rows are the transposed matrix without its constant last
    // row, so a translation sits in the w components.
    ASSERT_EQ(rows.size(), 6u);
    // The bones stand at (1, 2, 3) and (-4, 0, 1), yet w is 0 throughout: the inverse of the bind
    // pose cancels the world matrix.
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(rows[k * 3], D3DXVECTOR4(1, 0, 0, 0)) << k;
        EXPECT_EQ(rows[k * 3 + 1], D3DXVECTOR4(0, 1, 0, 0)) << k;
        EXPECT_EQ(rows[k * 3 + 2], D3DXVECTOR4(0, 0, 1, 0)) << k;
    }
    ASSERT_EQ(BoneVariable().GetVectorArrayCount(), 6u);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), BoneVariable().GetVectorArray()))
        << "the effect reads the mesh's rows";
}

TEST_F(MeshSkinningTest, MovedBoneShiftsItsRowsAndRenderBindsTheBoneStream)
{
    Object* arm = AddBone("Bip01 Arm", Translation(1, 0, 0));
    AddBone("Bip01 Hand", Translation(0, 0, 0));
    Mesh* mesh = BuildTwoBones();
    mesh->SetSkinning(true);
    BoneVariable().SetCapacity(96);
    // Only the world matrix changes, the bind pose stays at (1, 0, 0). The difference is (0, 5,
    // 0), so the 5 appears in w of the y row.
    arm->GetWorldMatrix() = Translation(1, 5, 0);

    StartCallLog();
    mesh->Render(device);
    EXPECT_EQ(mesh->GetBoneConstants()[0], D3DXVECTOR4(1, 0, 0, 0));
    EXPECT_EQ(mesh->GetBoneConstants()[1], D3DXVECTOR4(0, 1, 0, 5)) << "moved 5 along y";
    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    // The unbound tangent slot comes first, the bones second and the vertices last, so the bone
    // stream is entry 1 of the log.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[1][0], 1u) << "no tangents: bones at stream 1";
    EXPECT_EQ(streams[1][3], 16u);
}

TEST_F(MeshSkinningTest, MendedMeshRemapsBlendRecordsAndResolvesItsBonesAgain)
{
    // The arm is left out on purpose: the first draw resolves the bones without it and slot 0
    // stays the identity.
    AddBone("Bip01 Hand", Translation(0, 0, 0));
    Mesh* mesh = BuildTwoBones();
    mesh->SetSkinning(true);
    BoneVariable().SetCapacity(96);
    mesh->Render(device);
    EXPECT_EQ(mesh->GetBoneConstants()[1], D3DXVECTOR4(0, 1, 0, 0)) << "no arm yet";
    // A copy, since the mending below replaces the mesh's own list.
    const std::vector<Mesh::BlendRecord> before = mesh->GetBlendData();
    const auto oldBoneInfo = mesh->GetBoneInfoRange();

    Object* arm = AddBone("Bip01 Arm", Translation(1, 0, 0));
    arm->GetWorldMatrix() = Translation(1, 5, 0);
    // The loaded pass is changed in place, so the next draw finds that tangents are needed and
    // builds them, which renumbers the vertices and may split some.
    const_cast<Pass&>(material->GetEffect().GetTechnique()->GetPass(0)).SetRequiredVertexData({"Tangent"});
    StartCallLog();
    mesh->Render(device);

    const uint32_t count = mesh->GetVertexCount();
    ASSERT_EQ(mesh->GetBlendData().size(), count);
    // A split copy must carry the same 16 bytes of weights and indices as the vertex it came from,
    // otherwise the two halves of a seam would follow different bones.
    for (uint32_t v = 0; v < count; ++v)
        EXPECT_EQ(std::memcmp(&mesh->GetBlendData()[v], &before[mesh->GetOriginalVertexIndex(v)], 16), 0);
    ASSERT_NE(mesh->GetBoneInfoRange(), nullptr);
    EXPECT_NE(mesh->GetBoneInfoRange(), oldBoneInfo) << "a new BoneInfo stream";
    EXPECT_EQ(mesh->GetBoneInfoRange()->GetName(), "BoneInfo");
    EXPECT_EQ(mesh->GetBoneInfoRange()->GetSize(), count * 16u);
    // The arm joined the scene after the first look-up. Its rows can only show the 5 if mending
    // the mesh made it look up its bones again.
    EXPECT_EQ(mesh->GetBoneConstants()[1], D3DXVECTOR4(0, 1, 0, 5)) << "the arm found on the next draw";
    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    ASSERT_GE(streams.size(), 2u);
    EXPECT_EQ(streams[0][3], 32u) << "tangents at stream 1";
    EXPECT_EQ(streams[1][0], 2u) << "bones at stream 2";
}

TEST_F(MeshSkinningTest, SuffixedBonesAreLookedUpUnderTheirNewNames)
{
    AddBone("Bip01 Arm", Translation(0, 0, 0));
    AddBone("Bip01 Hand", Translation(0, 0, 0));
    Object* suffixedArm = AddBone("Bip01 Arm_02", Translation(0, 0, 0));
    AddBone("Bip01 Hand_02", Translation(0, 0, 0));
    Mesh* mesh = BuildTwoBones();
    mesh->SetSkinning(true);
    BoneVariable().SetCapacity(96);
    // Links the bones to the plain objects first, so that the check at the end would catch a link
    // kept from before the suffix.
    mesh->ApplyBones(device, 1);
    mesh->AppendBoneNameSuffix("_02");
    EXPECT_EQ(mesh->GetBone(0)->name, "Bip01 Arm_02");
    // Only the suffixed arm moves. A mesh still tied to "Bip01 Arm" would show 0 in w of the z row
    // instead of 7.
    suffixedArm->GetWorldMatrix() = Translation(0, 0, 7);
    mesh->ApplyBones(device, 1);
    EXPECT_EQ(mesh->GetBoneConstants()[2], D3DXVECTOR4(0, 0, 1, 7)) << "the suffixed arm drives slot 0";
}

TEST_F(MeshSkinningTest, RenamedBoneIsLookedUpUnderItsNewName)
{
    AddBone("Bip01 Arm", Translation(0, 0, 0));
    Object* elbow = AddBone("Elbow", Translation(0, 0, 0));
    Mesh* mesh = BuildTwoBones();
    mesh->SetSkinning(true);
    BoneVariable().SetCapacity(96);
    mesh->ApplyBones(device, 1);
    // There is no "Bip01 Hand" in the scene, so slot 1 was the identity until now. The new name
    // has to trigger another look-up.
    mesh->RenameBone("Bip01 Hand", "Elbow");
    elbow->GetWorldMatrix() = Translation(2, 0, 0);
    mesh->ApplyBones(device, 1);
    // Slot 1 begins at row 3, its x row, where the shift of 2 along x appears in w.
    EXPECT_EQ(mesh->GetBoneConstants()[3], D3DXVECTOR4(1, 0, 0, 2)) << "slot 1 follows the elbow";
}

TEST_F(MeshSkinningTest, SkinningTurnsCullingOffForGood)
{
    Mesh* mesh = BuildTwoBones();
    ASSERT_TRUE(mesh->UsesCulling());
    mesh->SetSkinning(true);
    EXPECT_TRUE(mesh->IsSkinning());
    EXPECT_FALSE(mesh->UsesCulling());
    // Switching skinning off does not bring culling back, so a caller that wants it again has to
    // ask for it.
    mesh->SetSkinning(false);
    EXPECT_FALSE(mesh->IsSkinning());
    EXPECT_FALSE(mesh->UsesCulling());
}

TEST_F(MeshSkinningTest, MeshWithoutBlendDataDrawsWithoutBoneStream)
{
    const std::vector<Vertex112> triangle = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
    // The 32-byte vertices have neither weights nor indices, so switching skinning on has nothing
    // to build a stream from, and the draw must still work.
    Mesh* mesh = Hold(new Mesh(Record112(triangle, {0, 1, 2}, "Skin"), scene.get(), owner.get(), 0, false));
    mesh->SetSkinning(true);
    EXPECT_EQ(mesh->GetBoneInfoRange(), nullptr);
    StartCallLog();
    mesh->Render(device);
    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    // Stream 1 is unbound once for the tangents and once for the bones, then the vertices follow.
    // A bone stream left by another mesh would otherwise stay bound.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[1][0], 1u);
    EXPECT_EQ(streams[1][1], 0u) << "the bone stream is unbound";
}

TEST_F(MeshSkinningTest, SlotBeyondTheBonesAndMissingBoneObjectUseTheIdentity)
{
    AddBone("Bip01 Arm", Translation(0, 3, 0));
    // Slot 7 of a two-bone list; "Ghost" is no object of the scene.
    Mesh* mesh = Build({{{0, 0, 0}, {1, 0, 0}, {7, 255, 255, 255}},
                        {{1, 0, 0}, {1, 0, 0}, {0, 255, 255, 255}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 255, 255, 255}}},
                       {{"Ghost", 7}, {"Bip01 Arm", 0}});
    mesh->SetSkinning(true);
    BoneVariable().SetCapacity(96);
    // The program log already holds text from before, so only what follows this point is searched.
    const size_t logStart = GetProgramLog().GetText().size();
    EXPECT_EQ(mesh->ApplyBones(device, 1), 2u);
    // Giving a bone its own name changes nothing but still makes the mesh look its bones up again,
    // which is the chance for a second warning.
    mesh->RenameBone("Bip01 Arm", "Bip01 Arm"); // resolved again: the missing bone is not logged twice
    mesh->ApplyBones(device, 1);
    const std::string log = GetProgramLog().GetText().substr(logStart);
    const std::string warning = "Warning: bone object Ghost not found, its vertices stay in place\n";
    ASSERT_NE(log.find(warning), std::string::npos) << log;
    // The search goes on one character after the first hit, so it finds only a second warning.
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos) << "logged once";
    const std::vector<D3DXVECTOR4>& rows = mesh->GetBoneConstants();
    // The largest index is 7, so slots 0 to 7 get three rows each: 8 * 3 = 24. Slot 7 holds rows
    // 21 to 23, slot 1 starts at row 3.
    ASSERT_EQ(rows.size(), 24u) << "slots up to the largest index";
    EXPECT_EQ(rows[21], D3DXVECTOR4(1, 0, 0, 0));
    EXPECT_EQ(rows[22], D3DXVECTOR4(0, 1, 0, 0));
    EXPECT_EQ(rows[23], D3DXVECTOR4(0, 0, 1, 0));
    EXPECT_EQ(rows[3], D3DXVECTOR4(1, 0, 0, 0)) << "unnamed slot 1 is the identity too";
}

} // namespace
