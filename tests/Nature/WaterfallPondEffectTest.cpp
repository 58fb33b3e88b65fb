// The pond's effect: compilation from the main storage, the parameters it keeps equal to
// its fields, the per-frame values and the failures it survives.
#include "WaterfallPondFixture.h"

#include "Platform/D3D9/D3D9TestHooks.h"

#include <regex>

using namespace WaterTest;

namespace {

using TuningTest::LogCapture;

class WaterfallPondEffectTest : public PondFixture {};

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
    setValues(*pond, waves);
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();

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
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(actual[i], value[i], 1e-9f)
                    << when << ": " << kWaterParameterSemantics[static_cast<size_t>(parameter)] << "[" << i
                    << "]";
        }
        IDirect3DBaseTexture9* bound = nullptr;
        pond->GetEffect()->GetTexture(pond->GetParameterHandle(EWaterParameter::TextureBump), &bound);
        EXPECT_EQ(bound, waves) << when;
        if (bound != nullptr)
            bound->Release();
    };
    check("set before the compile");

    setValues(*pond, flat);
    pond->SetFogDensity(0.5f);
    setValues(*pond, waves);
    check("set after the compile");
}

TEST_F(WaterfallPondEffectTest, TheRefractionTextureHasAHandleOnlyWithRefraction)
{
    for (const bool refraction : {true, false}) {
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
    text.insert(text.find("technique main"), "float4 broken(\n");
    WriteStorageFile("water.fx", text);
    SetUpPond("water.fx", false, flat);
    const LogCapture log;
    const uint64_t drawsBefore = Platform::GetDeviceStats(device).indexedDrawCalls;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(pond->GetEffect(), nullptr);
    EXPECT_FALSE(pond->GetCompileErrors().empty());
    const std::regex failure(R"(FAILED to compile effect water\.fx \(E_FAIL\): [^\n]*\n)");
    const std::string text3 = log.Text();
    EXPECT_EQ(
        std::distance(std::sregex_iterator(text3.begin(), text3.end(), failure), std::sregex_iterator()), 1)
        << text3;
    EXPECT_EQ(Platform::GetDeviceStats(device).indexedDrawCalls, drawsBefore);

    // After a device loss the next frame compiles again: with the file mended, it draws.
    std::filesystem::remove(folder.Path() / "water.fx");
    pond->OnLostDevice();
    EXPECT_TRUE(pond->NeedsRebuild());
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_NE(pond->GetEffect(), nullptr);
    EXPECT_TRUE(pond->GetCompileErrors().empty());
}

TEST_F(WaterfallPondEffectTest, AMissingFileFailsTheCompileWithoutReading)
{
    SetUpPond("NoSuchWater.fx", false, flat);
    const LogCapture log;
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(pond->GetEffect(), nullptr);
    EXPECT_EQ(log.Text(), "FAILED to compile effect NoSuchWater.fx (E_FAIL): \n");
}

} // namespace
