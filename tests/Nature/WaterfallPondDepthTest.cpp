// The pond's depth pass set-up: its copy of "WaterDepth", the variables it fills, the
// clip plane and the effect updates it listens to.
#include "WaterfallPondFixture.h"

using namespace WaterTest;

namespace {

using TuningTest::LogCapture;

// Reads the shipped depth effect as text, so that tests can damage a copy and put it in the
// storage under the same name. The other tests run the pond with refraction on, which turns its
// depth pass on, and look at the bindings, clip plane, log and depth texture after a frame. Files
// and depth objects have to be in place before that frame, since it is RenderFrame that looks up
// the effect and draws.
std::string BuiltInWaterDepth()
{
    return ReadFile(TestSupport::DataFolder() / ".." / ".." / "resources" / "effects" / "WATERDEPTH.XML");
}

// Removes the first occurrence only. A piece that is not found fails the test, so a reworded
// effect file cannot leave the text unchanged unnoticed.
void Erase(std::string& text, const std::string& piece)
{
    const size_t at = text.find(piece);
    ASSERT_NE(at, std::string::npos) << piece;
    text.erase(at, piece.size());
}

class WaterfallPondDepthTest : public PondFixture {
protected:
    const DepthVariableBinding* FindBinding(const std::string& name) const
    {
        for (const DepthVariableBinding& binding : pond->GetDepthBindings())
            if (binding.name == name)
                return &binding;
        // Null means that no binding has exactly this name.
        return nullptr;
    }
};

TEST_F(WaterfallPondDepthTest, TheFourBindingsResolveOnFirstUseAndCarryThePondsValues)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->SetDepthFactor(0.25f);
    // Opened after the set-up, so it holds only what the frame logs.
    const LogCapture log;
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(log.Text(), "");
    ASSERT_EQ(pond->GetDepthBindings().size(), 4u);
    for (const DepthVariableBinding& binding : pond->GetDepthBindings()) {
        EXPECT_TRUE(binding.resolved) << binding.name;
        EXPECT_NE(binding.variable, nullptr) << binding.name;
    }
    // A single number travels in x, and the other three components are zero.
    EXPECT_EQ(*FindBinding("DepthFactor")->variable->GetVector(), D3DXVECTOR4(0.25f, 0.0f, 0.0f, 0.0f));
    const float* eye = camera->GetPosition();
    EXPECT_EQ(*FindBinding("EyePosition")->variable->GetVector(), D3DXVECTOR4(eye[0], eye[1], eye[2], 0.0f));

    // A rebuild after a device loss sets the list up again: still four entries.
    pond->OnLostDevice();
    ASSERT_EQ(RenderFrame(), S_OK);
    // Were the entries appended to the old list, there would be eight.
    EXPECT_EQ(pond->GetDepthBindings().size(), 4u);
}

TEST_F(WaterfallPondDepthTest, TheClipPlaneFollowsTheShiftAtOnce)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    ASSERT_EQ(RenderFrame(), S_OK);
    // Keeps what is below the water surface (z 0).
    EXPECT_EQ(pond->GetClipPlane(), D3DXPLANE(0.0f, 0.0f, -1.0f, 0.0f));
    pond->SetClipPlaneShift(3.0f);
    // Read before another frame is drawn: the pond's own plane changes with the setter. It now
    // keeps points with -z + 3 >= 0, so up to z = 3.
    EXPECT_EQ(pond->GetClipPlane(), D3DXPLANE(0.0f, 0.0f, -1.0f, 3.0f));
    ASSERT_EQ(RenderFrame(), S_OK);
    // The effect's variable gets the new plane with the next frame.
    EXPECT_EQ(*FindBinding("ClipPlane")->variable->GetVector(), D3DXVECTOR4(0.0f, 0.0f, -1.0f, 3.0f));
}

TEST_F(WaterfallPondDepthTest, ADepthEffectWithoutWaterPositionIsReportedAndStillDraws)
{
    std::string text = BuiltInWaterDepth();
    Erase(text, "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:WaterPosition\"/>");
    const size_t use = text.find("WaterPosition.z");
    ASSERT_NE(use, std::string::npos);
    // The declaration is gone, so its use must go too or the shader would name something
    // undeclared. 0.0 is the water's height in this scene.
    text.replace(use, std::string("WaterPosition.z").size(), "0.0");
    WriteStorageFile("WATERDEPTH.XML", text);
    SetUpPond("MarlowenWater.fx", true, flat);
    const LogCapture log;
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(log.Text(), "Error: Can't find variable \"WaterPosition\" in effect \"WaterDepth\"\n");
    // A variable that cannot be found costs one message, not the whole pass.
    EXPECT_TRUE(pond->IsDepthPassOn());
}

TEST_F(WaterfallPondDepthTest, ADepthEffectWithoutTechniqueCountsAsMissing)
{
    std::string text = BuiltInWaterDepth();
    const size_t first = text.find("<Technique>");
    const size_t last = text.find("</Technique>");
    ASSERT_TRUE(first != std::string::npos && last != std::string::npos);
    // The length of the closing tag is added so that the tag itself is cut as well; a rest of it
    // would break the XML.
    text.erase(first, last + std::string("</Technique>").size() - first);
    WriteStorageFile("WATERDEPTH.XML", text);
    SetUpPond("MarlowenWater.fx", true, flat);
    const LogCapture log;
    ASSERT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(log.Text(), "ERROR: Can't find WaterDepth effect\n");
    EXPECT_FALSE(pond->IsDepthPassOn());
    // The water still draws.
    EXPECT_NE(pond->GetEffect(), nullptr);
}

TEST_F(WaterfallPondDepthTest, OnlyAnUpdateOfTheExactNameSetsTheDepthPassUpAgain)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_TRUE(pond->GetDepthBindings().front().resolved);
    // A name with a set prefix, one in other case and one with a suffix: neither a partial nor a
    // caseless match may count.
    for (const char* name : {"Set.WaterDepth", "waterdepth", "WaterDepth2"}) {
        // An effect with nothing but a name is enough, as the name decides.
        auto update = std::make_shared<Effect>();
        update->SetName(name);
        pond->OnEffectUpdated(update);
        EXPECT_TRUE(pond->GetDepthBindings().front().resolved) << name;
    }
    auto update = std::make_shared<Effect>();
    update->SetName("WaterDepth");
    pond->OnEffectUpdated(update);
    // No frame is drawn in between, so this shows the fresh list before its first use resolves it.
    EXPECT_FALSE(pond->GetDepthBindings().front().resolved);
}

TEST_F(WaterfallPondDepthTest, RemoveDepthObjectTakesTheFirstOccurrenceOnly)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->SetDepthFactor(0.01f);
    pond->AddDepthObject(rock); // rock, post, rock
    // The list goes from rock, post, rock to post, rock, and the last call leaves post.
    pond->RemoveDepthObject(rock);
    pond->RemoveDepthObject(water); // not in the list
    pond->RemoveDepthObject(rock);
    // Only the post is left: the texture holds the clear value over the rock's middle.
    ASSERT_EQ(RenderFrame(), S_OK);
    // The scene is closed for reading back and opened again afterwards, so the device is left as
    // RenderFrame left it.
    device->EndScene();
    IDirect3DTexture9* depth = pond->GetDepthTexture();
    D3DSURFACE_DESC desc{};
    depth->GetLevelDesc(0, &desc);
    IDirect3DSurface9 *surface = nullptr, *copy = nullptr;
    depth->GetSurfaceLevel(0, &surface);
    // GetRenderTargetData needs a system memory surface of the same size and format as the target.
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_R16F, D3DPOOL_SYSTEMMEM, &copy,
                                        nullptr);
    ASSERT_EQ(device->GetRenderTargetData(surface, copy), S_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    uint16_t centre = 0;
    // Rows are Pitch bytes apart, which may be more than the texels fill; a texel takes 2 bytes,
    // so column 40 would start at byte 80.
    std::memcpy(&centre,
                static_cast<const uint8_t*>(locked.pBits) + size_t{desc.Height * 3 / 4} * locked.Pitch +
                    (desc.Width * 2 / 5) * 2,
                2);
    copy->UnlockRect();
    copy->Release();
    // GetSurfaceLevel added a reference, which has to be given back.
    surface->Release();
    device->BeginScene();
    // The exponent bits hold 15 and the mantissa 0, so the value is 1024 * 2^(15 - 25) = 1.
    EXPECT_EQ(centre, 0x3C00u); // 1.0 as a half
}

} // namespace
