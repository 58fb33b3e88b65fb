// The processor skinning over the skinning scene: skin records, the bone palette, the
// skinned vertices and tangents, the two-set layout, the timer and switches, and meshes
// the kernels cannot write.
#include "SkinningSceneFixture.h"
#include "Units/AnimationController.h"
#include "Units/SkeletalAnimationModifierSSE.h"
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using UnitsTest::ExpectNear;
using UnitsTest::LogMark;

constexpr float kTolerance = 1e-5f;
// Skinning is skipped while the clock stands still, so each skinned frame needs a step above zero.
constexpr float kFrame = 0.01f;

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// The controller owns the modifiers, and the tests drive them through the scene: Skin registers an
// object, SkinFrame advances the clock and updates the hierarchy, and Position or Vertex reads
// back what was written to the vertex range.
class SkeletalAnimationModifierTest : public UnitsTest::SkinningSceneFixture {
protected:
    // The object skinned through a controller's skeletal entry; its modifier, or null.
    SkeletalAnimationModifierSSE* Skin(const std::string& name)
    {
        controller->AddSkeletalAnimation("pose", 0, 30, scene.get(), "Bone01", name);
        for (const auto& skinned : controller->GetSkinnedObjects())
            if (skinned->geometryObjectName == name)
                return skinned->modifier.get();
        return nullptr;
    }

    // One update with time passed.
    void SkinFrame(const std::string& name)
    {
        // The clock has to move first, because the update runs the modifier and the modifier does
        // nothing at an unchanged time.
        AdvanceClock(kFrame);
        Geometry(name)->UpdateHierarchy();
    }

    // Vertex `v` of mesh `m`: the position, normal and the floats after them.
    static std::vector<float> Vertex(GeomObject* object, int m, uint32_t v)
    {
        Mesh* mesh = object->GetMesh(m);
        // The index is widened to size_t before the multiplication, so the byte offset is not
        // computed in 32 bits.
        const BYTE* data = mesh->GetVertexRange()->GetData(false) + size_t{v} * mesh->GetVertexSize();
        // Counted in floats, indices 0 to 2 are the position, 3 to 5 the normal, and texture pairs
        // start at 6. The length follows the mesh's own vertex size.
        std::vector<float> floats(mesh->GetVertexSize() / sizeof(float));
        std::memcpy(floats.data(), data, floats.size() * sizeof(float));
        return floats;
    }
    static D3DXVECTOR3 Position(GeomObject* object, int m, uint32_t v)
    {
        const std::vector<float> f = Vertex(object, m, v);
        return {f[0], f[1], f[2]};
    }

    void SetUp() override
    {
        SkinningSceneFixture::SetUp();
        controller = std::make_unique<AnimationController>();
    }
    // The controller takes its modifiers off the scene's objects before they go.
    void TearDown() override
    {
        controller.reset();
        SkinningSceneFixture::TearDown();
    }

    std::unique_ptr<AnimationController> controller;
};

// Restores the process-wide switch.
struct GlobalSkinningOff {
    GlobalSkinningOff() { SkeletalAnimationModifierSSE::SetGlobalSkinningEnabled(false); }
    // The destructor also runs when a failed assertion leaves the test early, so later tests find
    // skinning on. It sets the switch to true and not to its earlier value, so two of these must
    // not be nested.
    ~GlobalSkinningOff() { SkeletalAnimationModifierSSE::SetGlobalSkinningEnabled(true); }
};

TEST_F(SkeletalAnimationModifierTest, RecordsKeepTheUsedBonesWithTheirWeights)
{
    SkeletalAnimationModifierSSE* modifier = Skin("Skin1");
    ASSERT_NE(modifier, nullptr);
    ASSERT_EQ(modifier->GetMeshSkinData().size(), 1u);
    const SkinMeshData& skin = modifier->GetMeshSkinData()[0];
    // The short record goes with one texture set; the mesh with two sets gets the long one.
    EXPECT_EQ(skin.recordSize, kShortSkinRecordSize);
    ASSERT_EQ(skin.GetRecordCount(), 3u);

    struct Expected {
        int32_t count;
        uint8_t bones[4];
        float weights[4];
    };
    // Used bones are packed to the front: vertex 1 has its bone in the second index, yet the
    // record holds it in slot 0 with the full weight. Empty slots keep index 255 and weight 0.
    const Expected expected[] = {
        {2, {3, 7, 255, 255}, {0.25f, 0.75f, 0, 0}}, // indices (3, 7, 255, 255)
        {1, {3, 255, 255, 255}, {1, 0, 0, 0}},       // (255, 3, 255, 255): bone 3 alone
        {1, {3, 255, 255, 255}, {0, 0, 0, 0}},       // weights that sum to 0
    };
    for (uint32_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const SkinRecord& record = skin.Record(v);
        EXPECT_EQ(record.count, expected[v].count);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(record.bones[j], expected[v].bones[j]);
            EXPECT_NEAR(record.weights[j], expected[v].weights[j], kTolerance);
        }
        EXPECT_FLOAT_EQ(record.position[2], 5.0f) << "world space of the bind pose";
        // A fourth component of 1 lets a matrix's translation move the position, and 0 keeps it
        // from shifting the normal.
        EXPECT_FLOAT_EQ(record.position[3], 1.0f);
        EXPECT_FLOAT_EQ(record.normal[3], 0.0f);
    }
    EXPECT_FLOAT_EQ(skin.Record(1).texCoord0[0], 0.3f);
    // The list is addressed by bone index, so the highest index, 7, makes it eight long although
    // the mesh uses two bones.
    EXPECT_EQ(modifier->GetBoneCount(), 8);
    EXPECT_EQ(modifier->GetBone(3).bone, Find("Bone01"));
    EXPECT_EQ(modifier->GetBone(7).bone, Find("Bone02"));
}

TEST_F(SkeletalAnimationModifierTest, BindPoseGivesTheWorldPositionsAndMovedBonesCarryTheirVertices)
{
    GeomObject* object = Geometry("Skin1");
    // Held from before the set-up, so that the comparison below shows whether the mesh was given
    // another range.
    const std::shared_ptr<CManagedVertexBuffer> range = object->GetMesh(0)->GetVertexRange();
    SkeletalAnimationModifierSSE* modifier = Skin("Skin1");
    EXPECT_EQ(object->GetMesh(0)->GetVertexRange(), range) << "one texture set keeps its range";
    SkinFrame("Skin1");

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // A palette matrix carries the change since the bind pose, so bones that have not moved give
    // the identity.
    for (uint32_t slot : {3u, 7u})
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR((&modifier->GetPaletteMatrix(slot)._11)[i], (&identity._11)[i], kTolerance);
    ExpectNear(Position(object, 0, 0), {0, 0, 5}, kTolerance);
    ExpectNear(Position(object, 0, 1), {1, 0, 5}, kTolerance);
    ExpectNear(Position(object, 0, 2), {0, 1, 5}, kTolerance);
    // The vertices now hold world positions, so the object's own matrix has to be the identity or
    // it would be applied a second time.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ((&object->GetWorldMatrix()._11)[i], (&identity._11)[i]);

    Find("Bone01")->GetWorldMatrix() = Translation(0, 2, 0);
    Find("Bone02")->GetWorldMatrix() = Translation(1, 0, 3);
    SkinFrame("Skin1");
    // Vertex 0 mixes the moves of both bones: a quarter of Bone01's 2 in y and three quarters of
    // Bone02's 3 in z, giving (0, 0.5, 7.25). Bone02's x of 1 adds nothing, because it already
    // stood there in the bind pose.
    ExpectNear(Position(object, 0, 0), {0, 0.25f * 2, 5 + 0.75f * 3}, kTolerance);
    ExpectNear(Position(object, 0, 1), {1, 2, 5}, kTolerance);
    // Weights that sum to 0 stay at the bind pose.
    ExpectNear(Position(object, 0, 2), {0, 1, 5}, kTolerance);
    const std::vector<float> vertex = Vertex(object, 0, 1);
    EXPECT_FLOAT_EQ(vertex[5], 1.0f) << "the normal";
    EXPECT_FLOAT_EQ(vertex[6], 0.3f) << "the texture pair";
}

TEST_F(SkeletalAnimationModifierTest, SkinsOncePerTimeStepAndNotWhileSwitchedOff)
{
    GeomObject* object = Geometry("Skin1");
    Skin("Skin1");
    SkinFrame("Skin1");
    Find("Bone01")->GetWorldMatrix() = Translation(0, 2, 0);
    // Updates without advancing the clock, so the bone's move must not show yet. The next
    // SkinFrame picks it up.
    object->UpdateHierarchy();
    // No time passed.
    ExpectNear(Position(object, 0, 1), {1, 0, 5}, kTolerance);
    SkinFrame("Skin1");
    ExpectNear(Position(object, 0, 1), {1, 2, 5}, kTolerance);

    // Stays in force to the end of the test. The vertices then keep the last skinned result, y =
    // 2, although the bone moves on to 4.
    const GlobalSkinningOff off;
    Find("Bone01")->GetWorldMatrix() = Translation(0, 4, 0);
    // With skinning on, this matrix would be reset to the identity. That the 7 survives shows the
    // modifier leaves the object alone as well as its vertices.
    object->GetWorldMatrix() = Translation(0, 0, 7);
    SkinFrame("Skin1");
    ExpectNear(Position(object, 0, 1), {1, 2, 5}, kTolerance);
    EXPECT_FLOAT_EQ(object->GetWorldMatrix()._43, 7.0f);
}

TEST_F(SkeletalAnimationModifierTest, TwoTextureSetsMoveToAFortyEightByteRange)
{
    GeomObject* object = Geometry("Skin2");
    SkeletalAnimationModifierSSE* modifier = Skin("Skin2");
    Mesh* mesh = object->GetMesh(0);
    EXPECT_EQ(mesh->GetVertexFormat(), 0x312u);
    // Twelve floats: position, normal and three texture pairs. The mesh has two sets, so the third
    // pair is filled with zeros.
    EXPECT_EQ(mesh->GetVertexSize(), 48u);
    // The wider vertices do not fit the old layout, so the mesh gets a range of its own, named
    // after the object and mesh. The mesh's vertex data grows to the same size.
    EXPECT_EQ(mesh->GetVertexRange()->GetName(), "Skin2mesh00_skeletal");
    EXPECT_EQ(mesh->GetVertexData().size(), 3u * 48u);
    const SkinMeshData& skin = modifier->GetMeshSkinData()[0];
    EXPECT_EQ(skin.recordSize, kLongSkinRecordSize);
    EXPECT_FLOAT_EQ(skin.Record(2).texCoord1[0], 2.7f);
    EXPECT_FLOAT_EQ(skin.Record(2).texCoord2[0], 0.0f) << "records start zeroed";
    EXPECT_FLOAT_EQ(skin.Record(2).texCoord2[1], 0.0f);

    Find("Bone01")->GetWorldMatrix() = Translation(0, 2, 0);
    SkinFrame("Skin2");
    const std::vector<float> vertex = Vertex(object, 0, 1);
    ExpectNear({vertex[0], vertex[1], vertex[2]}, {1, 2, 5}, kTolerance);
    EXPECT_FLOAT_EQ(vertex[6], 0.3f);
    EXPECT_FLOAT_EQ(vertex[8], 1.7f) << "the second pair";
    EXPECT_FLOAT_EQ(vertex[10], 0.0f) << "the third pair";
}

TEST_F(SkeletalAnimationModifierTest, TangentsTurnWithTheBonesAndKeepTheirFourthFloats)
{
    GeomObject* object = Geometry("Skin1");
    Mesh* mesh = object->GetMesh(0);
    // The tangents must exist before Skin is called, because the modifier takes its bind-pose copy
    // of them during set-up.
    mesh->BuildTangentSpace();
    const auto& tangents = mesh->GetTangentRange(mesh->HasSmoothedNormals());
    ASSERT_NE(tangents, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 3);
    // A copy is needed, because skinning writes its results into this same range.
    std::vector<float> bind(3 * kTangentFloats);
    std::memcpy(bind.data(), tangents->GetData(false), bind.size() * sizeof(float));
    SkeletalAnimationModifierSSE* modifier = Skin("Skin1");
    ASSERT_FALSE(modifier->GetMeshSkinData()[0].tangents.empty());

    D3DXMATRIX turn;
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0), so tangents that were not turned cannot
    // pass unless they lie along z.
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    Find("Bone01")->GetWorldMatrix() = turn;
    SkinFrame("Skin1");
    std::vector<float> skinned(3 * kTangentFloats);
    std::memcpy(skinned.data(), tangents->GetData(false), skinned.size() * sizeof(float));
    // Vertex 1 follows bone 3 alone; vertex 2 stays.
    for (int part = 0; part < 2; ++part) {
        // Each vertex has two groups of four floats. Adding kTangentFloats skips vertex 0, which
        // depends on two bones, and reaches vertex 1.
        const float* source = &bind[kTangentFloats + 4 * part];
        D3DXVECTOR3 expected;
        const D3DXVECTOR3 original(source[0], source[1], source[2]);
        D3DXVec3TransformNormal(&expected, &original, &turn);
        const float* actual = &skinned[kTangentFloats + 4 * part];
        ExpectNear({actual[0], actual[1], actual[2]}, expected, kTolerance);
        // The fourth float is carried over unchanged; the matrix applies to the first three.
        EXPECT_FLOAT_EQ(actual[3], source[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(skinned[2 * kTangentFloats + 4 * part + i],
                            bind[2 * kTangentFloats + 4 * part + i]);
    }
}

TEST_F(SkeletalAnimationModifierTest, BoneListFaults)
{
    {
        const LogMark log;
        SkeletalAnimationModifierSSE* modifier = Skin("SkinDuplicate");
        EXPECT_EQ(log.Count("Error: bone Bone02 with index 3 is already present!\n"), 1u);
        // The bone that came first keeps the index, and the duplicate is reported and dropped.
        EXPECT_EQ(modifier->GetBone(3).bone, Find("Bone01"));
    }
    {
        const LogMark log;
        SkeletalAnimationModifierSSE* modifier = Skin("Skin1");
        // 255 marks an empty slot in the records, so it cannot serve as a bone index. The list
        // keeps its length.
        modifier->AddBone(Find("Bone02"), 255);
        EXPECT_EQ(log.NewMessages(), "Error: bone Bone02 with index 255 is out of range!\n");
        EXPECT_EQ(modifier->GetBoneCount(), 8);
    }
    // A mark of its own, because the whole of the new log text is compared and messages from the
    // blocks above would spoil it.
    const LogMark log;
    SkeletalAnimationModifierSSE* modifier = Skin("NoBones");
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(log.NewMessages(), "Error: mesh 0 of object NoBones doesn't contain bones!\n");
    // The modifier still exists for an object without bones, but it has no records to skin from.
    EXPECT_TRUE(modifier->GetMeshSkinData().empty());
}

TEST_F(SkeletalAnimationModifierTest, AMeshTheKernelsCannotWriteIsSkippedAndTheNextKeepsItsRecords)
{
    GeomObject* object = Geometry("SkinMixed");
    // Copied before the set-up, so that the final comparison covers both the set-up and the two
    // frames.
    const std::vector<BYTE> before(object->GetMesh(0)->GetVertexRange()->GetData(false),
                                   object->GetMesh(0)->GetVertexRange()->GetData(false) +
                                       object->GetMesh(0)->GetVertexRange()->GetSize());
    const LogMark log;
    SkeletalAnimationModifierSSE* modifier = Skin("SkinMixed");
    EXPECT_EQ(
        log.Count("Error: mesh 0 of object SkinMixed has a vertex format the skinning does not support!\n"),
        1u);
    ASSERT_EQ(modifier->GetMeshSkinData().size(), 1u);
    // Skipped meshes leave no gap in the list: entry 0 describes mesh 1. Use meshIndex, not the
    // position in the list, to find the mesh.
    EXPECT_EQ(modifier->GetMeshSkinData()[0].meshIndex, 1u);

    Find("Bone01")->GetWorldMatrix() = Translation(0, 2, 0);
    SkinFrame("SkinMixed");
    // A second frame, since a skipped mesh that was tried again on each update would add entries
    // over time.
    SkinFrame("SkinMixed");
    EXPECT_EQ(modifier->GetMeshSkinData().size(), 1u) << "no new set-up for the skipped mesh";
    ExpectNear(Position(object, 1, 1), {1, 2, 5}, kTolerance);
    const BYTE* after = object->GetMesh(0)->GetVertexRange()->GetData(false);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after));
}

} // namespace
