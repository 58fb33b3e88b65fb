// The water renderer's set-up: the quality paths and the keys each reads, the fall back
// to quality 0, the smoothing switches, the planes and the quality-0 mixer.
#include "ShallowWaterFixture.h"

#include "Engine/Effects/DiffuseMap.h"

using namespace WaterTest;

namespace {

class ShallowWaterSetUpTest : public ShallowWaterFixture {
protected:
    bool AnyTargetInitialised()
    {
        return shallow->GetReflectionTarget().IsInitialised() ||
               shallow->GetRefractionTarget().IsInitialised() || shallow->GetSpecularTarget().IsInitialised();
    }
};

TEST_F(ShallowWaterSetUpTest, QualityZeroMixesTheWaterTextureAndDrawsNoSurface)
{
    InitAt(ShallowWater::kQualityOff);
    EXPECT_FALSE(AnyTargetInitialised());
    EXPECT_FALSE(tuning.HasParameter("Water.Bump.TexCoord.Tile")) << "the pond is not set up";
    ASSERT_NE(shallow->GetTextureMixer(), nullptr);
    ASSERT_NE(shallow->GetMixerTarget(), nullptr);
    DiffuseMap* map = shallow->GetSimpleWaterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetFirstTexture(), shallow->GetMixerTarget()->GetTexture());
    EXPECT_EQ(map->GetFrameCount(), 1u);
    EXPECT_EQ(shallow->GetMixerTarget()->GetFormat(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(shallow->GetMixerTarget()->GetWidth(), 64u) << "the size of stripes.jpg";

    struct KeyCase {
        const char* key;
        float value;
    };
    for (const KeyCase& key :
         {KeyCase{"Water.TextureMixer.MixMode", 0.0f}, KeyCase{"Water.TextureMixer.MoveSpeed1.X", 0.003f},
          KeyCase{"Water.TextureMixer.MoveSpeed1.Y", -0.04f},
          KeyCase{"Water.TextureMixer.MoveSpeed2.X", -0.02f},
          KeyCase{"Water.TextureMixer.MoveSpeed2.Y", -0.03f}, KeyCase{"Water.TextureMixer.Alpha", 1.0f}})
        EXPECT_FLOAT_EQ(*tuning.GetValuePtr(key.key), key.value) << key.key;
    EXPECT_EQ(map->GetValue(), 255u);
    tuning.NotifyChange("Water.TextureMixer.Alpha", 0.5f);
    EXPECT_EQ(map->GetValue(), 127u) << "value x 255, truncated";

    // Render is called at quality 0 too, and has to report success while the draw count stays
    // where it was.
    const uint64_t draws = Draws();
    EXPECT_EQ(shallow->Render(), S_OK);
    EXPECT_EQ(Draws(), draws);
    EXPECT_TRUE(water->IsVisible()) << "the scene draws the water";
}

TEST_F(ShallowWaterSetUpTest, EachQualityReadsItsOwnKeys)
{
    // A key exists in a tuning control once something has asked for it, so after Init on an empty
    // control the keys present show what this quality read.
    struct QualityCase {
        int quality;
        std::vector<const char*> read;
        std::vector<const char*> unread;
    };
    // The names do not follow one scheme: low quality puts Low into both the smoothing and the
    // size keys, while high quality puts Hi into the size keys and nothing into the smoothing
    // keys.
    const QualityCase cases[] = {
        {ShallowWater::kQualityLow,
         {"Water.ReflectionTexture.Smooth.Low.TotalBlur", "Water.RefractionTexture.Low.Width",
          "Water.SpecularTexture.Low.Height"},
         {"Water.ReflectionTexture.Smooth.TotalBlur"}},
        {ShallowWater::kQualityHigh,
         {"Water.ReflectionTexture.Smooth.TotalBlur", "Water.RefractionTexture.Hi.Width",
          "Water.DepthTexture.Hi.Height"},
         {"Water.ReflectionTexture.Smooth.Low.TotalBlur"}},
    };
    for (const QualityCase& test : cases) {
        SCOPED_TRACE(test.quality);
        TuningControl fresh;
        shallow = std::make_unique<ShallowWater>();
        shallow->SetWaterObjects(water, water);
        shallow->SetQuality(test.quality);
        // Init is called directly, not through InitAt, so that the renderer binds to the empty
        // control and gets no target size, which leaves the size keys at their default of 512.
        shallow->Init(&fresh, "", false);
        EXPECT_EQ(shallow->GetQuality(), test.quality);
        for (const char* key : test.read)
            EXPECT_TRUE(fresh.HasParameter(key)) << key;
        for (const char* key : test.unread)
            EXPECT_FALSE(fresh.HasParameter(key)) << key;
        EXPECT_EQ(shallow->GetReflectionTarget().GetWidth(), 512u) << "the size keys' default";
        EXPECT_TRUE(fresh.HasParameter("Water.Bump.TexCoord.Tile"));
        EXPECT_EQ(shallow->GetPond().IsRefractionOn(), true);
        // The renderer is bound to fresh, which ends with this turn of the loop, so it has to be
        // destroyed first.
        shallow.reset();
    }
}

TEST_F(ShallowWaterSetUpTest, AFailingTargetIsTriedOnceMoreAtHighQualityThenTheWaterTurnsSimple)
{
    struct FailureCase {
        int quality;
        UINT failures;
        int expectedQuality;
    };
    // At high quality one failure uses up the first try and the second succeeds, so the quality
    // stays. Two failures use up both tries and the water turns simple. Low quality has no second
    // try, so one failure is enough. In the simple cases the faults are spent by then, so the
    // mixer can still make its own texture.
    for (const FailureCase& test : {FailureCase{ShallowWater::kQualityHigh, 1, ShallowWater::kQualityHigh},
                                    FailureCase{ShallowWater::kQualityHigh, 2, ShallowWater::kQualityOff},
                                    FailureCase{ShallowWater::kQualityLow, 1, ShallowWater::kQualityOff}}) {
        SCOPED_TRACE(testing::Message() << test.quality << " with " << test.failures << " failures");
        shallow = std::make_unique<ShallowWater>();
        shallow->SetWaterObjects(water, water);
        Platform::GetD3D9TestHooks().FailNext(Platform::D3D9Call::CreateTexture, E_OUTOFMEMORY,
                                              test.failures);
        InitAt(test.quality);
        Platform::GetD3D9TestHooks().ClearFaults();
        EXPECT_EQ(shallow->GetQuality(), test.expectedQuality);
        // The two outcomes exclude each other: simple water has a mixer and no refraction target,
        // the other qualities the reverse.
        const bool simple = test.expectedQuality == ShallowWater::kQualityOff;
        EXPECT_EQ(shallow->GetTextureMixer() != nullptr, simple);
        EXPECT_EQ(shallow->GetRefractionTarget().IsInitialised(), !simple);
        shallow.reset();
    }
}

TEST_F(ShallowWaterSetUpTest, SmoothingIsOffUntilTheTuningSetsIt)
{
    InitAt(ShallowWater::kQualityHigh);
    EXPECT_EQ(shallow->GetReflectionBlur(), nullptr);
    EXPECT_EQ(shallow->GetSpecularBlur(), nullptr);
    ASSERT_NE(shallow->GetCurrentReflectionTexture(), nullptr);
    EXPECT_EQ(shallow->GetCurrentReflectionTexture(), shallow->GetReflectionTarget().GetTexture());

    // The blur is decided during set-up, so a new renderer is needed to see the changed values.
    // They are written through the pointer from GetValue, which calls no handler; NotifyChange
    // further down is what reaches the handlers.
    shallow = std::make_unique<ShallowWater>();
    shallow->SetWaterObjects(water, water);
    *tuning.GetValue("Water.ReflectionTexture.Smooth.TotalBlur", 0.0f) = 30.0f;
    *tuning.GetValue("Water.ReflectionTexture.Smooth.Size", 0.0f) = 64.0f;
    InitAt(ShallowWater::kQualityHigh);
    CRandomBlur* blur = shallow->GetReflectionBlur();
    ASSERT_NE(blur, nullptr);
    EXPECT_GT(blur->GetIterations(), 0);
    EXPECT_EQ(blur->m_ModulateFactor, 1.0f);
    tuning.NotifyChange("Water.ReflectionTexture.Smooth.ModulateFactor", 0.5f);
    EXPECT_EQ(blur->m_ModulateFactor, 0.5f);
    EXPECT_NE(shallow->GetCurrentReflectionTexture(), shallow->GetReflectionTarget().GetTexture())
        << "the pond gets the blurred texture";

    // The handlers reach no deleted blur once the resources are gone.
    shallow->ReleaseResources();
    EXPECT_EQ(shallow->GetReflectionBlur(), nullptr);
    tuning.NotifyChange("Water.ReflectionTexture.Smooth.TotalBlur", 10.0f);
    tuning.NotifyChange("Water.ReflectionTexture.Smooth.ModulateFactor", 0.25f);
    // Zero shows that the handler was taken off the key, not merely that it found no blur to
    // change.
    EXPECT_EQ(tuning.CountHandlers("Water.ReflectionTexture.Smooth.TotalBlur"), 0u);
}

TEST_F(ShallowWaterSetUpTest, TheClipPlanesFollowTheShift)
{
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 0.0f, 0.0f, 2.0f);
    water->SetLocalMatrix(moved);
    // D3DXMatrixIdentity overwrites moved and returns it, so the water is updated with the
    // identity and its own translation alone puts it at height 2.
    water->UpdateTransform(*D3DXMatrixIdentity(&moved));
    struct ShiftCase {
        float shift;
        D3DXPLANE reflection, refraction;
    };
    // A plane keeps the points where z times its third number plus its fourth is not negative.
    // Without a shift the reflection keeps z >= 2 and the refraction z <= 2. A shift of 3 is added
    // to both fourth numbers, -2 + 3 = 1 and 2 + 3 = 5, so they keep z >= -1 and z <= 5 and
    // overlap around the surface. The water plane itself does not move.
    for (const ShiftCase& test :
         {ShiftCase{0.0f, {0, 0, 1, -2}, {0, 0, -1, 2}}, ShiftCase{3.0f, {0, 0, 1, 1}, {0, 0, -1, 5}}}) {
        SCOPED_TRACE(test.shift);
        shallow->SetClipPlaneShift(test.shift);
        EXPECT_EQ(shallow->GetWaterPlane(), D3DXPLANE(0, 0, 1, -2));
        EXPECT_EQ(shallow->GetReflectionClipPlane(), test.reflection);
        EXPECT_EQ(shallow->GetRefractionClipPlane(), test.refraction);
    }
    // The key is bound to the shift.
    InitAt(ShallowWater::kQualityHigh);
    tuning.NotifyChange("Water.ClipPlaneShift", 3.0f);
    EXPECT_EQ(shallow->GetReflectionClipPlane(), D3DXPLANE(0, 0, 1, 1));
}

TEST_F(ShallowWaterSetUpTest, WithoutWaterObjectTheSimpleWaterIsLoggedAndNothingIsMixed)
{
    // Made before InitAt, so that it catches the message, which is compared as the whole text
    // logged.
    TuningTest::LogCapture log;
    shallow->SetWaterObjects(nullptr, nullptr);
    InitAt(ShallowWater::kQualityOff);
    EXPECT_EQ(shallow->GetTextureMixer(), nullptr);
    EXPECT_EQ(log.Text(), "Failed to setup diffuse texture to water: Can't find water object!\n");
    EXPECT_EQ(shallow->GetDiffuseTexture(nullptr), nullptr);
    // The texture is there for an object that exists, so the null above comes from the missing
    // object and not from a missing texture.
    EXPECT_NE(shallow->GetDiffuseTexture(water), nullptr);
}

TEST_F(ShallowWaterSetUpTest, TheTextureSpaceSwitchAndItsKey)
{
    InitAt(ShallowWater::kQualityHigh);
    EXPECT_EQ(*tuning.GetValuePtr("Water.UseTextureSpaceOptimization"), 0.0f);
    EXPECT_FALSE(shallow->IsTextureSpaceOptimizationOn()) << "off unless the file sets it";
    // Moves the scale away from 1 by hand, so that the 1s expected at the end can come only from
    // the switch being changed.
    shallow->GetPond().SetProjectionScale(2.0f, 2.0f, 1.0f, 1.0f);
    tuning.NotifyChange("Water.UseTextureSpaceOptimization", 1.0f);
    EXPECT_TRUE(shallow->IsTextureSpaceOptimizationOn());
    tuning.NotifyChange("Water.UseTextureSpaceOptimization", 0.0f);
    EXPECT_EQ(shallow->GetPond().GetProjectionScale(), D3DXVECTOR4(1, 1, 1, 1));
    EXPECT_EQ(shallow->GetPond().GetProjectionShift(), D3DXVECTOR4(0, 0, 0, 0));
}

TEST_F(ShallowWaterSetUpTest, ObjectsByNamePatternAreGeometryObjectsMatchedByTheirWholeName)
{
    InitAt(ShallowWater::kQualityHigh);
    TuningTest::LogCapture log;
    // The pattern has to match the whole name, so Rock does not find the rock while Rock0[0-9]
    // does. The lone bracket is not a valid expression; it adds nothing and is logged, and the
    // next call works as usual.
    shallow->AddUnderwaterObjects(*scene, "Rock");
    shallow->AddUnderwaterObjects(*scene, "(");
    EXPECT_TRUE(shallow->GetUnderwaterCloneSets().empty())
        << "no whole name, and a pattern that does not compile";
    EXPECT_FALSE(log.Text().empty());
    shallow->AddUnderwaterObjects(*scene, "Rock0[0-9]");
    ASSERT_EQ(shallow->GetUnderwaterCloneSets().size(), 1u);
    EXPECT_EQ(shallow->GetUnderwaterCloneSets()[0].GetObject(), rock);
    const int queued = shallow->GetReflectionQueue().GetCount();
    shallow->AddAboveWaterObjects(*scene, "Post01|Camera|Sun");
    // The queue holds an entry per part of an object, not per object, so the post adds its part
    // count and removing it takes the same number away.
    EXPECT_EQ(shallow->GetReflectionQueue().GetCount(), queued + post->GetPartCount())
        << "the camera and the light are no geometry";
    shallow->RemoveReflectionObject(post);
    EXPECT_EQ(shallow->GetReflectionQueue().GetCount(), queued);
    shallow->RemoveUnderwaterObject(rock);
    EXPECT_TRUE(shallow->GetUnderwaterCloneSets().empty());
}

TEST_F(ShallowWaterSetUpTest, PreviewsFollowTheQualitysPrefix)
{
    InitAt(ShallowWater::kQualityLow);
    shallow->RenderTextures(camera);
    *tuning.GetValue("Water.Textures.LowQuality.Refraction.Preview.Enable", 0.0f) = 1.0f;
    const uint64_t draws = Draws();
    shallow->DrawPreviews(tuning);
    EXPECT_EQ(Draws(), draws + 1) << "only the refraction preview is enabled";
    // Asking for a preview's switch creates its key even when the preview stays off. The missing
    // specular key therefore shows that this preview was not even asked for.
    EXPECT_TRUE(tuning.HasParameter("Water.Textures.LowQuality.Depth.Preview.Enable"));
    EXPECT_FALSE(tuning.HasParameter("Water.Textures.LowQuality.Specular.Preview.Enable"))
        << "no specular target";
    EXPECT_FALSE(tuning.HasParameter("Water.Textures.Refraction.Preview.Enable"));
}

} // namespace
