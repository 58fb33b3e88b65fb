// The pond's tuning keys: which groups it registers under which flags, what an edit
// reaches, the shipped values, and handlers that never outlive the pond.
#include "WaterfallPondFixture.h"

using namespace WaterTest;

namespace {

// Checks which tuning keys a pond registers and what an edited value changes in it. Some tests
// register a new pond with a local TuningControl and look only at the keys; the others set the
// pond up through the fixture, register it with the fixture's tuning and render a frame, after
// which values can be read back from its effect. The quality, the options and the light are chosen
// before RegisterTuning, because the set of keys depends on them.
class WaterfallPondTuningTest : public PondFixture {
protected:
    // Dereferences the pointer without a check, so the name must be a key that exists, such as one
    // LoadDefaults has brought in.
    float Value(const std::string& name) { return *tuning.GetValuePtr(name); }
};

TEST_F(WaterfallPondTuningTest, TheAttenuationKeysFollowTheQuality)
{
    struct QualityCase {
        int32_t lowQuality;
        const char* present;
        const char* absent;
    };
    for (const QualityCase& quality :
         {QualityCase{1, "LowQuality", "HiQuality"}, QualityCase{0, "HiQuality", "LowQuality"}}) {
        SCOPED_TRACE(quality.present);
        // A new control for each case: keys left by the case before would spoil the check for the
        // absent name.
        TuningControl fresh;
        pond = std::make_unique<CWaterfallPond>();
        // Must come before RegisterTuning, which picks the key's name by the quality.
        pond->SetLowQuality(quality.lowQuality);
        pond->RegisterTuning("Water", &fresh, true);
        const std::string present = std::string("Water.Bump.Attenuation_") + quality.present + ".";
        // Nothing was loaded into this control, so 0 and 100000 are the values registration itself
        // supplies.
        EXPECT_EQ(*fresh.GetValuePtr(present + "Min"), 0.0f);
        EXPECT_EQ(*fresh.GetValuePtr(present + "Max"), 100000.0f);
        EXPECT_FALSE(fresh.HasParameter(std::string("Water.Bump.Attenuation_") + quality.absent + ".Min"));
        // The pond belongs to the fixture and would outlive the local control it has registered
        // with, so it goes first.
        pond.reset();
    }
}

TEST_F(WaterfallPondTuningTest, TheGroupsFollowTheFlags)
{
    struct FlagCase {
        const char* name;
        bool simpleDiffuse, refraction, specular;
        std::vector<const char*> present, absent;
    };
    // Simple diffuse wins over refraction: the first case asks for both and still gets no
    // refraction keys. The shade colour, in spite of its name, is there without refraction, as the
    // second case shows. The projection shift has a registration call of its own, so
    // RegisterTuning alone leaves it out.
    const FlagCase cases[] = {
        {"simple diffuse",
         true,
         true,
         false,
         {"Water.Diffuse.Texture.Alpha", "Water.Bump.TexCoord.Tile", "Fog.ColorR", "Water.ClipPlaneShift"},
         {"Water.Refraction.Intensity", "Water.Reflection.FresnelPow", "Water.ProjectionScale.X",
          "Water.Refraction.ShadeColor.R", "Water.Specular.Power"}},
        {"no refraction",
         false,
         false,
         false,
         {"Water.Refraction.ShadeColor.R", "Water.Reflection.FresnelPow", "Water.ProjectionScale.W"},
         {"Water.Refraction.Intensity", "Water.Refraction.Attenuation", "Water.Diffuse.Texture.Alpha"}},
        {"specular light",
         false,
         true,
         true,
         {"Water.Specular.Power", "Water.Specular.Level", "Water.Specular.Intensity",
          "Water.Refraction.Attenuation"},
         {"Water.ProjectionShift.X"}},
    };
    for (const FlagCase& flags : cases) {
        SCOPED_TRACE(flags.name);
        TuningControl fresh;
        pond = std::make_unique<CWaterfallPond>();
        // Only the fourth option varies; the rest stay fixed, so a change in the keys comes from
        // it, the refraction flag or the light.
        pond->SetOptions(true, true, false, flags.simpleDiffuse, false);
        pond->SetUseRefraction(flags.refraction);
        // The light is only ever switched on here; the first case relies on a new pond having
        // none.
        if (flags.specular)
            pond->EnableSpecularLight();
        pond->RegisterTuning("Water", &fresh, true);
        for (const char* key : flags.present)
            EXPECT_TRUE(fresh.HasParameter(key)) << key;
        for (const char* key : flags.absent)
            EXPECT_FALSE(fresh.HasParameter(key)) << key;
        pond.reset();
    }
}

TEST_F(WaterfallPondTuningTest, EditsReachThePondAndItsEffectAtOnce)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->RegisterTuning("Water", &tuning, true);
    // The effect is read below, so a frame has to be rendered first.
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr);

    // No frame is rendered between an edit and its check: the handler itself has to carry the
    // value over.
    tuning.NotifyChange("Water.ClipPlaneShift", 3.0f);
    // The shift becomes the plane's last term: -z + 3 is not negative for z up to 3.
    EXPECT_EQ(pond->GetClipPlane(), D3DXPLANE(0.0f, 0.0f, -1.0f, 3.0f));
    *tuning.GetValuePtr("Fog.WaterDensity") = 0.001f;
    tuning.NotifyChange("Fog.WaterDensity", 0.001f);
    // The effect gets the square of the density, 0.001 x 0.001 = 0.000001, hence the very small
    // tolerance.
    EXPECT_NEAR(EffectFloat(EWaterParameter::FogDensity2), 0.000001f, 1e-12f);
    *tuning.GetValuePtr("Water.Refraction.ShadeColor.G") = 0.5f;
    tuning.NotifyChange("Water.Refraction.ShadeColor.G", 0.5f);
    // Only G was edited, so R and B are still 0.
    EXPECT_EQ(EffectVector(EWaterParameter::RefractShadeColor), D3DXVECTOR4(0.0f, 0.5f, 0.0f, 1.0f));
    *tuning.GetValuePtr("Water.WireframeMode") = 1.0f;
    tuning.NotifyChange("Water.WireframeMode", 1.0f);
    EXPECT_TRUE(pond->IsWireframe());
}

TEST_F(WaterfallPondTuningTest, RebuildsKeepOneSetOfHandlersAndADeletedPondHasNone)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->RegisterTuning("Water", &tuning, true);
    // The shift's key comes from this separate call, and its handler has to obey the same rules as
    // the others.
    pond->RegisterProjectionShiftTuning("Water", &tuning);
    ASSERT_EQ(RenderFrame(), S_OK);
    const char* keys[] = {"Water.ClipPlaneShift", "Water.Bump.TexCoord.Tile", "Fog.ColorG",
                          "Water.ProjectionScale.Y", "Water.ProjectionShift.X"};
    std::vector<size_t> counts;
    for (const char* key : keys)
        counts.push_back(tuning.CountHandlers(key));
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 1}));
    // Each lost device makes the next frame build again. If that added handlers without dropping
    // the old ones, the counts would climb above 1.
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        pond->OnLostDevice();
        ASSERT_EQ(RenderFrame(), S_OK);
    }
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(tuning.CountHandlers(keys[i]), counts[i]) << keys[i];

    // Another owner's handler on the same key stays when the pond goes.
    int others = 0;
    tuning.AddHandler("Water.ClipPlaneShift", [&](float) { ++others; });
    pond.reset();
    for (const char* key : keys)
        tuning.NotifyChange(key, 2.0f); // reaches no deleted pond
    EXPECT_EQ(others, 2);
    // Before the reset the key had two handlers, the pond's and the one added above; the one left
    // is the latter.
    EXPECT_EQ(tuning.CountHandlers("Water.ClipPlaneShift"), 1u);
    EXPECT_EQ(tuning.CountHandlers("Water.ProjectionShift.X"), 0u);
}

TEST_F(WaterfallPondTuningTest, TheShippedValuesReachTheEffect)
{
    // Loaded before the pond registers, so that registration finds these values. The high quality
    // maximum shows the difference: 10000 here, 100000 in a control with nothing loaded.
    ASSERT_TRUE(tuning.LoadDefaults());
    const std::pair<const char*, float> shipped[] = {
        {"Water.Bump.TexCoord.Displ_X", -0.02f},
        {"Water.Bump.TexCoord.Displ_3Y", -0.01f},
        {"Water.Bump.TexCoord.Tile", 0.37f},
        {"Water.Bump.Attenuation_HiQuality.Max", 10000.0f},
        {"Fog.WaterDensity", 0.0f},
        {"Fog.ColorB", 1.0f},
        {"Water.Refraction.Intensity", 1.1f},
        {"Water.Refraction.DepthFactor", 0.0015f},
        {"Water.Refraction.Attenuation", 12.0f},
        {"Water.Reflection.Intensity", 0.33f},
        {"Water.Reflection.FresnelPow", 11.0f},
        {"Water.Reflection.PlanarVsCubemapFactor", 1.0f},
        {"Water.ProjectionScale.X", 0.7f},
        {"Water.ClipPlaneShift", 3.0f},
    };
    // Read while no pond is registered, so these are the loaded numbers and not ones that
    // registration created.
    for (const auto& [key, value] : shipped)
        EXPECT_FLOAT_EQ(Value(key), value) << key;
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->RegisterTuning("Water", &tuning, true);
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr);
    EXPECT_FLOAT_EQ(EffectFloat(EWaterParameter::BumpTexCoordTile), 0.37f);
    EXPECT_FLOAT_EQ(EffectFloat(EWaterParameter::FresnelPow), 11.0f);
    // The scale arrives halved: the shipped X of 0.7 becomes 0.35.
    EXPECT_EQ(EffectVector(EWaterParameter::ProjectionScale), D3DXVECTOR4(0.35f, 0.35f, 1.0f, 1.0f));
    EXPECT_EQ(EffectVector(EWaterParameter::ReflectShadeColor), D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
    // No edit was notified in this test: registration and the first frame are enough to bring the
    // shift of 3 to the plane.
    EXPECT_EQ(pond->GetClipPlane(), D3DXPLANE(0.0f, 0.0f, -1.0f, 3.0f));
}

} // namespace
