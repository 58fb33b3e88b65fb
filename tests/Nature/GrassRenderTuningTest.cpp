// The grass render tuning values: registered with their code defaults by the
// controller, bound to the setters that write every area, and run again for the areas a
// regeneration makes.
#include "GrassTestSupport.h"
#include "Platform/Win32/Random.h"

namespace {

using namespace GrassTest;

D3DXVECTOR4 Vector(float x, float y, float z, float w)
{
    return D3DXVECTOR4(x, y, z, w);
}

// Nothing is rendered here: values go in through the tuning tree and come back out through the
// getters of the single generated area, which shows whether the handlers carried them across.
class GrassRenderTuningTest : public GrassSceneTest {
protected:
    void SetUp() override
    {
        GrassSceneTest::SetUp();
        crt::srand(1);
    }
    void TearDown() override
    {
        // The controller works on the base fixture's scene through a raw pointer, so it has to go
        // before the base class takes that scene down.
        controller.reset();
        GrassSceneTest::TearDown();
    }

    // Constructs the controller over whatever the tree holds at that moment. Values already
    // present are kept, and missing ones receive the code defaults.
    void Make(const std::string& ambientKey = "Ambient.Grass")
    {
        controller = std::make_unique<GrassController>(scene.get(), &caps, &tuning, "Grass", 4, ambientKey);
    }
    // One small area of sample 1.
    void MakeWithArea()
    {
        // These must precede Make, because Put runs no handlers and the area is expected as soon
        // as the constructor returns.
        Put("Grass.Generation.Grass_Surface01.Grass_Sample01", 1.0f);
        Put("Grass.Generation.Grass_Surface01.Subdivisions.WidthCells", 10.0f);
        Put("Grass.Generation.Grass_Surface01.Subdivisions.HeightCells", 10.0f);
        Make();
        ASSERT_EQ(controller->GetAreaCount(), 1);
    }
    // Changes the stored number without telling anyone, which suits the time before a controller
    // exists. Use Edit when an area has to see the change.
    void Put(const std::string& name, float value) { *tuning.GetValue(name, value) = value; }
    // As the on-screen editor changes a value.
    void Edit(const std::string& name, float value)
    {
        Put(name, value);
        tuning.CallHandlers(name);
    }
    // Dereferences the looked-up pointer directly, so the name must already be registered; the
    // table tests assert HasParameter first for that reason.
    float Value(const std::string& name) { return *tuning.GetValuePtr(name); }
    // Looks the area up anew on each call. A reference kept across Regenerate would refer to the
    // area of the earlier generation.
    GrassArea& Area() const { return *controller->GetArea(0); }

    D3DCAPS9 caps = CapsWithMaxIndex(16777215);
    TuningControl tuning;
    std::unique_ptr<GrassController> controller;
};

TEST_F(GrassRenderTuningTest, AFreshTreeReceivesTheCodeDefaults)
{
    // Nothing has been put in the tree yet, so what the table finds was registered by the
    // constructor itself.
    Make();
    struct Case {
        const char* name;
        float value;
    };
    const Case cases[] = {
        {"Grass.WaveDistort.X", 1.0f},
        {"Grass.WaveDistort.Y", 1.0f},
        {"Grass.WaveDistort.Z", 1.0f},
        {"Grass.WaveDirX.X", -0.004f},
        {"Grass.WaveDirX.Y", 0.001f},
        {"Grass.WaveDirX.Z", 0.005f},
        {"Grass.WaveDirX.W", 0.008f},
        {"Grass.WaveDirY.X", 0.004f},
        {"Grass.WaveDirY.Y", 0.001f},
        {"Grass.WaveDirY.Z", 0.005f},
        {"Grass.WaveDirY.W", -0.002f},
        {"Grass.WaveSpeed.X", 0.3f},
        {"Grass.WaveSpeed.W", 0.3f},
        {"Grass.LightingWaveScale.X", 0.1f},
        {"Grass.LightingWaveScale.W", 0.1f},
        {"Grass.LightingScaleBias.X", 0.5f},
        {"Grass.LightingScaleBias.Y", 0.9f},
        {"Grass.LightingScaleBias.Z", 0.4f},
        {"Grass.LightingScaleBias.W", 0.4f},
        {"Grass.MaxDrawDistance", 1000.0f},
        {"Grass.UseFrustumCulling", 0.0f},
        {"Grass.UseProjectionShadows", 0.0f},
        {"Grass.UseDoublePassRendering", 0.0f},
        {"Ambient.Grass.R", 0.25f},
        {"Ambient.Grass.G", 0.25f},
        {"Ambient.Grass.B", 0.25f},
    };
    for (const Case& c : cases) {
        // Has to be an ASSERT, as Value on the next line would dereference a missing entry.
        ASSERT_TRUE(tuning.HasParameter(c.name)) << c.name;
        EXPECT_FLOAT_EQ(Value(c.name), c.value) << c.name;
    }
}

TEST_F(GrassRenderTuningTest, TheAreasReceiveXYZAndZAgain)
{
    MakeWithArea();
    EXPECT_EQ(Area().GetWaveDistortX(), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    // The fourth component repeats Z: the tree holds 0.008 for WaveDirX.W, yet the area receives
    // 0.005.
    EXPECT_EQ(Area().GetWaveDirX(), Vector(-0.004f, 0.001f, 0.005f, 0.005f));
    EXPECT_EQ(Area().GetWaveDirY(), Vector(0.004f, 0.001f, 0.005f, 0.005f));
    EXPECT_EQ(Area().GetLightingScaleBias(), Vector(0.5f, 0.9f, 0.4f, 0.4f));
    // The ambient colour has three tuned channels, and its fourth component equals the blue one.
    EXPECT_EQ(Area().GetAmbientColor(), Vector(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(Area().GetMaxDrawDistance(), 1000.0f);

    // W is registered and can be edited, but the area's vector stays as it was.
    Edit("Grass.WaveDirX.W", 7.0f);
    EXPECT_EQ(Area().GetWaveDirX(), Vector(-0.004f, 0.001f, 0.005f, 0.005f));
    // One edit of Z changes two components, the third and the fourth.
    Edit("Grass.WaveDirX.Z", 0.5f);
    EXPECT_EQ(Area().GetWaveDirX(), Vector(-0.004f, 0.001f, 0.5f, 0.5f));
    // Each axis of WaveDistort feeds a vector of its own, with the one number spread over all four
    // components, so Y leaves the X vector alone.
    Edit("Grass.WaveDistort.Y", 2.0f);
    EXPECT_EQ(Area().GetWaveDistortY(), Vector(2.0f, 2.0f, 2.0f, 2.0f));
    EXPECT_EQ(Area().GetWaveDistortX(), Vector(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(GrassRenderTuningTest, EachSwitchSetsItsOwnFlag)
{
    MakeWithArea();
    // Besides setting its flag, this switch is expected to leave the area marked for refresh.
    Edit("Grass.UseDoublePassRendering", 1.0f);
    EXPECT_TRUE(Area().GetUseDoublePassRendering());
    EXPECT_TRUE(Area().IsMarkedForRefresh());
    EXPECT_FALSE(Area().GetUseProjectionShadows());
    EXPECT_FALSE(Area().GetUseFrustumCulling());
    // Switches are stored as floats and read as on when above 0.5, so 0.6 turns this one on while
    // exactly 0.5 below leaves culling off.
    Edit("Grass.UseProjectionShadows", 0.6f);
    EXPECT_TRUE(Area().GetUseProjectionShadows());
    Edit("Grass.UseFrustumCulling", 0.5f);
    EXPECT_FALSE(Area().GetUseFrustumCulling()) << "only above 0.5";
}

TEST_F(GrassRenderTuningTest, AnEmptyAmbientKeyRegistersAmbient)
{
    Make("");
    for (const char* name : {"Ambient.R", "Ambient.G", "Ambient.B"}) {
        ASSERT_TRUE(tuning.HasParameter(name)) << name;
        EXPECT_EQ(Value(name), 0.25f);
    }
    EXPECT_FALSE(tuning.HasParameter(".R"));
}

TEST_F(GrassRenderTuningTest, RegeneratedAreasReceiveTheTunedValues)
{
    MakeWithArea();
    // These edits reach the present area through the handlers. Regenerate then makes a new one,
    // which can match them only if the tuned values are applied again.
    Edit("Grass.WaveSpeed.X", 0.7f);
    Edit("Grass.MaxDrawDistance", 3000.0f);
    Edit("Grass.UseFrustumCulling", 1.0f);
    Edit("Ambient.Grass.G", 0.5f);
    controller->Regenerate(4);
    ASSERT_EQ(controller->GetAreaCount(), 1);
    // Just X was edited, so the other three components still show the default of 0.3.
    EXPECT_EQ(Area().GetWaveSpeed(), Vector(0.7f, 0.3f, 0.3f, 0.3f));
    EXPECT_EQ(Area().GetMaxDrawDistance(), 3000.0f);
    EXPECT_TRUE(Area().GetUseFrustumCulling());
    EXPECT_EQ(Area().GetAmbientColor(), Vector(0.25f, 0.5f, 0.25f, 0.25f));
    // A value that was never edited must reach the new area as well, not just the changed ones.
    EXPECT_EQ(Area().GetWaveDistortZ(), Vector(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(GrassRenderTuningTest, TheBuiltInFileHoldsTheRenderValues)
{
    // The file is loaded before any controller exists, so the table below checks its contents
    // without code defaults mixed in.
    ASSERT_TRUE(tuning.LoadDefaults());
    struct Case {
        const char* name;
        float value;
    };
    const Case cases[] = {
        {"Grass.WaveDistort.X", 0.1f},
        {"Grass.WaveDistort.Y", 0.1f},
        {"Grass.WaveDistort.Z", 0.0f},
        {"Grass.WaveDirX.X", -0.12f},
        {"Grass.WaveDirX.Y", -0.12f},
        {"Grass.WaveDirX.Z", -0.12f},
        {"Grass.WaveDirX.W", -0.015f},
        {"Grass.WaveDirY.X", 0.02f},
        {"Grass.WaveDirY.W", 0.02f},
        {"Grass.WaveSpeed.X", 0.2f},
        {"Grass.WaveSpeed.W", 0.2f},
        {"Grass.LightingWaveScale.X", 0.0f},
        {"Grass.LightingWaveScale.W", 0.0f},
        {"Grass.LightingScaleBias.X", 0.5f},
        {"Grass.LightingScaleBias.Y", 0.9f},
        {"Grass.LightingScaleBias.Z", 0.3f},
        {"Grass.LightingScaleBias.W", 0.3f},
        {"Grass.MaxDrawDistance", 4200.0f},
        {"Grass.UseFrustumCulling", 1.0f},
        {"Grass.UseProjectionShadows", 0.0f},
        {"Grass.UseDoublePassRendering", 0.0f},
        {"Ambient.Grass.R", 0.25f},
        {"Ambient.Grass.G", 0.25f},
        {"Ambient.Grass.B", 0.25f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tuning.HasParameter(c.name)) << c.name;
        EXPECT_FLOAT_EQ(Value(c.name), c.value) << c.name;
    }
    // Registration keeps the file's values.
    Make();
    // The code default is 1000, so finding 4200 after construction shows that registering did not
    // overwrite the loaded number.
    EXPECT_FLOAT_EQ(Value("Grass.MaxDrawDistance"), 4200.0f);
}

TEST_F(GrassRenderTuningTest, TheHandlersGoWithTheController)
{
    MakeWithArea();
    // The tree outlives the controller here. The edits that follow run whatever handlers remain,
    // and one left behind would call into a destroyed object; reaching the end without a crash is
    // the test, hence no expectation.
    controller.reset();
    Edit("Grass.WaveSpeed.X", 0.9f);
    Edit("Grass.MaxDrawDistance", 10.0f);
}

} // namespace
