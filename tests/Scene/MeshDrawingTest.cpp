// Meshes drawing themselves: passes, streams, the cull override, the clip-plane draw, the
// vertex uploads of smoothed meshes and the render information files.
#include "Effects/EffectManagerTestStorage.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Mesh.h"
#include "MeshTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace MeshTest;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

// Every pass leaves its number in the texture factor.
constexpr char kTwoPassEffect[] =
    "<Effect><Name>BasicTwo</Name><Condition></Condition><Technique><Name>Two</Name>"
    "<Pass><RenderState State='TextureFactor' Value='1'/></Pass>"
    "<Pass><RenderState State='TextureFactor' Value='2'/></Pass></Technique></Effect>";
// One pass with a vertex shader.
constexpr char kShaderEffect[] =
    "<Effect><Name>ShaderOne</Name><Condition></Condition><Technique><Name>One</Name><Pass>"
    "<VertexShader><Declaration><Stream><Register Number='0' Type='Float3' Semantics='Position'/>"
    "</Stream></Declaration><Code><![CDATA[vs.1.1\ndcl_position v0\nmov oPos, v0\n]]></Code>"
    "</VertexShader></Pass></Technique></Effect>";
// Its technique name differs from that of kTwoPassEffect, so moving a mesh from one effect to the
// other is a change of technique, which the upload test needs.
constexpr char kOmniEffect[] =
    "<Effect><Name>OmniPlain</Name><Condition></Condition><Technique><Name>OmniPass</Name>"
    "<Pass><RenderState State='TextureFactor' Value='3'/></Pass></Technique></Effect>";

// Draws go to a logged device: a test prepares its state, calls StartCallLog, renders, and then
// reads the recorded calls and their arguments. What is set before the log starts does not show in
// the counts.
class MeshDrawingTest : public MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // The fixture's scene was made with the old effect manager, so it goes first. The storage
        // is filled before the new manager is created from it, and the new scene comes last so
        // that it works with that manager.
        scene.reset();
        EffectManager::DestroyInstance();
        storage.Add("two.xml", kTwoPassEffect);
        storage.Add("omni.xml", kOmniEffect);
        storage.Add("shader.xml", kShaderEffect);
        EffectManager::GetInstance(&storage);
        scene = std::make_unique<Scene>(device);
    }

    // Registers the material under its name in the scene, which is how a mesh record naming it can
    // find it; the tests call this before Build. Some callers drop the returned pointer, so the
    // scene's entry has to keep the material alive.
    std::shared_ptr<Material> MaterialOf(const std::string& name, const std::string& pattern)
    {
        auto material = std::make_shared<Material>();
        material->SetName(name);
        material->SetEffectPattern(pattern);
        // Matches none of the three stored effect names, so no ambient effect adds draws to the
        // log.
        material->SetAmbientEffectPattern("None.*");
        scene->SetMaterial(name, material);
        return material;
    }

    // Makes a unit quad at z = 0 from four 32-byte vertices (eight floats) and two triangles. The
    // draw tests rely on these numbers: 4 vertices, 2 triangles, stride 32. Without an object the
    // mesh belongs to the fixture's owner.
    Mesh* Build(const std::string& material, GeomObject* object = nullptr, uint32_t index = 0)
    {
        const std::vector<Vertex112> quad = {{{0, 0, 0}, {0, 0, 1}, {0, 0}},
                                             {{1, 0, 0}, {0, 0, 1}, {1, 0}},
                                             {{1, 1, 0}, {0, 0, 1}, {1, 1}},
                                             {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
        return Hold(new Mesh(Record112(quad, {0, 1, 2, 0, 2, 3}, material), scene.get(),
                             object != nullptr ? object : owner.get(), index, false));
    }

    // Overwrites the vertex range's bytes, so that an upload shows.
    static void Scribble(Mesh& mesh) { mesh.GetVertexRange()->GetData(false)[0] = 0xAB; }
    // The mark survives until an upload copies the vertices over it. Vertex 0 has x = 0, whose
    // bytes are all zero, so a fresh copy cannot happen to hold 0xAB in the first byte.
    static bool Scribbled(Mesh& mesh) { return mesh.GetVertexRange()->GetData(false)[0] == 0xAB; }

    EffectsTest::MemoryStorage storage;
};

TEST_F(MeshDrawingTest, MeshWithoutMaterialDrawsOneFixedFunctionPass)
{
    Mesh* mesh = Build("Bark");
    // Without a material the mesh takes the fixed-function path, which sets the vertex format
    // itself and draws once.
    mesh->SetMaterial(nullptr);
    // The two counters are static and shared by all meshes, so draws of earlier tests would
    // otherwise be counted here.
    Mesh::ResetDrawnTriangleCount();
    Mesh::ResetDrawnMeshCount();
    // A shader bound first, so that taking it away has to reach the device.
    static const DWORD kTokens[] = {0xFFFE0101, 0x0000FFFF};
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(kTokens, &shader), D3D_OK);
    manager->SetVertexShader(shader);
    // Only the creation reference is dropped; the binding has to keep the shader alive until the
    // mesh takes it away.
    shader->Release();
    StartCallLog();
    mesh->Render(device);

    // 274 is 0x112: position (0x002), normal (0x010) and one texture-coordinate set (0x100).
    EXPECT_EQ(CallTexts(D3D9Call::SetFVF), (std::vector<std::string>{"SetFVF(274)"}));
    EXPECT_EQ(CallTexts(D3D9Call::SetVertexShader), (std::vector<std::string>{"SetVertexShader(0)"}));
    const auto streams = CallArgs(D3D9Call::SetStreamSource);
    // The argument order is stream number, buffer, offset, stride. The tangent slot is handled
    // first, then the bone slot, then the vertices at stream 0. With no tangents the bone slot
    // does not move up, so stream 1 is unbound twice.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0][0], 1u) << "stream 1 unbound";
    EXPECT_EQ(streams[0][1], 0u);
    EXPECT_EQ(streams[1][0], 1u) << "no bones: the next stream unbound too";
    EXPECT_EQ(streams[2][0], 0u);
    EXPECT_EQ(streams[2][3], 32u);
    const auto draws = CallArgs(D3D9Call::DrawIndexedPrimitive);
    // Arguments 0, 3 and 5 are the primitive type, the vertex count and the primitive count.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0][0], uint64_t(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0][3], 4u) << "vertex count";
    EXPECT_EQ(draws[0][5], 2u) << "triangles";
    EXPECT_EQ(Mesh::GetDrawnTriangleCount(), 2u);
    EXPECT_EQ(Mesh::GetDrawnMeshCount(), 1u);
}

// A mesh unbinds the vertex shader before each pass and the material's pass binds its own
// again: every draw, not only the first after the shader changed, has the shader on the device.
TEST_F(MeshDrawingTest, ShaderPassBindsItsVertexShaderAtEveryDraw)
{
    MaterialOf("Shader", "Shader.*");
    Mesh* mesh = Build("Shader");
    // The second frame is the telling one: the same shader was bound a frame earlier, so a bind
    // skipped as unchanged would leave the draw with shader 0.
    for (int frame = 0; frame < 2; ++frame) {
        StartCallLog();
        mesh->Render(device);
        // The vertex shader the device holds when the mesh is drawn.
        uint64_t bound = 0;
        bool drawn = false;
        // Replays the log in order and remembers the last shader set. As bound starts at 0 in each
        // frame, a draw without any bind before it fails as well.
        for (const auto& record : Platform::GetD3D9TestHooks().CallLog()) {
            if (record.call == D3D9Call::SetVertexShader)
                bound = record.args[0];
            if (record.call == D3D9Call::DrawIndexedPrimitive) {
                drawn = true;
                EXPECT_NE(bound, 0u) << "frame " << frame;
            }
        }
        // Without this a frame that draws nothing would pass, since the check in the loop would
        // not run.
        EXPECT_TRUE(drawn) << "frame " << frame;
    }
    manager->SetVertexShader(nullptr);
    manager->SetVertexDeclaration(nullptr);
}

TEST_F(MeshDrawingTest, CullOverrideHoldsForThePassOnly)
{
    Mesh* mesh = Build("Bark");
    mesh->SetMaterial(nullptr);
    // Set before the log starts, and different from the override, so that both the change and the
    // way back show up as calls.
    manager->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    mesh->SetCullMode(D3DCULL_NONE);
    StartCallLog();
    mesh->Render(device);
    // State 22 is the cull mode: 1 (none) goes in for the pass, and 3 (counter-clockwise) comes
    // back after it.
    EXPECT_EQ(CallTexts(D3D9Call::SetRenderState),
              (std::vector<std::string>{"SetRenderState(22, 1)", "SetRenderState(22, 3)"}));
    EXPECT_EQ(manager->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
}

TEST_F(MeshDrawingTest, ClipPlaneMovedIntoClipSpaceGivesAOneTriangleDrawFirst)
{
    static const DWORD kTokens[] = {0xFFFE0101, 0x0000FFFF};
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(kTokens, &shader), D3D_OK);
    // The plane y = 2, as 0x + 1y + 0z - 2 = 0. The value 1 in the enable state below is a bit
    // mask that switches on plane 0 alone.
    const float plane[4] = {0, 1, 0, -2};
    manager->SetClipPlane(plane);
    manager->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    device->SetVertexShader(shader);

    Mesh* mesh = Build("Bark");
    mesh->SetMaterial(nullptr);
    // Keeps the mesh from setting a vertex format, which the last check of the log confirms.
    mesh->SetUseVertexShader(true);
    Mesh::ResetDrawnTriangleCount();
    Mesh::ResetDrawnMeshCount();
    StartCallLog();
    mesh->Render(device);
    const auto draws = CallArgs(D3D9Call::DrawIndexedPrimitive);
    // The extra draw of one triangle comes before the real one and stays out of the statistics:
    // three triangles reach the device, two are counted, and the mesh counts once.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0][5], 1u);
    EXPECT_EQ(draws[1][5], 2u);
    EXPECT_EQ(Mesh::GetDrawnTriangleCount(), 2u);
    EXPECT_EQ(Mesh::GetDrawnMeshCount(), 1u);
    EXPECT_EQ(Calls(D3D9Call::SetFVF), 0u) << "a mesh that uses vertex shaders sets no format";
    device->SetVertexShader(nullptr);
    shader->Release();
}

TEST_F(MeshDrawingTest, SmoothedMeshesUploadWhenTheOmniPassChoiceChanges)
{
    // Added before Build because the normals are smoothed while the mesh is constructed. The
    // fixture's owner has to match the pattern, which the assertion below makes sure of; "Tree01"
    // further down does not match.
    scene->AddNamePattern("Rock.*");
    std::shared_ptr<Material> omni = MaterialOf("Omni", "Omni.*");
    std::shared_ptr<Material> two = MaterialOf("Two", "Basic.*");
    Mesh* mesh = Build("Omni");
    ASSERT_TRUE(mesh->HasSmoothedNormals());

    Scribble(*mesh);
    mesh->Render(device);
    EXPECT_TRUE(Scribbled(*mesh)) << "the smoothed copy went up at construction";
    mesh->SetMaterial(two.get());
    mesh->Render(device);
    EXPECT_FALSE(Scribbled(*mesh)) << "another technique: uploaded once more";
    // Marked again to show that the upload belongs to the change: a second draw with the same
    // technique must leave the range alone.
    Scribble(*mesh);
    mesh->Render(device);
    EXPECT_TRUE(Scribbled(*mesh));

    std::unique_ptr<GeomObject, ObjectDeleter> tree(new GeomObject("Tree01"));
    Mesh* plain = Build("Omni", tree.get());
    Scribble(*plain);
    plain->Render(device);
    // The same change of technique as above, so the missing smoothing is the only difference
    // between the two meshes.
    plain->SetMaterial(two.get());
    plain->Render(device);
    EXPECT_TRUE(Scribbled(*plain)) << "an unsmoothed mesh never uploads here";
}

TEST_F(MeshDrawingTest, MaterialPassesAreDrawnOneByOne)
{
    MaterialOf("Two", "Basic.*");
    Mesh* mesh = Build("Two");
    StartCallLog();
    mesh->Render(device);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 2u);
    // The passes set the texture factor to 1 and 2. Finding the Direct3D default again shows that
    // neither value outlives its pass.
    EXPECT_EQ(manager->GetRenderState(D3DRS_TEXTUREFACTOR), DWORD(0xFFFFFFFF)) << "each pass popped";

    // An effect that is not ready draws nothing.
    auto nowhere = std::make_shared<Material>();
    // No stored effect matches this pattern, so the material has nothing to draw with, and the
    // mesh must not fall back to the fixed-function pass of a mesh without material.
    nowhere->SetEffectPattern("Nowhere.*");
    mesh->SetMaterial(nowhere.get());
    StartCallLog();
    mesh->Render(device);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 0u);
}

TEST_F(MeshDrawingTest, RenderInformationWritesAFolderPerPass)
{
    TestSupport::TempDir folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The information folders are created relative to the working folder, so the test moves into a
    // temporary one for the draw.
    std::filesystem::current_path(folder.Path());
    MaterialOf("Two", "Basic.*");
    std::unique_ptr<GeomObject, ObjectDeleter> rock(new GeomObject("Rock"));
    // Index 1 is what turns into "Mesh01" in the folder names, after the owner's name and before
    // the two-digit pass number.
    Mesh* mesh = Build("Two", rock.get(), 1);
    mesh->SetRenderInformation(true);
    mesh->Render(device);
    // Restored before the first assertion: a failing ASSERT leaves the function at once and would
    // otherwise keep the process inside a folder that is about to be removed.
    std::filesystem::current_path(previous);

    for (const char* pass : {"Rock_Mesh01_Pass00", "Rock_Mesh01_Pass01"}) {
        std::ifstream info(folder / (std::string(pass) + "/MeshInfo.txt"));
        ASSERT_TRUE(info.is_open()) << pass;
        std::stringstream text;
        text << info.rdbuf();
        EXPECT_EQ(text.str(), "Effect: BasicTwo; Technique: Two [2]\n");
    }
    EXPECT_NE(NewLogText().find("Out render information 1 mesh of Rock object\n"), std::string::npos);
}

} // namespace
