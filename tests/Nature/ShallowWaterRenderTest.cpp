// Whole frames of the water renderer on the gl backend at each quality, and the specular
// target read back.
#include "ShallowWaterFixture.h"

#include "Engine/Utils/Timers/GlobalTimer.h"

using namespace WaterTest;

namespace {

constexpr D3DCOLOR kBackground = 0xFF203040;

// Asks all three channels to be bright, so a pure red pixel is not lit. A pixel can be neither lit
// nor black: 0x404040 fails both tests and adds to neither hidden nor stillLit.
bool IsLit(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) > 0x80 && ((pixel >> 8) & 0xFF) > 0x80 && (pixel & 0xFF) > 0x80;
}

bool IsBlack(uint32_t pixel)
{
    return (pixel & 0xFFFFFF) < 0x101010 && ((pixel >> 8) & 0xFF) < 0x10 && ((pixel >> 16) & 0xFF) < 0x10;
}

class ShallowWaterRenderTest : public ShallowWaterFixture {
protected:
    // The timer is shared by the whole process, so the debug mode that one test switches on is
    // undone here before the next test runs.
    void TearDown() override
    {
        ResetTimerModeForTests();
        ShallowWaterFixture::TearDown();
    }

    TestSupport::Image DrawFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            RenderFrame();
        }
        return Frame();
    }

    // The defaults are loaded before InitAt so that set-up reads the shipped values. A failing
    // ASSERT leaves only this helper; the calling test runs on with water that was not set up.
    void SetUpShippedWater(int quality, float targetSize)
    {
        ASSERT_TRUE(tuning.LoadDefaults());
        InitAt(quality, targetSize);
        shallow->AddAboveWaterObject(post);
        shallow->AddUnderwaterObject(rock);
        shallow->AddUnderwaterObject(post);
    }

    TestSupport::Image SpecularTexture(bool withOccluder)
    {
        AddShippedEffect("EMPTY.XML");
        shallow->SetSpecularSource(lamp);
        if (withOccluder)
            shallow->AddSpecularOccluder(roof);
        InitAt(ShallowWater::kQualityHigh);
        camera->Apply(device);
        shallow->RenderTextures(camera);
        // The target is read back between two scenes, and a scene is open again when the caller
        // goes on.
        device->EndScene();
        TestSupport::Image image = ReadTexture(shallow->GetSpecularTarget().GetTexture());
        device->BeginScene();
        return image;
    }
};

// The red post mirrored in the water and the rock seen through it, with the shipped
// tuning.
TEST_F(ShallowWaterRenderTest, HighQualityFrame)
{
    SetUpShippedWater(ShallowWater::kQualityHigh, 256.0f);
    EXPECT_EQ(shallow->GetQuality(), ShallowWater::kQualityHigh);
    EXPECT_TRUE(TestSupport::MatchesGolden(DrawFrames(2), "ShallowWaterHighQuality", {3}));
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
}

TEST_F(ShallowWaterRenderTest, LowQualityFrame)
{
    SetUpShippedWater(ShallowWater::kQualityLow, 128.0f);
    EXPECT_EQ(shallow->GetReflectionTarget().GetWidth(), 128u);
    EXPECT_TRUE(TestSupport::MatchesGolden(DrawFrames(2), "ShallowWaterLowQuality", {3}));
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
}

// The scene draws the water itself, its stripes mixed by the two scrolling layers.
TEST_F(ShallowWaterRenderTest, QualityZeroFrame)
{
    // The debug timer and the single Update below fix how far the layers have scrolled, so the
    // image can be compared with a stored one.
    SetDebugTimerMode();
    GetGlobalTimer()->SetSpeed(5.0f);
    InitAt(ShallowWater::kQualityOff);
    GetGlobalTimer()->Update();
    EXPECT_TRUE(TestSupport::MatchesGolden(DrawFrames(1), "ShallowWaterQualityZero", {3}));
}

TEST_F(ShallowWaterRenderTest, TheSpecularTargetIsBlackWhereTheRoofCoversTheLamp)
{
    const TestSupport::Image open = SpecularTexture(false);
    // SpecularTexture runs the whole set-up, so the second image gets a fresh renderer, which has
    // to be told its water objects again.
    shallow = std::make_unique<ShallowWater>();
    shallow->SetWaterObjects(water, water);
    const TestSupport::Image covered = SpecularTexture(true);
    ASSERT_EQ(open.width, covered.width);
    // From here on lamp is a pixel count and hides the fixture's object of that name.
    int lamp = 0, hidden = 0, stillLit = 0, outside = 0;
    for (UINT y = 0; y < open.height; ++y)
        for (UINT x = 0; x < open.width; ++x) {
            const bool lit = IsLit(open.At(x, y));
            lamp += lit ? 1 : 0;
            hidden += lit && IsBlack(covered.At(x, y)) ? 1 : 0;
            stillLit += lit && IsLit(covered.At(x, y)) ? 1 : 0;
            outside += !lit && !IsBlack(open.At(x, y)) ? 1 : 0;
        }
    EXPECT_GT(lamp, 20) << "the mirrored lamp is in the target";
    // Both shares are measured against the lamp seen without the roof. With 40 lit pixels lamp / 4
    // is 10, so at least 11 must turn black and at least 11 stay lit.
    EXPECT_GT(hidden, lamp / 4) << "the roof covers part of it";
    EXPECT_GT(stillLit, lamp / 4) << "and leaves the rest";
    EXPECT_EQ(outside, 0) << "everything but the lamp stays black";
}

} // namespace
