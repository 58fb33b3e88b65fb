// The brilliance glow over the fixture packs: its renderer from the quality, its values
// from "BrillianceBlur.", and each frame the glow or the fog colour behind the scene.
#include "SceneSetUpFixture.h"

#include "Engine/Graphics/BrillianceSelector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using AppTest::SceneSetUpFixture;
using Platform::D3D9Call;

// The fog controller's colour for every view with the shipped values: (0.45, 0.35, 1).
constexpr DWORD kShippedFogColor = 0xFF7359FFu;
// The shipped post-add colour (0, 0.04, 0.04).
constexpr DWORD kShippedPostAddColor = 0xFF000A0Au;

// The fog controller's names belong here too, because a frame without the glow is cleared to the
// fog colour and the tests compare that colour exactly.
std::vector<std::string> ShippedNames()
{
    std::vector<std::string> names = {"BrillianceBlur.Enable",
                                      "BrillianceBlur.Texture_Width",
                                      "BrillianceBlur.Texture_Height",
                                      "BrillianceBlur.AlphaStart",
                                      "BrillianceBlur.AlphaEnd",
                                      "BrillianceBlur.NumSteps",
                                      "BrillianceBlur.OffsetImagePerStep",
                                      "BrillianceBlur.BlendAlpha"};
    // Three colours by three channels give nine names, such as "BrillianceBlur.SubColor.b".
    for (const std::string colour : {"AddColor.", "SubColor.", "PostAddColor."})
        for (const char* channel : {"r", "g", "b"})
            names.push_back("BrillianceBlur." + colour + channel);
    const std::vector<std::string> controller = AppTest::FogControllerNames();
    names.insert(names.end(), controller.begin(), controller.end());
    return names;
}

class SceneGlowTest : public SceneSetUpFixture {
protected:
    void SetUp() override
    {
        SceneSetUpFixture::SetUp();
        UseBuiltInTuning(ShippedNames());
    }

    void TearDown() override
    {
        // The base goes first, so the application and its renderer are gone before the static size
        // changes.
        SceneSetUpFixture::TearDown();
        // The glow size is the process's: the next glow starts from the default again.
        CBlurRender::SetGlowSize(kDefaultGlowSize, kDefaultGlowSize);
    }

    // The frame's clears of target and depth with colour 0 and depth 1: the glow's.
    static size_t GlowClears()
    {
        // In the logged Clear, args[2] holds the flags, args[3] the colour and args[4] the bits of
        // the depth. All three must match, so a clear to the fog colour or of the target alone is
        // not counted.
        size_t clears = 0;
        for (const auto& args : GraphicsTest::CallArgs(D3D9Call::Clear))
            if (args[2] == (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) && args[3] == 0 &&
                args[4] == std::bit_cast<uint32_t>(1.0f))
                ++clears;
        return clears;
    }

    // The add colour the selector draws its selection with.
    DWORD SelectorAddColor()
    {
        // Restarts the call log and opens a scene of its own, so it must not be called between
        // BeginScene and EndScene, nor while a test still needs its log.
        StartCallLog();
        device->BeginScene();
        app->m_pBlurRender->GetSelector()->Render();
        device->EndScene();
        const std::vector<uint8_t> vertices = Platform::GetLastUserPointerVertices(device);
        DWORD colour = 0;
        // The colour follows four floats in the vertex, at byte 16.
        constexpr size_t kColourOffset = 4 * sizeof(float);
        // With too few bytes the colour stays 0, which cannot pass for an expected value because
        // those have an alpha of 0xFF.
        if (vertices.size() >= kColourOffset + sizeof(colour))
            std::memcpy(&colour, vertices.data() + kColourOffset, sizeof(colour));
        return colour;
    }

    // Red, green and blue of the selector's subtract texel.
    DWORD SubtractTexel()
    {
        IDirect3DTexture9* texture = app->m_pBlurRender->GetSelector()->GetSubtractTexture();
        D3DLOCKED_RECT locked{};
        // A missing texture or a failed lock returns 0xDEAD. Its low byte is 173, far from the
        // 76.5 and 102 the test looks for, so the failure shows there.
        if (texture == nullptr || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return 0xDEADu;
        // Drops the alpha byte, leaving blue in the lowest 8 bits, where the test reads it.
        const DWORD value = *static_cast<const DWORD*>(locked.pBits) & 0xFFFFFFu;
        texture->UnlockRect(0);
        return value;
    }

    // Differs from the shipped 1024, so a test can tell whether the tuned size arrived.
    static constexpr int kDefaultGlowSize = 512;
};

TEST_F(SceneGlowTest, GlowOnlyAtQualityThreeWithTheSwitchOnElseTheFogColourBehind)
{
    // The renderer and the glow are separate expectations: at quality 3 with the switch off the
    // renderer exists, yet the frame shows the fog colour and makes no glow clear.
    struct Case {
        int quality;
        float enable;
        bool renderer;
        bool glow;
    };
    const Case cases[] = {
        {2, 1.0f, false, false}, {3, 0.0f, true, false}, {3, 1.0f, true, true}, {4, 1.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", enable " << c.enable);
        // The switch is read once for a run, so each case starts with a new application.
        TearDown();
        SetUp();
        // SetUp puts the quality back to 3, so this has to come after it and before InitScene,
        // which decides on the renderer.
        SetQuality(c.quality, D3DPS_VERSION(2, 0));
        *app->m_Tuning.GetValue("BrillianceBlur.Enable", 0.0f) = c.enable;
        app->InitScene();
        EXPECT_EQ(app->m_pBlurRender != nullptr, c.renderer);
        StartCallLog();
        RenderFrame();
        EXPECT_EQ(app->m_ClearColor, c.glow ? kShippedPostAddColor : kShippedFogColor);
        EXPECT_EQ(GlowClears(), c.glow ? 1u : 0u);
    }
}

TEST_F(SceneGlowTest, ShippedValuesReachTheRendererAndNoStepsBecomeOne)
{
    app->InitScene();
    ASSERT_NE(app->m_pBlurRender, nullptr);
    EXPECT_EQ(CBlurRender::GetGlowWidth(), 1024);
    EXPECT_EQ(CBlurRender::GetGlowHeight(), 1024);
    EXPECT_EQ(app->m_pBlurRender->GetNumSteps(), 4);
    EXPECT_EQ(app->m_pBlurRender->GetBlendAlpha(), 200u);
    // Zero steps is raised to 1 by the time the handler has run, without another InitScene.
    SetTuning("BrillianceBlur.NumSteps", 0.0f);
    EXPECT_EQ(app->m_pBlurRender->GetNumSteps(), 1);
}

TEST_F(SceneGlowTest, ASubtractColourChangeReachesTheSelectorWithTheCurrentAddColour)
{
    app->InitScene();
    ASSERT_NE(app->m_pBlurRender, nullptr);
    ASSERT_NE(app->m_pBlurRender->GetSelector(), nullptr);
    // Shipped: add (0.1, 0, 0.1); subtract (0, 0, 0.8) held less one half.
    EXPECT_EQ(SelectorAddColor(), 0xFF1A001Au);
    // 0.8 - 0.5 = 0.3, and 0.3 * 255 = 76.5, so the tolerance of 1 accepts the texel rounded
    // either way.
    EXPECT_NEAR(double(SubtractTexel() & 0xFF), 0.3 * 255, 1.0);

    // The selector forgets both; the subtract handler alone gives them back.
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Without this reset the old add colour would still be in the selector, and the check below
    // would pass even if the handler sent only the subtract colour.
    app->m_pBlurRender->GetSelector()->SetColors(none, none);
    SetTuning("BrillianceBlur.SubColor.b", 0.9f);
    // 0.1 * 255 = 25.5 rounds up to 0x1A for red and blue.
    EXPECT_EQ(SelectorAddColor(), 0xFF1A001Au);
    EXPECT_NEAR(double(SubtractTexel() & 0xFF), 0.4 * 255, 1.0);
}

TEST_F(SceneGlowTest, TheGlowSwitchAndBackgroundAreReadOnceForTheRun)
{
    app->InitScene();
    RenderFrame();
    *app->m_Tuning.GetValue("BrillianceBlur.Enable", 0.0f) = 0.0f;
    *app->m_Tuning.GetValue("BrillianceBlur.PostAddColor.r", 0.0f) = 1.0f;
    // Both values were written without handlers after the first frame. If the second frame read
    // them again, there would be no glow clear and the background would change.
    StartCallLog();
    RenderFrame();
    EXPECT_EQ(app->m_ClearColor, kShippedPostAddColor);
    EXPECT_EQ(GlowClears(), 1u);
}

} // namespace
