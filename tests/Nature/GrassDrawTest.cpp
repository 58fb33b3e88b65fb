// The controller's shaders by fog mode and its declaration, and the draw routes of the
// areas over the fixture scene as the reference device's call log shows them.
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "GrassTestSupport.h"
#include "Nature/GrassSubArea.h"
#include "Nature/SurfaceNet.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Win32/Random.h"
#include "ShaderTokens.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <fstream>
#include <map>

namespace {

using namespace GrassTest;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

constexpr D3DCOLOR kFogColor = 0xFF336699;

// Builds a fog record whose range runs from 100 to 300. The shader constants include the
// reciprocal of that range, so start and end must differ.
TFogRecord Fog(int mode, float density = 0.01f)
{
    return TFogRecord{kFogColor, mode, 0, density, 100.0f, 300.0f};
}

using NatureTest::AssembledTokens;
using NatureTest::ShaderTokens;

// Release returns the count that remains, so the added reference is taken away again and the
// result is the number of references held before the call.
ULONG ReferenceCount(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// Fixture for checking what the areas send to the device. SetUp puts a temporary folder in front
// of the normal shader files, MakeController builds two small areas and sets the camera and fog,
// and RenderAndLog takes a snapshot of the cached states before logging one frame. StateAtDraw
// then combines snapshot and log to tell which value was in force at a given draw. Tests that swap
// shader files must write them before the shader is first requested.
class GrassDrawTest : public GrassSceneTest {
protected:
    void SetUp() override
    {
        GrassSceneTest::SetUp();
        // A fatal check in the base SetUp returns from that function only, so the failure has to
        // be tested here before anything is built on top of it.
        if (HasFatalFailure())
            return;
        crt::srand(1);
        shaderStorage.SetRoot(shaderFolder.Path().string().c_str());
        // A file written to the folder is found before the normal shader of the same name. Tests
        // use this to replace one shader with broken text while the others stay as they are.
        Storage::GetMainStorage()->AddStorage(&shaderStorage, true);
    }
    void TearDown() override
    {
        // The controller holds device objects and pointers into the scene, so it goes first,
        // before the base fixture takes those down.
        controller.reset();
        // The main storage was given a pointer to a member of this fixture. It must be removed
        // here, or the pointer would outlive the test.
        Storage::GetMainStorage()->RemoveStorage(&shaderStorage);
        GrassSceneTest::TearDown();
    }

    void WriteShaderFile(const char* name, const char* text)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk when the helper returns.
        std::ofstream(shaderFolder.Path() / name) << text;
    }

    // One small area of sample 1 on each of the two fields.
    void MakeController()
    {
        for (const char* surface : {"Grass_Surface01", "Grass_Surface02"}) {
            const std::string prefix = std::string("Grass.Generation.") + surface;
            *tuning.GetValue(prefix + ".Grass_Sample01", 1.0f) = 1.0f;
            *tuning.GetValue(prefix + ".Subdivisions.WidthCells", 10.0f) = 10.0f;
            *tuning.GetValue(prefix + ".Subdivisions.HeightCells", 10.0f) = 10.0f;
        }
        // The constructor reads the tuning values, so the pair switches and grid sizes above have
        // to be set first. With 10 x 10 cells, one pair on each surface gives the two areas
        // expected below.
        controller =
            std::make_unique<GrassController>(scene.get(), &caps, &tuning, "Grass", 4, "Ambient.Grass");
        ASSERT_EQ(controller->GetAreaCount(), 2);
        camera = scene->GetCamera("Camera");
        ASSERT_NE(camera, nullptr);
        scene->SetCurrentCamera(camera);
        // Sends the camera's transforms through before the first frame. The constants test later
        // compares the shader registers with the view and projection matrices held by the state
        // manager.
        camera->Apply(device);
        controller->SetFog(Fog(3));
    }

    // Looks the area up by name because Render sorts the areas by distance, so an index may mean
    // another area after a frame.
    GrassArea* Area(const char* surface) const { return controller->FindArea(surface); }
    // The fields are out of the scene's object map once the controller hid them.
    GeomObject& Surface(size_t index) const { return *controller->GetSurfaces()[index]; }

    void Set(const std::string& name, float value)
    {
        *tuning.GetValue(name, value) = value;
        // Writing through the pointer changes the number but tells nobody. The handlers pass the
        // new value on to the controller and its areas, which already exist when most tests call
        // this.
        tuning.CallHandlers(name);
    }

    // Renders the areas with a fresh call log; returns the draws' records.
    std::vector<std::vector<uint64_t>> RenderAndLog()
    {
        // The snapshot must be complete before the log starts. A state that already has the wanted
        // value may cause no device call, and then the snapshot is the only source for it.
        for (DWORD stage = 0; stage < kStages; ++stage)
            for (DWORD type = 0; type < kStageTypes; ++type)
                stagesBefore[stage][type] =
                    manager->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type));
        for (D3DRENDERSTATETYPE state : kCheckedRenderStates)
            renderBefore[state] = manager->GetRenderState(state);
        StartCallLog();
        controller->Render();
        return CallArgs(D3D9Call::DrawIndexedPrimitive);
    }

    // The value a state had at a draw of the last RenderAndLog: the last logged set
    // before that draw, else what the state cache held before.
    DWORD StateAtDraw(size_t draw, D3D9Call call, uint64_t key0, uint64_t key1, bool twoKeys,
                      DWORD before) const
    {
        // Replays the log up to the chosen draw. Starting from the earlier value covers states
        // that were not set again during the frame.
        DWORD value = before;
        size_t draws = 0;
        for (const auto& record : Hooks().CallLog()) {
            // draws is compared before it is increased, so draw 0 stops at the first draw call and
            // draw 1 at the second. If there are fewer draws than asked for, the whole log is read
            // and the final value is returned.
            if (record.call == D3D9Call::DrawIndexedPrimitive && draws++ == draw)
                break;
            // A texture stage call logs stage, type and value, so its value is argument 2. A
            // render state call logs state and value, so its value is argument 1 and key1 is
            // ignored.
            if (record.call == call && record.args[0] == key0 && (!twoKeys || record.args[1] == key1))
                value = static_cast<DWORD>(record.args[twoKeys ? 2 : 1]);
        }
        return value;
    }
    DWORD StageAtDraw(size_t draw, DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        return StateAtDraw(draw, D3D9Call::SetTextureStageState, stage, type, true,
                           stagesBefore[stage][type]);
    }
    DWORD StageAtFirstDraw(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        return StageAtDraw(0, stage, type);
    }
    DWORD RenderStateAtDraw(size_t draw, D3DRENDERSTATETYPE state) const
    {
        // at() throws for a state that was not in the snapshot, so a new state must be added to
        // kCheckedRenderStates before a test can ask for it here.
        return StateAtDraw(draw, D3D9Call::SetRenderState, state, 0, false, renderBefore.at(state));
    }

    // Reads from the device itself and not from the state manager's cache, so it shows what really
    // reached the device after the states were restored.
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
    {
        DWORD value = 0;
        device->GetSamplerState(sampler, type, &value);
        return value;
    }

    TestSupport::TempDir shaderFolder;
    // Declared after shaderFolder and so destroyed before it: the storage is gone by the time its
    // root folder is deleted.
    Storage::CDiskStorage shaderStorage;
    D3DCAPS9 caps = CapsWithMaxIndex(16777215);
    TuningControl tuning;
    // Declared after caps and tuning, whose addresses it holds, so that it would be destroyed
    // before them even without the reset in TearDown.
    std::unique_ptr<GrassController> controller;
    Camera* camera = nullptr;
    static constexpr DWORD kStages = 8;
    // The highest texture stage state in Direct3D 9, D3DTSS_CONSTANT, has the value 32, so 33
    // entries let the enum value serve directly as the array index.
    static constexpr DWORD kStageTypes = 33;
    DWORD stagesBefore[kStages][kStageTypes]{};
    static constexpr D3DRENDERSTATETYPE kCheckedRenderStates[] = {
        D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
        D3DRS_CULLMODE,         D3DRS_LIGHTING,        D3DRS_AMBIENT,  D3DRS_ZWRITEENABLE};
    std::map<D3DRENDERSTATETYPE, DWORD> renderBefore;
};

TEST_F(GrassDrawTest, EachFogModeNamesItsTwoShaderFiles)
{
    struct Case {
        int mode;
        const char* plain;
        const char* shadows;
    };
    // Modes 1 and 2 are the exponential Direct3D fog modes and have their own files. No fog (0),
    // linear fog (3) and an unknown value such as 7 share the linear pair, so a name is found for
    // any of them.
    const Case cases[] = {
        {0, "GrassFogLinear.vsh", "GrassProjShadowsFogLinear.vsh"},
        {1, "GrassFogExp.vsh", "GrassProjShadowsFogExp.vsh"},
        {2, "GrassFogExp2.vsh", "GrassProjShadowsFogExp2.vsh"},
        {3, "GrassFogLinear.vsh", "GrassProjShadowsFogLinear.vsh"},
        {7, "GrassFogLinear.vsh", "GrassProjShadowsFogLinear.vsh"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GrassController::GetVertexShaderFileName(c.mode), c.plain) << c.mode;
        EXPECT_STREQ(GrassController::GetProjectionShadowsVertexShaderFileName(c.mode), c.shadows) << c.mode;
    }
}

TEST_F(GrassDrawTest, EveryShaderFileAssemblesAndLoads)
{
    const TuningTest::LogCapture log;
    // Modes 1 to 3 cover each distinct file once, since the other modes map to the linear pair.
    // That makes six files: three plain ones and three for projected shadows.
    for (int mode = 1; mode <= 3; ++mode)
        for (const char* name : {GrassController::GetVertexShaderFileName(mode),
                                 GrassController::GetProjectionShadowsVertexShaderFileName(mode)}) {
            EXPECT_FALSE(AssembledTokens(name).empty()) << name;
            EXPECT_TRUE(GrassController::LoadVertexShader(name)) << name;
        }
    EXPECT_EQ(log.Text(), "");
}

TEST_F(GrassDrawTest, ModeZeroLoadsTheLinearShadersAndANewModeReplacesBoth)
{
    GrassController plain(scene.get(), &caps);
    IDirect3DVertexShader9* linear = plain.GetVertexShader();
    IDirect3DVertexShader9* linearShadows = plain.GetProjectionShadowsVertexShader();
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(linearShadows, nullptr);
    // Compares the compiled token streams, because a shader object doesn't tell which file it came
    // from.
    EXPECT_EQ(ShaderTokens(linear), AssembledTokens("GrassFogLinear.vsh"));
    EXPECT_EQ(ShaderTokens(linearShadows), AssembledTokens("GrassProjShadowsFogLinear.vsh"));

    // 0 to 3 is a change of mode too: the linear pair is loaded again.
    plain.SetFog(Fog(3));
    // The pointers are fetched again because the change of mode may have released the old ones,
    // and getting a shader doesn't give the caller a reference of its own.
    linear = plain.GetVertexShader();
    linearShadows = plain.GetProjectionShadowsVertexShader();
    EXPECT_EQ(ShaderTokens(linear), AssembledTokens("GrassFogLinear.vsh"));
    // Holding a reference keeps the old shaders alive over the change of mode. When Release then
    // returns 0, the controller has let go of its own reference.
    linear->AddRef();
    linearShadows->AddRef();
    plain.SetFog(Fog(1));
    // The controller's references are gone: ours are the last.
    EXPECT_EQ(linear->Release(), 0u);
    EXPECT_EQ(linearShadows->Release(), 0u);
    EXPECT_EQ(ShaderTokens(plain.GetVertexShader()), AssembledTokens("GrassFogExp.vsh"));
    EXPECT_EQ(ShaderTokens(plain.GetProjectionShadowsVertexShader()),
              AssembledTokens("GrassProjShadowsFogExp.vsh"));

    IDirect3DVertexShader9* exp = plain.GetVertexShader();
    plain.SetFog(Fog(1, 0.5f));
    // A new density without a new mode keeps the loaded shader object. The count of 1 shows that
    // the controller holds a single reference and that repeated requests don't add more.
    EXPECT_EQ(plain.GetVertexShader(), exp);
    EXPECT_EQ(ReferenceCount(exp), 1u);
    EXPECT_EQ(plain.GetFog().density, 0.5f);
}

TEST_F(GrassDrawTest, AMissingOrBadFileIsLoggedAtEveryRequest)
{
    const TuningTest::LogCapture log;
    EXPECT_FALSE(GrassController::LoadVertexShader("NoSuchGrass.vsh"));
    EXPECT_EQ(log.Text(),
              "Error while generating grass. Failed to open file with shader \"NoSuchGrass.vsh\". \n");

    // The file takes the name used for fog mode 2, so the controller picks it up in place of the
    // normal one. The made-up instruction makes the assembler reject it.
    WriteShaderFile("GrassFogExp2.vsh", "vs.1.1\nfrobnicate r0, v0\n");
    GrassController plain(scene.get(), &caps);
    plain.SetFog(Fog(2));
    const TuningTest::LogCapture badLog;
    EXPECT_EQ(plain.GetVertexShader(), nullptr);
    const std::string first = badLog.Text();
    const std::string expected =
        "Error while generating grass. Failed to assemble shader from file \"GrassFogExp2.vsh\": ";
    // rfind with position 0 can match at the start of the text only, so this is a test for a
    // prefix. The assembler's own wording after it is left open.
    ASSERT_EQ(first.rfind(expected, 0), 0u) << first;
    EXPECT_GT(first.size(), expected.size() + 1) << "the assembler's own text follows";
    EXPECT_EQ(plain.GetVertexShader(), nullptr);
    // A failed load is not remembered. The second request tries the file again and writes the same
    // message once more, so the log holds the text twice.
    EXPECT_EQ(badLog.Text(), first + first);
}

TEST_F(GrassDrawTest, TheDeclarationHoldsPositionAndTheTextureTriple)
{
    GrassController plain(scene.get(), &caps);
    IDirect3DVertexDeclaration9* declaration = plain.GetVertexDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(plain.GetVertexDeclaration(), declaration);
    D3DVERTEXELEMENT9 elements[4]{};
    UINT count = 4;
    ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
    // The device counts the end marker too: position, texture coordinate and the closing element
    // with stream 0xFF make 3. Space for 4 leaves one spare.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(elements[0].Offset, 0);
    EXPECT_EQ(elements[0].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(elements[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(elements[0].UsageIndex, 0);
    // The position takes three floats of 4 bytes, so the texture triple starts at byte 12 and a
    // vertex ends at byte 24, the stride the area tests count with.
    EXPECT_EQ(elements[1].Offset, 12);
    EXPECT_EQ(elements[1].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(elements[1].Usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(elements[1].UsageIndex, 0);
    EXPECT_EQ(elements[2].Stream, 0xFF);
}

TEST_F(GrassDrawTest, AreasAreDrawnFarToNear)
{
    MakeController();
    // The second field's object stands 200 further away along x.
    Surface(1).GetWorldMatrix()._41 = 200.0f;
    controller->Render();
    // Index 0 is the area drawn first, and Render has reordered the list to put the farthest
    // there. Blended grass needs this order so that near blades are laid over far ones.
    EXPECT_EQ(controller->GetArea(0)->GetSurfaceName(), "Grass_Surface02");
    EXPECT_GT(controller->GetArea(0)->GetEyeDistance(), controller->GetArea(1)->GetEyeDistance());
    Surface(1).GetWorldMatrix()._41 = -0.0f;
    Surface(0).GetWorldMatrix()._41 = 300.0f;
    controller->Render();
    EXPECT_EQ(controller->GetArea(0)->GetSurfaceName(), "Grass_Surface01");
    Surface(0).GetWorldMatrix()._41 = 0.0f;
}

TEST_F(GrassDrawTest, TheShaderRouteDrawsEverySubAreaWithThePlainShader)
{
    MakeController();
    GrassArea* area = Area("Grass_Surface01");
    const auto draws = RenderAndLog();
    const int subAreas = 2 * area->GetSubAreaCount();
    // One draw call per sub area, summed over both areas. No sub area is dropped, as frustum
    // culling is off and the whole field lies within the draw distance.
    EXPECT_EQ(static_cast<int>(draws.size()),
              controller->GetArea(0)->GetSubAreaCount() + controller->GetArea(1)->GetSubAreaCount());
    EXPECT_EQ(area->GetDrawnCount(), area->GetSubAreaCount());
    (void)subAreas;
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.front()[0], reinterpret_cast<uintptr_t>(controller->GetVertexShader()));
    // Setting a vertex format code belongs to the fixed-function route. Its absence shows that the
    // shader route ran with the vertex declaration.
    EXPECT_EQ(Calls(D3D9Call::SetFVF), 0u);
    // Each saved level of states must be popped by the end of the frame. One left open would make
    // a later restore bring back the wrong values.
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

TEST_F(GrassDrawTest, ShadowsWithoutATextureTakeTheShaderRoute)
{
    MakeController();
    // The switch alone is not enough: no area has been given a projection texture, so the plain
    // shader must still be chosen.
    Set("Grass.UseProjectionShadows", 1.0f);
    RenderAndLog();
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.front()[0], reinterpret_cast<uintptr_t>(controller->GetVertexShader()));
}

TEST_F(GrassDrawTest, OnePassShadowsUseTheShadowShaderAndTheProjectionMatrix)
{
    MakeController();
    Set("Grass.UseProjectionShadows", 1.0f);
    IDirect3DTexture9* shadow = nullptr;
    // The texture's content is left unset because the tests look at states and calls, not at
    // pixels. It only has to exist for the shadow route to be taken.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shadow, nullptr), D3D_OK);
    D3DXMATRIX projection;
    D3DXMatrixScaling(&projection, 2.0f, 3.0f, 4.0f);
    for (int i = 0; i < controller->GetAreaCount(); ++i) {
        controller->GetArea(i)->SetProjectionTexture(shadow);
        controller->GetArea(i)->SetProjectionMatrix(projection);
    }
    RenderAndLog();
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.front()[0],
              reinterpret_cast<uintptr_t>(controller->GetProjectionShadowsVertexShader()));
    float c27[16]{};
    device->GetVertexShaderConstantF(27, c27, 4);
    // Different scales on the diagonal let each register be told apart: elements 0, 5, 10 and 15
    // are x of c27, y of c28, z of c29 and w of c30. A diagonal matrix equals its transpose, so
    // this says nothing about row or column order.
    EXPECT_EQ(c27[0], 2.0f);
    EXPECT_EQ(c27[5], 3.0f);
    EXPECT_EQ(c27[10], 4.0f);
    EXPECT_EQ(c27[15], 1.0f);

    // Everything happens in a single pass: the shadow is subtracted in stage 1, later stages
    // multiply the light back in, and stage 5 ends the chain. A stage left enabled there would
    // change the result.
    EXPECT_EQ(StageAtFirstDraw(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SUBTRACT));
    EXPECT_EQ(StageAtFirstDraw(3, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(StageAtFirstDraw(4, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE4X));
    EXPECT_EQ(StageAtFirstDraw(4, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(StageAtFirstDraw(5, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    // After the frame the states must be back at the Direct3D defaults, where stage 0 modulates
    // and the higher stages are disabled.
    for (DWORD stage = 0; stage < 6; ++stage)
        EXPECT_EQ(manager->GetTextureStageState(stage, D3DTSS_COLOROP),
                  stage == 0 ? static_cast<DWORD>(D3DTOP_MODULATE) : static_cast<DWORD>(D3DTOP_DISABLE))
            << "restored: " << stage;
    // The areas are made to drop the texture before the test releases its reference, so that none
    // of them is left with a pointer to a dead object.
    for (int i = 0; i < controller->GetAreaCount(); ++i)
        controller->GetArea(i)->SetProjectionTexture(nullptr);
    shadow->Release();
}

TEST_F(GrassDrawTest, TwoPassesNeedBothShadersElseTheFixedFunctionRoute)
{
    // Breaks the shadow shader alone. The plain one still loads, which shows that a single missing
    // shader is enough to rule out the two-pass route.
    WriteShaderFile("GrassProjShadowsFogLinear.vsh", "vs.1.1\nfrobnicate r0, v0\n");
    MakeController();
    Set("Grass.UseProjectionShadows", 1.0f);
    Set("Grass.UseDoublePassRendering", 1.0f);
    IDirect3DTexture9* shadow = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shadow, nullptr), D3D_OK);
    for (int i = 0; i < controller->GetAreaCount(); ++i)
        controller->GetArea(i)->SetProjectionTexture(shadow);
    const auto draws = RenderAndLog();
    EXPECT_FALSE(draws.empty());
    const auto fvfs = CallArgs(D3D9Call::SetFVF);
    ASSERT_FALSE(fvfs.empty());
    // 0x10102 is the position flag 0x2, one texture coordinate set 0x100 and the flag 0x10000 that
    // gives that set three floats. It describes the same 24 bytes as the declaration.
    EXPECT_EQ(fvfs.front()[0], static_cast<uint64_t>(0x10102));

    // With both shaders every sub area is drawn twice.
    std::filesystem::remove(shaderFolder.Path() / "GrassProjShadowsFogLinear.vsh");
    const auto twice = RenderAndLog();
    EXPECT_EQ(twice.size(), 2 * draws.size());
    EXPECT_EQ(Calls(D3D9Call::SetFVF), 0u);
    for (int i = 0; i < controller->GetAreaCount(); ++i)
        controller->GetArea(i)->SetProjectionTexture(nullptr);
    shadow->Release();
}

TEST_F(GrassDrawTest, SubAreasAtOrBeyondTheDrawDistanceAreSkippedAndStartIndicesCountThem)
{
    MakeController();
    GrassArea* area = Area("Grass_Surface01");
    // Works out the sub areas' eye distances ahead of the frame, from the same camera position
    // that Render uses. The expected list below can then be built from the same numbers.
    area->SetViewPosition(
        D3DXVECTOR3(camera->GetPosition()[0], camera->GetPosition()[1], camera->GetPosition()[2]));
    std::vector<float> distances;
    for (int i = 0; i < area->GetSubAreaCount(); ++i)
        distances.push_back(area->GetSubArea(i)->GetEyeDistance());
    std::vector<float> sorted = distances;
    std::sort(sorted.begin(), sorted.end());
    // The limit is exactly the distance of one sub area, so the test also covers equality: that
    // sub area must be skipped. With 25 different distances, sorted[12] would let 12 through.
    const float limit = sorted[sorted.size() / 2];
    // No distance is below zero, so the other area draws nothing and the log holds the calls of
    // the tested area alone.
    Area("Grass_Surface02")->SetMaxDrawDistance(0.0f);
    area->SetMaxDrawDistance(limit);
    // Frustum culling off: the visible flags are not consulted.
    const auto draws = RenderAndLog();

    const UINT start = area->GetIndexRange()->GetStartIndex();
    std::vector<uint64_t> expected;
    int32_t groups = 0;
    for (int i = 0; i < area->GetSubAreaCount(); ++i) {
        if (distances[static_cast<size_t>(i)] < limit)
            expected.push_back(start + static_cast<uint64_t>(groups * area->GetIndicesPerBladeGroup()));
        // Added for skipped sub areas too, since their indices still take up space in the buffer.
        // If three sub areas hold 4, 5 and 6 groups and the second is skipped, the third still
        // starts 9 groups in.
        groups += area->GetSubArea(i)->GetBladeCount();
    }
    ASSERT_EQ(draws.size(), expected.size());
    ASSERT_LT(expected.size(), static_cast<size_t>(area->GetSubAreaCount()));
    for (size_t i = 0; i < draws.size(); ++i) {
        // Arguments of DrawIndexedPrimitive: 1 is the base vertex, 3 the vertex count and 4 the
        // start index. The indices already count from the start of the vertex buffer, hence a base
        // of 0, and the count covers the whole area and not just the sub area.
        EXPECT_EQ(draws[i][4], expected[i]) << i;
        EXPECT_EQ(draws[i][1], 0u) << "base vertex";
        EXPECT_EQ(draws[i][3], static_cast<uint64_t>(area->GetTotalVertices()));
    }
    EXPECT_EQ(area->GetDrawnCount(), static_cast<int32_t>(expected.size()));
}

TEST_F(GrassDrawTest, FrustumCullingSkipsAnAreaOutOfView)
{
    MakeController();
    // Culling is switched on after the controller is made, so the setting has to reach the
    // existing areas through the tuning handlers.
    Set("Grass.UseFrustumCulling", 1.0f);
    EXPECT_FALSE(RenderAndLog().empty());
    EXPECT_TRUE(Area("Grass_Surface01")->IsVisible());
    // The second field lies 170 to the right of the camera's narrow view.
    EXPECT_FALSE(Area("Grass_Surface02")->IsVisible());
    EXPECT_EQ(Area("Grass_Surface02")->GetDrawnCount(), 0);
}

TEST_F(GrassDrawTest, ConstantsHoldTheTablesValues)
{
    MakeController();
    controller->SetFog(TFogRecord{kFogColor, 3, 0, 0.25f, 100.0f, 300.0f});
    Set("Grass.MaxDrawDistance", 2500.0f);
    controller->Render();
    // The constants of the area drawn last remain.
    GrassArea* area = Area("Grass_Surface01");
    // Constant registers keep whatever was written last. Drawing this area once more on its own
    // makes sure that they hold its values and not those of the other area.
    area->Render(0);
    float c[39 * 4]{};
    ASSERT_EQ(device->GetVertexShaderConstantF(0, c, 39), D3D_OK);
    auto reg = [&c](int r) { return std::vector<float>(c + r * 4, c + r * 4 + 4); };
    SurfaceNet* net = area->GetSurface();
    const D3DXVECTOR3 position = area->GetObjectPosition();
    // c20 holds the reciprocals of the net's size, which turn a position on the field into a 0 to
    // 1 range, and the net's top height relative to the object, raised by 1. c21 holds the net's
    // far corner, also relative to the object.
    EXPECT_EQ(reg(20), (std::vector<float>{1.0f / net->GetNet().GetSizeX(), 1.0f / net->GetNet().GetSizeY(),
                                           net->GetMaxHeight() - position.z + 1.0f, 0.0f}));
    EXPECT_EQ(reg(21),
              (std::vector<float>{net->GetMaxX() - position.x, net->GetMaxY() - position.y, 0.0f, 0.0f}));
    // c22 is fog start, fog end, the reciprocal of the range and the density: 1 / (300 - 100) = 1
    // / 200.
    EXPECT_EQ(reg(22), (std::vector<float>{100.0f, 300.0f, 1.0f / 200.0f, 0.25f}));
    // The same pattern for the draw distance: 0.001 is 1 / (2500 - 1500), so the shader can scale
    // a distance within that last stretch without dividing.
    EXPECT_EQ(reg(37), (std::vector<float>{1500.0f, 0.001f, 2500.0f, 2500.0f}));
    EXPECT_EQ(reg(0), (std::vector<float>{0.0f, 0.5f, 1.0f, 2.0f}));

    // Direct3D matrices multiply row vectors, so the order is world, then view, then projection.
    D3DXMATRIX worldView = Surface(0).GetWorldMatrix() * *manager->GetTransform(D3DTS_VIEW);
    D3DXMATRIX worldViewProjection = worldView * *manager->GetTransform(D3DTS_PROJECTION);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // Row and column are swapped because the registers hold the transposed matrix. Each
            // output component is then one four-part dot product of the position with a register,
            // c23 to c26 for world-view and c4 to c7 for the full product.
            EXPECT_FLOAT_EQ(c[(23 + row) * 4 + column], worldView.m[column][row]) << row << column;
            EXPECT_FLOAT_EQ(c[(4 + row) * 4 + column], worldViewProjection.m[column][row]) << row << column;
        }
}

TEST_F(GrassDrawTest, TheShaderRouteSetsItsStagesAndPopStatesRestoresThem)
{
    MakeController();
    const DWORD blendBefore = manager->GetRenderState(D3DRS_ALPHABLENDENABLE);
    const DWORD lightingBefore = manager->GetRenderState(D3DRS_LIGHTING);
    RenderAndLog();
    EXPECT_EQ(StageAtFirstDraw(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE4X));
    EXPECT_EQ(StageAtFirstDraw(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(StageAtFirstDraw(1, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_CURRENT));
    EXPECT_EQ(StageAtFirstDraw(1, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(StageAtFirstDraw(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    // 3 is the default for stage 3, and it must hold both during the draw and after it. The shadow
    // route uses that stage, and this one must not leave another coordinate set selected.
    EXPECT_EQ(StageAtFirstDraw(3, D3DTSS_TEXCOORDINDEX), 3u);
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHABLENDENABLE), blendBefore);
    EXPECT_EQ(manager->GetRenderState(D3DRS_LIGHTING), lightingBefore);
    EXPECT_EQ(manager->GetTextureStageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(manager->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX), 3u);
    EXPECT_EQ(SamplerState(1, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
}

TEST_F(GrassDrawTest, DebugInfoDrawsNetsBoxesAndTheDrawnCounts)
{
    MakeController();
    // The overlay text shows how many sub areas were drawn, and that count comes from the last
    // frame, so a frame has to be rendered first.
    controller->Render();
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // The overlay is a single shared object that may already hold lines, so the test measures the
    // growth and not the total.
    const size_t start = overlay->GetLines().GetVertexCount();
    controller->DrawDebugInfo();
    size_t expected = 0;
    // A box has 12 edges and each edge is a line with 2 end points.
    constexpr size_t kBoxLineVertices = 24;
    for (int i = 0; i < controller->GetAreaCount(); ++i) {
        const GrassArea& area = *controller->GetArea(i);
        const RegularNet& net = area.GetSurface()->GetNet();
        size_t links = 0;
        for (int node = 0; node < net.GetFlatNodeCount(); ++node)
            links += static_cast<size_t>(net.GetFlatNode(node)->GetLinkCount());
        // The controller and the area each draw the net.
        expected += 2 * 2 * links + kBoxLineVertices * (1 + static_cast<size_t>(area.GetSubAreaCount()));
    }
    EXPECT_EQ(overlay->GetLines().GetVertexCount() - start, expected);
    const auto& texts = overlay->GetMainText().GetTexts();
    for (int i = 0; i < controller->GetAreaCount(); ++i) {
        const GrassArea& area = *controller->GetArea(i);
        const std::string line =
            area.GetSurfaceName() + " Rendered sub areas: " + std::to_string(area.GetDrawnCount());
        // The text cache puts positions on pixel centres.
        const float y = 100.5f + 20.0f * static_cast<float>(i);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& entry) {
            return entry.text == line && entry.x == 400.5f && entry.y == y;
        })) << line;
    }
}

TEST_F(GrassDrawTest, SortTrianglesOrdersEachSubAreaByDistance)
{
    MakeController();
    GrassArea* area = Area("Grass_Surface01");
    // The sort is checked here on 16-bit indices. 100 groups of 60 vertices stay well below 65536,
    // so the narrow format is chosen although the device allows more.
    ASSERT_EQ(area->GetIndexSize(), 2);
    const std::vector<uint32_t> before = Indices(*area);
    const D3DXVECTOR3 point(-100.0f, -100.0f, 0.0f);
    controller->SortTriangles(point, true);
    const std::vector<uint32_t> after = Indices(*area);
    const std::vector<BladeVertex> vertices = Vertices(*area);
    const D3DXMATRIX& world = area->GetParams().grassSurface->GetWorldMatrix();
    // Vertices are stored relative to the surface object, while the sort point is in world space,
    // so each position goes through the world matrix before it is measured.
    auto distance = [&](uint32_t index) {
        D3DXVECTOR3 position(vertices[index].x, vertices[index].y, vertices[index].z);
        D3DXVec3TransformCoord(&position, &position, &world);
        const D3DXVECTOR3 between = position - point;
        return D3DXVec3Length(&between);
    };
    size_t first = 0;
    for (int s = 0; s < area->GetSubAreaCount(); ++s) {
        // Sorting stays within a sub area's own index range. A triangle moved across the border
        // would be drawn or culled with the wrong sub area.
        const size_t count =
            static_cast<size_t>(area->GetSubArea(s)->GetBladeCount() * area->GetIndicesPerBladeGroup());
        std::vector<std::array<uint32_t, 3>> was, now;
        // Starts at the largest float so that the first triangle passes. From then on the distance
        // may not rise, which means far to near, with a small margin for rounding.
        float last = FLT_MAX;
        for (size_t i = first; i < first + count; i += 3) {
            was.push_back({before[i], before[i + 1], before[i + 2]});
            now.push_back({after[i], after[i + 1], after[i + 2]});
            // The sort key is the mean of the three corner distances, for example (10 + 11 + 15) /
            // 3 = 12.
            const float key = (distance(after[i]) + distance(after[i + 1]) + distance(after[i + 2])) / 3.0f;
            EXPECT_LE(key, last + 1e-3f) << s;
            last = key;
        }
        // The lists of triangles are sorted for the comparison, but not the three indices inside a
        // triangle. The test therefore also fails if sorting changes the order of a triangle's
        // corners.
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(was, now) << "the same triangles in sub area " << s;
        first += count;
    }
    // Sorting changes the indices in system memory. The range must be marked as not uploaded, or
    // the device would go on drawing the old order.
    EXPECT_FALSE(area->GetIndexRange()->IsUploaded()) << "marked for upload";
}

TEST_F(GrassDrawTest, TwoPassStatesFollowTheTableAndAreRestored)
{
    MakeController();
    scene->SetAmbient(0xFF405060);
    Set("Grass.UseProjectionShadows", 1.0f);
    Set("Grass.UseDoublePassRendering", 1.0f);
    IDirect3DTexture9* shadow = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shadow, nullptr), D3D_OK);
    GrassArea* area = Area("Grass_Surface01");
    // One area has the shadow texture and the other is kept from drawing by its zero distance. The
    // log then holds the two passes of a single area.
    area->SetProjectionTexture(shadow);
    Area("Grass_Surface02")->SetMaxDrawDistance(0.0f);
    const auto draws = RenderAndLog();
    // The first pass goes over all sub areas before the second begins. With n sub areas, draws 0
    // to n - 1 are the first pass and draw n opens the second.
    const auto passTwo = static_cast<size_t>(area->GetSubAreaCount());
    ASSERT_EQ(draws.size(), 2 * passTwo);
    struct Case {
        size_t draw;
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // The first pass writes the grass with alpha test and no blending. The second blends with
    // destination colour and source colour, which gives source x destination twice over: a source
    // of 0.5 leaves the picture as it is, and a darker one shades it.
    const Case states[] = {
        {0, D3DRS_LIGHTING, TRUE},
        {0, D3DRS_AMBIENT, 0xFF405060},
        {0, D3DRS_CULLMODE, D3DCULL_NONE},
        {0, D3DRS_ALPHATESTENABLE, TRUE},
        {0, D3DRS_ALPHABLENDENABLE, FALSE},
        {0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {passTwo, D3DRS_ALPHABLENDENABLE, TRUE},
        {passTwo, D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
        {passTwo, D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR},
    };
    for (const Case& c : states)
        EXPECT_EQ(RenderStateAtDraw(c.draw, c.state), c.value) << c.draw << " state " << c.state;
    struct StageCase {
        size_t draw;
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    // The first pass needs stage 0 alone. The second chains stages 0 to 3 to subtract the shadow,
    // and stage 4 must be disabled to end the chain.
    const StageCase stages[] = {
        {0, 0, D3DTSS_COLOROP, D3DTOP_MODULATE},       {0, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, 1, D3DTSS_COLOROP, D3DTOP_DISABLE},        {passTwo, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {passTwo, 1, D3DTSS_COLOROP, D3DTOP_SUBTRACT}, {passTwo, 2, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {passTwo, 2, D3DTSS_COLOROP, D3DTOP_SUBTRACT}, {passTwo, 3, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {passTwo, 3, D3DTSS_COLORARG1, D3DTA_CURRENT}, {passTwo, 4, D3DTSS_COLOROP, D3DTOP_DISABLE},
    };
    for (const StageCase& c : stages)
        EXPECT_EQ(StageAtDraw(c.draw, c.stage, c.type), c.value)
            << c.draw << " stage " << c.stage << " " << c.type;
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_GE(shaders.size(), 2u);
    // The plain shader must be set first and the shadow shader second. The other way round, the
    // shading pass would be blended before there is any grass to darken.
    EXPECT_EQ(shaders[0][0], reinterpret_cast<uintptr_t>(controller->GetVertexShader()));
    EXPECT_EQ(shaders[1][0], reinterpret_cast<uintptr_t>(controller->GetProjectionShadowsVertexShader()));
    for (D3DRENDERSTATETYPE state : kCheckedRenderStates)
        EXPECT_EQ(manager->GetRenderState(state), renderBefore.at(state)) << "restored " << state;
    EXPECT_EQ(SamplerState(1, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    area->SetProjectionTexture(nullptr);
    shadow->Release();
}

// Repeats the draw setup on a device that reports vertex shader version 1.0. The caps have to be
// lowered in the configuration, so that the device already has the low version when the controller
// asks about it.
class GrassWithoutShadersTest : public GrassDrawTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        for (auto& adapter : config.adapters)
            adapter.caps.VertexShaderVersion = D3DVS_VERSION(1, 0);
    }
};

TEST_F(GrassWithoutShadersTest, NoShaderNoMessageAndTheFixedFunctionRoute)
{
    MakeController();
    const TuningTest::LogCapture log;
    // Lack of hardware support is no error: the getters return null and nothing is logged, unlike
    // a missing or broken shader file, which is reported at each request.
    EXPECT_EQ(controller->GetVertexShader(), nullptr);
    EXPECT_EQ(controller->GetProjectionShadowsVertexShader(), nullptr);
    const auto draws = RenderAndLog();
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(static_cast<int>(draws.size()),
              Area("Grass_Surface01")->GetSubAreaCount() + Area("Grass_Surface02")->GetSubAreaCount());
    const auto fvfs = CallArgs(D3D9Call::SetFVF);
    ASSERT_FALSE(fvfs.empty());
    EXPECT_EQ(fvfs.front()[0], static_cast<uint64_t>(GrassArea::kBladeFVF));
    EXPECT_EQ(GrassArea::kBladeFVF, 0x10102u);
    const auto worlds = CallArgs(D3D9Call::SetTransform);
    // Without a shader there are no matrix constants, so the world matrix must reach the device as
    // a transform, or the grass would be drawn at the wrong place.
    EXPECT_TRUE(
        std::any_of(worlds.begin(), worlds.end(), [](const auto& args) { return args[0] == D3DTS_WORLD; }));
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

} // namespace
