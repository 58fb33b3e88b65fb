// The pond's effect: compilation from the main storage, the parameters it keeps equal to
// its fields, the per-frame values and the failures it survives.
#include "WaterfallPondFixture.h"

#include "Engine/Scene/LightManager.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include <regex>

using namespace WaterTest;

namespace {

using TuningTest::LogCapture;

// Draws whole frames with the pond and checks its effect through parameter values, the log, draw
// counts and device states. The pond compiles in the first RenderFrame after SetUpPond, so changed
// effect files and early settings must come before that frame, and parameters can be read only
// after it. A failed compile is kept until OnLostDevice asks for a rebuild. Tests that compare
// several set-ups make a new pond for each, so nothing compiled earlier carries over.
class WaterfallPondEffectTest : public PondFixture {
public:
    // RenderFrame is called through this public method because DrawsOfOneFrame is a free function
    // and cannot reach the fixture's protected members.
    HRESULT RenderPondFrame() { return RenderFrame(); }
};

// Values given before the compile and after it reach the effect alike.
TEST_F(WaterfallPondEffectTest, ValuesSetBeforeAndAfterTheCompileAgree)
{
    auto setValues = [](CWaterfallPond& target, IDirect3DTexture9* bump) {
        target.SetProjectionScale(1.0f, 1.0f, 1.0f, 1.0f);
        target.SetProjectionShift(0.1f, 0.2f);
        target.SetFogDensity(0.001f);
        target.SetFogColor(0.25f, 0.5f, 0.75f);
        target.SetFresnelPow(5.0f);
        target.SetRefractShadeColor(D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        target.SetBumpTexture(bump, 0);
    };
    SetUpPond("water.fx", true, flat);
    // No effect exists yet, so the pond has to keep these values in its fields and hand them over
    // when it compiles.
    setValues(*pond, waves);
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();

    // Several values change on the way: x and y of the scale are halved, the y shift changes sign,
    // and the density is squared, 0.001 * 0.001 = 0.000001. The fog colour gets an alpha of 1.
    const std::pair<EWaterParameter, D3DXVECTOR4> expected[] = {
        {EWaterParameter::ProjectionScale, {0.5f, 0.5f, 1.0f, 1.0f}},
        {EWaterParameter::ProjectionShift, {0.1f, -0.2f, 0.0f, 0.0f}},
        {EWaterParameter::FogDensity2, {0.000001f, 0.0f, 0.0f, 0.0f}},
        {EWaterParameter::FogColor, {0.25f, 0.5f, 0.75f, 1.0f}},
        {EWaterParameter::FresnelPow, {5.0f, 0.0f, 0.0f, 0.0f}},
        {EWaterParameter::RefractShadeColor, {0.1f, 0.2f, 0.3f, 1.0f}},
    };
    auto check = [&](const char* when) {
        for (const auto& [parameter, value] : expected) {
            const D3DXVECTOR4 actual = EffectVector(parameter);
            // The tolerance has to be far below the squared density of 0.000001, or a density of
            // zero would pass as well.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(actual[i], value[i], 1e-9f)
                    << when << ": " << kWaterParameterSemantics[static_cast<size_t>(parameter)] << "[" << i
                    << "]";
        }
        IDirect3DBaseTexture9* bound = nullptr;
        pond->GetEffect()->GetTexture(pond->GetParameterHandle(EWaterParameter::TextureBump), &bound);
        EXPECT_EQ(bound, waves) << when;
        // GetTexture adds a reference for the caller, and it must be released here.
        if (bound != nullptr)
            bound->Release();
    };
    check("set before the compile");

    setValues(*pond, flat);
    // Moves the density and, with the line before, the bump texture away from the expected values.
    // Without that the second check would pass on what the compile had left in the effect.
    pond->SetFogDensity(0.5f);
    setValues(*pond, waves);
    check("set after the compile");
}

TEST_F(WaterfallPondEffectTest, TheRefractionTextureHasAHandleOnlyWithRefraction)
{
    for (const bool refraction : {true, false}) {
        // A new pond each turn, so the second compile cannot reuse handles from the first.
        pond = std::make_unique<CWaterfallPond>();
        SetUpPond("MarlowenWater.fx", refraction, flat);
        ASSERT_EQ(RenderFrame(), S_OK);
        ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();
        EXPECT_EQ(pond->GetParameterHandle(EWaterParameter::TextureRefraction) != nullptr, refraction);
        EXPECT_EQ(pond->GetParameterHandle(EWaterParameter::TextureDepth) != nullptr, refraction);
        // Only while the specular planar texture is on is its handle fetched.
        EXPECT_EQ(pond->GetParameterHandle(EWaterParameter::TextureSpecular), nullptr);
    }
}

TEST_F(WaterfallPondEffectTest, ASyntaxErrorIsLoggedOnceAndNothingIsDrawnUntilTheDeviceIsReset)
{
    std::string text =
        ReadFile(TestSupport::DataFolder() / ".." / ".." / "resources" / "effects" / "water.fx");
    // An unclosed parameter list in front of the technique stops the compile, while the rest of
    // the file stays as shipped.
    text.insert(text.find("technique main"), "float4 broken(\n");
    WriteStorageFile("water.fx", text);
    SetUpPond("water.fx", false, flat);
    const LogCapture log;
    // The counter keeps running over the device's life, so only its difference tells what these
    // frames drew.
    const uint64_t drawsBefore = Platform::GetDeviceStats(device).indexedDrawCalls;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(pond->GetEffect(), nullptr);
    EXPECT_FALSE(pond->GetCompileErrors().empty());
    // The compiler's own text may be anything up to the line end; only the pond's part of the
    // message is fixed.
    const std::regex failure(R"(FAILED to compile effect water\.fx \(E_FAIL\): [^\n]*\n)");
    const std::string text3 = log.Text();
    // Counts matches in the log of all three frames: one means that the failed compile was not
    // tried again every frame.
    EXPECT_EQ(
        std::distance(std::sregex_iterator(text3.begin(), text3.end(), failure), std::sregex_iterator()), 1)
        << text3;
    EXPECT_EQ(Platform::GetDeviceStats(device).indexedDrawCalls, drawsBefore);

    // After a device loss the next frame compiles again: with the file mended, it draws.
    std::filesystem::remove(folder.Path() / "water.fx");
    // Removing the file is not enough, as the pond tries a failed compile again only once it needs
    // a rebuild.
    pond->OnLostDevice();
    EXPECT_TRUE(pond->NeedsRebuild());
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_NE(pond->GetEffect(), nullptr);
    // The error text of the failed compile must not outlive the successful one.
    EXPECT_TRUE(pond->GetCompileErrors().empty());
}

TEST_F(WaterfallPondEffectTest, AMissingFileFailsTheCompileWithoutReading)
{
    SetUpPond("NoSuchWater.fx", false, flat);
    const LogCapture log;
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(pond->GetEffect(), nullptr);
    // Nothing follows the colon, because there was no source for the compiler to complain about.
    EXPECT_EQ(log.Text(), "FAILED to compile effect NoSuchWater.fx (E_FAIL): \n");
}

// Drawn water: indexed draws of one frame (without refraction the depth pass draws nothing).
uint64_t DrawsOfOneFrame(WaterfallPondEffectTest& test, IDirect3DDevice9* device)
{
    // Taken right before the frame, so draws of earlier frames do not count.
    const uint64_t before = Platform::GetDeviceStats(device).indexedDrawCalls;
    EXPECT_EQ(test.RenderPondFrame(), S_OK);
    return Platform::GetDeviceStats(device).indexedDrawCalls - before;
}

TEST_F(WaterfallPondEffectTest, ASpecularLightTheSceneCannotFeedIsDroppedWithOneMessage)
{
    // A light system without lights and no light system at all are told apart by their messages,
    // but both end with the light switched off.
    struct LightCase {
        bool withSystem;
        const char* message;
    };
    for (const LightCase& lights :
         {LightCase{true,
                    "Error: WaterfallPond effect needs to setup light parameters but scene (LightSystem) "
                    "hasn't light sources.\n"},
          LightCase{false, "Error: WaterfallPond need to set light system.\n"}}) {
        SCOPED_TRACE(lights.message);
        LightManager empty;
        // The case before has switched the light off in its pond, so each case needs its own.
        pond = std::make_unique<CWaterfallPond>();
        SetUpPond("MarlowenWater.fx", false, flat);
        pond->EnableSpecularLight();
        pond->SetLightSystem(lights.withSystem ? &empty : nullptr);
        const LogCapture log;
        // The effect was compiled with the light pass, and the missing light is noticed only while
        // this frame is drawn. That is why the first frame still has two draws.
        EXPECT_EQ(DrawsOfOneFrame(*this, device), 2u); // the water and its specular pass
        EXPECT_FALSE(pond->IsSpecularLightOn());
        EXPECT_EQ(DrawsOfOneFrame(*this, device), 1u); // compiled again without the light pass
        EXPECT_EQ(DrawsOfOneFrame(*this, device), 1u);
        // Three frames, one message: once the light is off, it is not looked for again.
        EXPECT_EQ(log.Text(), lights.message);
    }
}

TEST_F(WaterfallPondEffectTest, TheFirstActiveLightFeedsTheLightPass)
{
    // The list of active lights has to be up to date before the frame, since the pond takes its
    // light from there.
    scene->GetLightManager()->Update();
    ASSERT_GT(scene->GetLightManager()->GetActiveLightCount(), 0);
    SetUpPond("water.fx", false, flat);
    pond->EnableSpecularLight();
    pond->SetLightSystem(scene->GetLightManager());
    const LogCapture log;
    // One draw for the water and one for its specular pass, which stays on because a light was
    // found.
    EXPECT_EQ(DrawsOfOneFrame(*this, device), 2u);
    EXPECT_TRUE(pond->IsSpecularLightOn());
    EXPECT_EQ(log.Text(), "");
    const D3DXVECTOR4 colour = EffectVector(EWaterParameter::LightColor);
    EXPECT_EQ(colour, D3DXVECTOR4(1.0f, 0.9f, 0.8f, 1.0f));
    EXPECT_EQ(EffectVector(EWaterParameter::LightPosition), D3DXVECTOR4(100.0f, -100.0f, 200.0f, 1.0f));
}

TEST_F(WaterfallPondEffectTest, ALayerWithoutItsParameterStaysStillAndOffsetsKeepTheirFraction)
{
    std::string text =
        ReadFile(TestSupport::DataFolder() / ".." / ".." / "resources" / "effects" / "water.fx");
    const std::string declaration = "float4 bumpDispl2 : BumpTexCoordDispl2;\n";
    ASSERT_NE(text.find(declaration), std::string::npos);
    text.erase(text.find(declaration), declaration.size());
    // 13 is the length of the replaced name. The shader now uses the first layer's offset there,
    // so it compiles without the parameter that was taken out.
    text.replace(text.find("bumpDispl2.xy"), 13, "bumpDispl1.xy");
    WriteStorageFile("water.fx", text);
    SetUpPond("water.fx", false, flat);
    pond->SetBumpSpeed(0, 3.0f, -0.5f);
    pond->SetBumpSpeed(1, 1.0f, 1.0f);
    pond->SetBumpSpeed(2, 0.1f, 0.0f);
    // Layers are numbered 0 to 2; an index past them must be ignored without harm to the others.
    pond->SetBumpSpeed(3, 9.0f, 9.0f); // no such layer
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();
    EXPECT_EQ(pond->GetParameterHandle(EWaterParameter::BumpTexCoordDispl2), nullptr);
    // Two frames of 0.25 s: 1.5 and -0.25 keep their fractions 0.5 and 0.75.
    EXPECT_NEAR(pond->GetBumpDisplacement(0).x, 0.5f, 1e-6f);
    // The fraction is counted upwards from the next lower whole number, so -0.25 becomes 0.75 and
    // not -0.25.
    EXPECT_NEAR(pond->GetBumpDisplacement(0).y, 0.75f, 1e-6f);
    // At a speed of 1 it would stand at 0.5 by now, but layer 1 belongs to the parameter that was
    // removed and does not move.
    EXPECT_EQ(pond->GetBumpDisplacement(1), D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_NEAR(pond->GetBumpDisplacement(2).x, 0.05f, 1e-6f);
    // The effect receives the wrapped offsets, not the running sums of 1.5 and -0.25.
    const D3DXVECTOR4 layer1 = EffectVector(EWaterParameter::BumpTexCoordDispl1);
    EXPECT_NEAR(layer1.x, 0.5f, 1e-6f);
    EXPECT_NEAR(layer1.y, 0.75f, 1e-6f);
}

TEST_F(WaterfallPondEffectTest, StencilStatesAreSetOnlyWhileTheStencilIsOn)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    SetUpPond("MarlowenWater.fx", false, flat);
    ASSERT_EQ(RenderFrame(), S_OK);
    // With the stencil off the states still have Direct3D's default values, so the pond has not
    // touched them.
    EXPECT_EQ(manager.GetRenderState(D3DRS_STENCILFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
    EXPECT_EQ(manager.GetRenderState(D3DRS_STENCILREF), 0u);

    manager.SetRenderState(D3DRS_STENCILENABLE, TRUE);
    ASSERT_EQ(RenderFrame(), S_OK);
    // GREATER compares the reference with the stored value: 1 > 0 passes and 1 > 1 does not, so
    // water is drawn only where the stencil holds 0.
    EXPECT_EQ(manager.GetRenderState(D3DRS_STENCILFUNC), static_cast<DWORD>(D3DCMP_GREATER));
    EXPECT_EQ(manager.GetRenderState(D3DRS_STENCILREF), 1u);
    EXPECT_EQ(manager.GetRenderState(D3DRS_STENCILMASK), 0xFFu);
    // Drawing the water leaves the stencil's contents as they were.
    EXPECT_EQ(manager.GetRenderState(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_KEEP));
    // The device manager is a single shared instance, so the state is put back for whatever runs
    // next.
    manager.SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

// The depth pass binds the depth shader through the manager's cache; the water's effect
// unbinds it behind the cache's back and puts back what it found. The next pass with that
// shader must still bind it.
TEST_F(WaterfallPondEffectTest, APassWithAVertexShaderDrawnAfterTheWaterBindsItsShader)
{
    // Refraction is on, because the depth pass has to draw before the water for the shader to be
    // in the cache.
    SetUpPond("MarlowenWater.fx", true, flat);
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr);
    Effect* depthEffect = EffectManager::GetInstance(Storage::GetMainStorage())->GetWaterDepthEffect();
    ASSERT_NE(depthEffect, nullptr);
    Technique technique = depthEffect->GetTechnique(0);
    auto& hooks = Platform::GetD3D9TestHooks();
    // Recording starts after the frame, so the shaders bound while drawing the pond are not taken
    // for the bind this test looks for.
    hooks.EnableCallLog();
    CDeviceManager::GetInstance()->PushStates();
    technique.ApplyPass(0);
    CDeviceManager::GetInstance()->PopStates();
    bool boundShader = false;
    // Calls with a null shader only unbind, so they do not count as a bind.
    for (const Platform::D3D9CallRecord& record : hooks.CallLog())
        boundShader |= record.call == Platform::D3D9Call::SetVertexShader && record.args[0] != 0;
    // Switched off only after the records have been read; the hooks are shared and must not go on
    // recording for later tests.
    hooks.DisableCallLog();
    EXPECT_TRUE(boundShader);
}

} // namespace
