// The controller's Leaves, its shader cache by fog family and lighting, and its draw
// order, over the leaves fixture scene on the reference device.
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "LeavesTestSupport.h"
#include "Platform/D3DX9Shader.h"
#include "ShaderTokens.h"

#include <algorithm>
#include <vector>

namespace {

using namespace LeavesTest;

using NatureTest::AssembledTokens;
using NatureTest::ShaderTokens;

// Counts the files opened through it and not yet closed.
class CountingStorage final : public Storage::IStorage {
public:
    // Keeps a reference and no copy, so the wrapped storage must outlive this object.
    explicit CountingStorage(Storage::IStorage& inner) : m_inner(inner) {}
    // Passes the name on and counts only a non-null result. A storage put in front of others is
    // also asked for names it does not hold, and those misses must not look like opened files.
    Storage::IStorageFile* Open(const char* name) override
    {
        Storage::IStorageFile* file = m_inner.Open(name);
        openFiles += file != nullptr ? 1 : 0;
        opened += file != nullptr ? 1 : 0;
        return file;
    }
    // Pairs with a successful Open: the count drops by one and the file goes back to the storage
    // that made it.
    void Close(Storage::IStorageFile* file) override
    {
        --openFiles;
        m_inner.Close(file);
    }
    bool FindFiles(const char* pattern, std::vector<std::string>* list) override
    {
        return m_inner.FindFiles(pattern, list);
    }

    // Successful opens minus closes, so 0 means that nothing leaked, and a negative value would
    // mean a file closed twice.
    int openFiles = 0;
    // Successful opens in total; Close never lowers it, which lets a test count attempts after the
    // files are closed again.
    int opened = 0;

private:
    Storage::IStorage& m_inner;
};

using LeavesControllerTest = LeavesSceneTest;

// Checks the name tables first, then that a Leaves really draws with those files, by comparing
// shader tokens with a fresh assembly of the named file.
TEST_F(LeavesControllerTest, EachFogModeAndLightingTakesItsShaderFiles)
{
    struct Case {
        int mode;
        bool lighting;
        const char* plain;
        const char* shadows;
    };
    // All four modes with and without lighting. Mode none shares the linear files, and the shadow
    // file depends on the mode alone, so the lit and unlit rows repeat the same shadow names.
    const Case cases[] = {
        {kFogNone, true, "LeavesFogLinear.vsh", "LeavesProjShadowsFogLinear.vsh"},
        {kFogExp, true, "LeavesFogExp.vsh", "LeavesProjShadowsFogExp.vsh"},
        {kFogExp2, true, "LeavesFogExp2.vsh", "LeavesProjShadowsFogExp2.vsh"},
        {kFogLinear, true, "LeavesFogLinear.vsh", "LeavesProjShadowsFogLinear.vsh"},
        {kFogNone, false, "LeavesNoLightingFogLinear.vsh", "LeavesProjShadowsFogLinear.vsh"},
        {kFogExp, false, "LeavesNoLightingFogExp.vsh", "LeavesProjShadowsFogExp.vsh"},
        {kFogExp2, false, "LeavesNoLightingFogExp2.vsh", "LeavesProjShadowsFogExp2.vsh"},
        {kFogLinear, false, "LeavesNoLightingFogLinear.vsh", "LeavesProjShadowsFogLinear.vsh"},
    };
    // Opened before the loop, so one message from any of the eight cases fails the final check.
    const TuningTest::LogCapture log;
    for (const Case& c : cases) {
        EXPECT_STREQ(LeavesController::GetVertexShaderFileName(c.mode, c.lighting), c.plain);
        EXPECT_STREQ(LeavesController::GetProjectionShadowsVertexShaderFileName(c.mode), c.shadows);
        // What a fresh controller's Leaves draws with is what the file assembles to.
        controller.reset();
        // The scene is loaded anew for each case because AddLeaves takes Branch01 out of the
        // scene's name map; a second controller on the same scene would not find it. The old
        // controller goes first, as it was built on the old scene.
        scene = std::make_unique<Scene>(device);
        scene->Load(Pack("leaves").string(), nullptr);
        controller = std::make_unique<LeavesController>(scene.get());
        // Set before AddLeaves, so that the new Leaves starts with this lighting, and before
        // SetFog, which fills the shader slot according to it.
        controller->SetLighting(c.lighting);
        Leaves* leaves = controller->AddLeaves("Branch01");
        ASSERT_NE(leaves, nullptr);
        controller->SetFog(Fog(c.mode));
        EXPECT_EQ(ShaderTokens(leaves->GetVertexShader()), AssembledTokens(c.plain)) << c.plain;
        EXPECT_EQ(ShaderTokens(leaves->GetProjectionShadowShader()), AssembledTokens(c.shadows)) << c.shadows;
        EXPECT_NE(leaves->GetVertexDeclaration(), nullptr);
        EXPECT_NE(leaves->GetProjectionShadowDeclaration(), nullptr);
    }
    EXPECT_EQ(log.Text(), "");
}

TEST_F(LeavesControllerTest, TheDeclarationIsTheFortyByteLeafLayout)
{
    MakeController();
    controller->SetFog(Fog(kFogLinear));
    IDirect3DVertexDeclaration9* declaration = controller->GetLeaves(0)->GetVertexDeclaration();
    ASSERT_NE(declaration, nullptr);
    // One element more than the longest declaration, to leave room for the end marker that
    // Direct3D 9 writes after the real elements.
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1]{};
    UINT count = MAXD3DDECLLENGTH + 1;
    ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
    // Four elements and the end marker.
    ASSERT_EQ(count, 5u);
    const BYTE usages[] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TEXCOORD,
                           D3DDECLUSAGE_TEXCOORD};
    const BYTE types[] = {D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT2};
    for (UINT i = 0; i < 4; ++i) {
        EXPECT_EQ(elements[i].Stream, 0);
        // Two groups of three floats, then two of two floats: offsets 0, 12, 24 and 32. The last
        // one is 8 bytes long, which gives the 40 bytes of the test's name.
        EXPECT_EQ(elements[i].Offset, i < 2 ? i * 12 : 24 + (i - 2) * 8) << i;
        EXPECT_EQ(elements[i].Usage, usages[i]) << i;
        EXPECT_EQ(elements[i].Type, types[i]) << i;
    }
    // Both texture coordinates have the same usage, so only the usage index tells the second from
    // the first.
    EXPECT_EQ(elements[3].UsageIndex, 1);
}

// Shaders are cached per fog family, not per lighting. Whichever Leaves first finds a slot empty
// fills it by its own lighting, and the others share the result.
TEST_F(LeavesControllerTest, WithMixedLightingTheFirstLeavesFillsTheSlotForAll)
{
    MakeController();
    // Only the first Leaves is unlit; the other two keep their lighting and still get the unlit
    // shader below.
    controller->GetLeaves(0)->SetLighting(false);
    controller->SetFog(Fog(kFogExp));
    const std::vector<DWORD> unlit = AssembledTokens("LeavesNoLightingFogExp.vsh");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ShaderTokens(controller->GetLeaves(i)->GetVertexShader()), unlit) << i;
        // Equal pointers show one shared shader object, where equal tokens alone could come from
        // three copies.
        EXPECT_EQ(controller->GetLeaves(i)->GetVertexShader(), controller->GetLeaves(0)->GetVertexShader());
    }
    // Another family: the lit first Leaves decides now.
    controller->GetLeaves(0)->SetLighting(true);
    // The lighting is now the other way round: Leaves 1 is unlit, yet it takes the lit shader that
    // Leaves 0 put into the empty exp2 slot.
    controller->GetLeaves(1)->SetLighting(false);
    controller->SetFog(Fog(kFogExp2));
    EXPECT_EQ(ShaderTokens(controller->GetLeaves(1)->GetVertexShader()),
              AssembledTokens("LeavesFogExp2.vsh"));
    // Back to the first family: the slot filled before stays.
    controller->SetFog(Fog(kFogExp));
    // Leaves 0 is lit by now but gets the unlit shader again, since changing the lighting does not
    // empty a filled slot.
    EXPECT_EQ(ShaderTokens(controller->GetLeaves(0)->GetVertexShader()), unlit);
}

TEST_F(LeavesControllerTest, ShadersAreMadeOncePerFamilyAndReleasedWithTheController)
{
    MakeController();
    controller->SetFog(Fog(kFogLinear));
    IDirect3DVertexShader9* shader = controller->GetLeaves(0)->GetVertexShader();
    IDirect3DVertexShader9* shadows = controller->GetLeaves(0)->GetProjectionShadowShader();
    IDirect3DVertexDeclaration9* declaration = controller->GetLeaves(0)->GetVertexDeclaration();
    ASSERT_NE(shader, nullptr);
    // Started after the first SetFog, so that the shaders made there are not counted.
    StartCallLog();
    controller->SetFog(Fog(kFogNone));
    EXPECT_EQ(Calls(Platform::D3D9Call::CreateVertexShader), 0u) << "mode 0 is the linear family too";
    EXPECT_EQ(controller->GetLeaves(2)->GetVertexShader(), shader);
    EXPECT_EQ(controller->GetFog().mode, kFogNone);
    // A Leaves added later takes the linear pairs at once.
    controller->SetFog(Fog(kFogExp));
    // Added while the exp fog is set, so the linear shaders it gets show that AddLeaves does not
    // look at the current mode. The next SetFog would bring it in line.
    Leaves* trunk = controller->AddLeaves("Trunk01");
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(trunk->GetVertexShader(), shader);
    EXPECT_EQ(trunk->GetProjectionShadowShader(), shadows);
    // An extra reference on each object keeps the pointers valid after the controller is gone and
    // makes the counts below meaningful.
    for (IUnknown* object : std::initializer_list<IUnknown*>{shader, shadows, declaration})
        object->AddRef();
    controller.reset();
    // Release returns the references that remain. Anything above 0 would mean that the controller
    // or one of its Leaves still held one.
    for (IUnknown* object : std::initializer_list<IUnknown*>{shader, shadows, declaration})
        EXPECT_EQ(object->Release(), 0u) << "ours was the last reference";
}

TEST_F(LeavesControllerTest, AMissingFileIsLoggedInEachFamilysWords)
{
    const TuningTest::LogCapture log;
    ComReference<IDirect3DVertexShader9> shader;
    ComReference<IDirect3DVertexDeclaration9> declaration;
    EXPECT_FALSE(LeavesController::CreateShader("NoSuchLeaves.vsh", false, shader, declaration));
    EXPECT_FALSE(LeavesController::CreateShader("NoSuchLeaves.vsh", true, shader, declaration));
    // A failed call leaves both output references empty.
    EXPECT_FALSE(shader);
    EXPECT_FALSE(declaration);
    EXPECT_EQ(log.Text(), "Error while initializing leafs. No file with shader.\n"
                          "Error while initializing leafs. No file with shader LeavesProjShadows.vsh.\n");
}

TEST_F(LeavesControllerTest, ABrokenFileLeavesItsSlotEmptyAndIsTriedAtEverySetFog)
{
    // A valid version line followed by an unknown instruction: the file is found and read, and
    // only assembling it fails.
    WriteShaderFile("LeavesFogExp2.vsh", "vs.1.1\nfrobnicate r0, v0\n");
    // In front of the override folder, so the broken file is opened through it.
    Storage::CDiskStorage brokenFolder;
    brokenFolder.SetRoot(overrideFolder.Path().string().c_str());
    CountingStorage counting(brokenFolder);
    Storage::GetMainStorage()->AddStorage(&counting, true);
    MakeController();
    // The second round shows that a failure is not remembered: the slot is still empty, so every
    // Leaves tries again.
    for (int frame = 0; frame < 2; ++frame) {
        // A new capture for each frame, so the three messages are counted per frame and do not add
        // up to six.
        const TuningTest::LogCapture log;
        controller->SetFog(Fog(kFogExp2));
        const std::string text = log.Text();
        const std::string expected =
            "Error while initializing leafs. Failed to assemble shader from file 'LeavesFogExp2.vsh': ";
        // Once per Leaves that finds the slot empty.
        size_t count = 0;
        // Each search resumes one character after the last match, so the loop ends once no further
        // message is found.
        for (size_t at = text.find(expected); at != std::string::npos; at = text.find(expected, at + 1))
            ++count;
        EXPECT_EQ(count, 3u) << text;
        // The assembler's own text stands between the prefix and this ending, so only the two ends
        // of the message are compared.
        EXPECT_EQ(text.substr(text.size() - 2), ".\n");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(controller->GetLeaves(i)->GetVertexShader(), nullptr);
            // The shadow shader of the same family comes from another file and loads as usual.
            EXPECT_NE(controller->GetLeaves(i)->GetProjectionShadowShader(), nullptr) << "its own slot";
        }
    }
    EXPECT_EQ(counting.opened, 6) << "three Leaves, two frames";
    EXPECT_EQ(counting.openFiles, 0) << "every failed attempt closed its file";
    // The main storage holds a pointer to this local object, so it must be taken out before the
    // test returns.
    Storage::GetMainStorage()->RemoveStorage(&counting);
}

// The leaves scene on a device whose adapters all report vertex shader version 1.0, below the
// vs.1.1 that the broken shader file above declares.
class LeavesWithoutShadersTest : public LeavesSceneTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        for (auto& adapter : config.adapters)
            adapter.caps.VertexShaderVersion = D3DVS_VERSION(1, 0);
    }
};

TEST_F(LeavesWithoutShadersTest, NoShaderModelLeavesEverySlotEmptyWithoutAMessage)
{
    MakeController();
    // Opened after the controller is made, so only what SetFog logs is checked.
    const TuningTest::LogCapture log;
    controller->SetFog(Fog(kFogLinear));
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(controller->GetLeaves(0)->GetVertexShader(), nullptr);
    EXPECT_EQ(controller->GetLeaves(0)->GetProjectionShadowShader(), nullptr);
}

TEST_F(LeavesControllerTest, AddLeavesLogsUnknownAndEmptyObjects)
{
    controller = std::make_unique<LeavesController>(scene.get());
    const TuningTest::LogCapture log;
    EXPECT_EQ(controller->AddLeaves("NoSuchBranch"), nullptr);
    EXPECT_EQ(controller->AddLeaves("Bare01"), nullptr);
    // The unknown name gives one line. The object without meshes gives two, one from initialising
    // the Leaves and one from AddLeaves, which reports that failure.
    EXPECT_EQ(log.Text(), "Error while adding leaves. No object with name \"NoSuchBranch\"\n"
                          "Error while initializing leaves. Leaves object contain 0 meshes. \n"
                          "Error while adding leaves. Failed to init leaves based on object \"Bare01\"\n");
    EXPECT_EQ(controller->GetLeavesCount(), 0);
    EXPECT_NE(scene->GetGeomObject("Bare01"), nullptr) << "a failed object stays the scene's";
}

TEST_F(LeavesControllerTest, AnAddedObjectLeavesTheMapAndQueueButStaysInTheTree)
{
    GeomObject* branch = scene->GetGeomObject("Branch02");
    // Read before AddLeaves, to compare with the parent afterwards.
    Object* parent = branch->GetParent();
    ASSERT_NE(parent, nullptr);
    const size_t objects = scene->GetObjectCount();
    controller = std::make_unique<LeavesController>(scene.get());
    // Set on the controller before any Leaves exists; the new one must pick it up.
    controller->SetUseEffect(true);
    Leaves* leaves = controller->AddLeaves("Branch02");
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->GetName(), "Branch02");
    EXPECT_EQ(leaves->GetObject(), branch);
    EXPECT_TRUE(leaves->IsInitialised());
    EXPECT_TRUE(leaves->IsReady());
    EXPECT_TRUE(leaves->GetLighting());
    EXPECT_TRUE(leaves->GetUseEffect());
    // The name no longer resolves in the scene, so a second AddLeaves for the same object would
    // fail.
    EXPECT_EQ(scene->GetGeomObject("Branch02"), nullptr);
    EXPECT_EQ(scene->GetObjectCount(), objects - 1);
    EXPECT_EQ(branch->GetParent(), parent);
    const auto& children = parent->GetChildren();
    EXPECT_NE(std::find(children.begin(), children.end(), branch), children.end());
    // The scene's frame draws the other branches only.
    StartCallLog();
    scene->UpdateAndRender();
    EXPECT_EQ(Calls(Platform::D3D9Call::DrawIndexedPrimitive), 3u) << "Branch01, Branch03, Trunk01";
    // The tree's update still reaches it.
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 7.0f, 0.0f, 0.0f);
    branch->SetLocalMatrix(moved);
    scene->Update();
    // _41 is the x translation of the world matrix. Update has carried the local move of 7 into
    // it, though the scene no longer lists the object.
    EXPECT_FLOAT_EQ(branch->GetWorldMatrix()._41, 7.0f);
    EXPECT_EQ(controller->FindLeaves("Branch02"), leaves);
    // Names are compared with their case.
    EXPECT_EQ(controller->FindLeaves("branch02"), nullptr);
}

TEST_F(LeavesControllerTest, RenderDrawsFarthestFirstAndGetLeavesEndsAtTheCount)
{
    MakeController();
    controller->SetFog(Fog(kFogLinear));
    ASSERT_EQ(controller->GetLeavesCount(), 3);
    EXPECT_EQ(controller->GetLeaves(3), nullptr);
    EXPECT_EQ(controller->GetLeaves(-1), nullptr);
    // Render sorts the controller's own list, so an index passed to GetLeaves can mean another
    // Leaves afterwards.
    controller->Render();
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i)
        order.push_back(controller->GetLeaves(i)->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"Branch03", "Branch01", "Branch02"}));
    // The key is the negated distance to the camera, so rising keys run from far to near:
    // distances 30 and 10 give -30 and then -10.
    for (int i = 1; i < 3; ++i)
        EXPECT_LE(controller->GetLeaves(i - 1)->GetSortKey(), controller->GetLeaves(i)->GetSortKey());
    const float* eye = camera->GetPosition();
    const float* position = controller->GetLeaves(2)->GetObject()->GetPosition();
    const D3DXVECTOR3 offset(position[0] - eye[0], position[1] - eye[1], position[2] - eye[2]);
    // The last Leaves is the nearest; its key is worked out again here from the camera and object
    // positions.
    EXPECT_FLOAT_EQ(controller->GetLeaves(2)->GetSortKey(), -D3DXVec3Length(&offset));
}

TEST_F(LeavesControllerTest, ControllerSettersReachEveryLeavesAndLaterOnes)
{
    MakeController();
    controller->SetLighting(false);
    controller->SetUseEffect(true);
    controller->SetWaveFrequency(0.5f);
    // Added after the setters, so it shows that the controller keeps the values for later Leaves
    // too.
    Leaves* later = controller->AddLeaves("Trunk01");
    ASSERT_NE(later, nullptr);
    for (int i = 0; i < controller->GetLeavesCount(); ++i) {
        EXPECT_FALSE(controller->GetLeaves(i)->GetLighting()) << i;
        EXPECT_TRUE(controller->GetLeaves(i)->GetUseEffect()) << i;
    }
}

TEST_F(LeavesControllerTest, EffectLeavesTakeTheFogAsObjectOverrides)
{
    MakeController();
    controller->GetLeaves(1)->SetUseEffect(true);
    // Mode none becomes a fog exclusion on the object, while the colour is handed over all the
    // same.
    controller->SetFog(TFogRecord{0xFF102030, kFogNone, 0, 0.5f, 1.0f, 2.0f});
    GeomObject* effectObject = controller->GetLeaves(1)->GetObject();
    EXPECT_TRUE(effectObject->IsFogExcluded());
    EXPECT_EQ(effectObject->GetFogColor(), 0xFF102030u);
    EXPECT_EQ(controller->GetLeaves(1)->GetVertexShader(), nullptr) << "no shaders for the effect route";
    // Leaves 0 does not use an effect, so the same SetFog call still gives it a shader.
    EXPECT_NE(controller->GetLeaves(0)->GetVertexShader(), nullptr);
    controller->SetFog(Fog(kFogExp));
    // A real fog mode lifts the exclusion again, so the override follows every SetFog.
    EXPECT_FALSE(effectObject->IsFogExcluded());
}

} // namespace
