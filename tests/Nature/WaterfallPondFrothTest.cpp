// The pond's optional layers: the projected froth (made by the build only with texture
// and projector) and the simple diffuse water's effect-variable callbacks.
#include "WaterfallPondFixture.h"

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Platform/D3D9/D3D9TestHooks.h"

using namespace WaterTest;

namespace {

// Checks when the projected froth exists and how it draws, and calls the diffuse callbacks by
// hand. The froth tests set texture and projector first, then register tuning and render one
// frame, and only then look at the material, because the build happens during rendering. Draws are
// measured as differences of the device's indexed draw counter. The diffuse test renders no frame:
// it changes tuning keys and reads the values written into fresh effect variables.
class WaterfallPondFrothTest : public PondFixture {
protected:
    // Projector and current camera are static and would outlive the test. They are cleared before
    // the base class destroys the scene from which the camera comes.
    void TearDown() override
    {
        ProjectionMap::SetProjector(nullptr);
        ProjectionMap::SetCurrentCamera(nullptr);
        PondFixture::TearDown();
    }

    uint64_t IndexedDraws() { return Platform::GetDeviceStats(device).indexedDrawCalls; }
};

TEST_F(WaterfallPondFrothTest, NoFrothWithoutTextureAndProjector)
{
    struct FrothCase {
        const char* name;
        bool texture, projector;
    };
    // Both flags set is the one combination left out here; the next test covers it.
    for (const FrothCase& test : {FrothCase{"neither", false, false}, FrothCase{"texture only", true, false},
                                  FrothCase{"projector only", false, true}}) {
        SCOPED_TRACE(test.name);
        // A control per case, so that a froth key registered by one case cannot show up in the
        // next.
        TuningControl fresh;
        pond = std::make_unique<CWaterfallPond>();
        SetUpPond("water.fx", true, waves);
        pond->SetFrothTexture(test.texture ? flat : nullptr);
        pond->SetFrothProjector(test.projector ? camera : nullptr);
        pond->RegisterTuning("Water", &fresh, true);
        ASSERT_EQ(RenderFrame(), S_OK);
        EXPECT_EQ(pond->GetFrothMaterial(), nullptr);
        EXPECT_FALSE(fresh.HasParameter("Water.Froth.Camera.Width"));
        const uint64_t draws = IndexedDraws();
        pond->DrawFroth();
        EXPECT_EQ(IndexedDraws(), draws);
        // The pond is registered with this pass's local control, so it goes before the control
        // leaves scope.
        pond.reset();
    }
}

TEST_F(WaterfallPondFrothTest, TheFrothIsProjectedThroughItsOwnMaterial)
{
    // Must come before the first frame: the froth material picks its effect from the manager's
    // list, which is rebuilt here.
    AddShippedEffect("PROJECTION.XML");
    SetUpPond("water.fx", true, waves);
    pond->SetFrothTexture(flat);
    pond->SetFrothProjector(camera);
    EXPECT_EQ(pond->GetFrothProjectorPosition(), D3DXVECTOR3(0.0f, -150.0f, 60.0f));
    pond->RegisterTuning("Water", &tuning, true);
    ASSERT_EQ(RenderFrame(), S_OK);
    Material* froth = pond->GetFrothMaterial();
    ASSERT_NE(froth, nullptr);
    EXPECT_EQ(froth->GetName(), "FrothProjectionMaterial");
    EXPECT_TRUE(froth->IsMapUsed(kSlotProjection));
    EXPECT_EQ(froth->GetEffect().GetProjectionMap().GetFirstTexture(), flat);
    EXPECT_EQ(froth->GetD3DMaterial().Diffuse.r, 1.0f);
    EXPECT_EQ(froth->GetD3DMaterial().Emissive.r, 0.0f);
    for (const char* key : {"Width", "Height"})
        EXPECT_EQ(*tuning.GetValuePtr(std::string("Water.Froth.Camera.") + key), 512.0f) << key;
    for (const char* key : {"ShiftX", "ShiftY"})
        EXPECT_EQ(*tuning.GetValuePtr(std::string("Water.Froth.Camera.") + key), 0.0f) << key;
    // The change is announced after the build, so it has to reach the existing pond; the
    // projection width checked after the draw shows that 256 got through.
    tuning.NotifyChange("Water.Froth.Camera.Width", 256.0f);
    EXPECT_EQ(pond->GetFrothCameraWidth(), 256.0f);

    // Taken before the draw to prove that every state save opened by DrawFroth is closed again.
    const uint32_t levels = CDeviceManager::GetInstance()->GetOpenSaveLevels();
    const uint64_t draws = IndexedDraws();
    pond->DrawFroth();
    EXPECT_GT(IndexedDraws(), draws) << "the surface once per pass of the froth material";
    EXPECT_EQ(CDeviceManager::GetInstance()->GetOpenSaveLevels(), levels);
    EXPECT_EQ(ProjectionMap::GetProjector(), camera);
    EXPECT_EQ(froth->GetEffect().GetProjectionMap().GetProjectionWidth(), 256.0f);
}

TEST_F(WaterfallPondFrothTest, TheSimpleDiffuseCallbacks)
{
    // The fourth flag, false in SetUpPond, is on here.
    pond->SetOptions(false, true, false, true, false);
    pond->RegisterTuning("Water", &tuning, true);
    EffectVariable alpha("DiffuseAlpha", "water");
    pond->FillDiffuseAlpha(alpha);
    EXPECT_EQ(alpha.GetType(), TVDWORD);
    EXPECT_EQ(*alpha.GetDWORD(), 0xB3000000u) << "0.7, the key's default";
    struct AlphaCase {
        float value;
        DWORD expected;
    };
    // Values are clamped to 0..1, scaled by 255 and rounded into the top byte: 0.5 gives 127.5, so
    // 128 or 0x80, while 1.5 stops at 0xFF and -0.2 at 0.
    for (const AlphaCase& test :
         {AlphaCase{1.5f, 0xFF000000u}, AlphaCase{-0.2f, 0u}, AlphaCase{0.5f, 0x80000000u}}) {
        tuning.NotifyChange("Water.Diffuse.Texture.Alpha", test.value);
        EffectVariable variable("DiffuseAlpha", "water");
        pond->FillDiffuseAlpha(variable);
        EXPECT_EQ(*variable.GetDWORD(), test.expected) << test.value;
    }

    tuning.NotifyChange("Water.Diffuse.Texture.Tiling_X", 2.0f);
    tuning.NotifyChange("Water.Diffuse.Texture.Tiling_Y", 3.0f);
    tuning.NotifyChange("Water.Diffuse.Texture.Speed_X", 0.5f);
    tuning.NotifyChange("Water.Diffuse.Texture.Speed_Y", -1.0f);
    // One update now advances the clock by 2 seconds, so the offsets are 0.5 x 2 = 1 and -1 x 2 =
    // -2.
    debugTimer.SetSpeed(2.0f);
    debugTimer.Update();
    EffectVariable transform("DiffuseTransform", "water");
    pond->FillDiffuseTextureTransform(transform);
    EXPECT_EQ(transform.GetType(), TVMatrix);
    const D3DMATRIX& m = *transform.GetMatrix();
    EXPECT_FLOAT_EQ(m._11, 2.0f);
    EXPECT_FLOAT_EQ(m._22, 3.0f);
    EXPECT_FLOAT_EQ(m._31, 1.0f) << "speed x 0.5 for 2 seconds, in the third row";
    EXPECT_FLOAT_EQ(m._32, -2.0f);
    EXPECT_FLOAT_EQ(m._41, 1.0f);
}

} // namespace
