/*
 * Draws a texture as a preview rectangle and checks where it lands and how it is blended. The call
 * takes its switch, place, size and alpha from tuning parameters under a name prefix, and creates
 * them with defaults when they are absent. The fixture opens a scene and starts the call log,
 * after which the tests set parameters, draw, and read the rectangle back from the vertices the
 * device kept.
 */
#include "Engine/Graphics/TexturePreview.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "support/GraphicsTestDevice.h"

#include <cstring>

using GraphicsTest::DeviceLayerTest;

namespace {

class TexturePreviewTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        device->BeginScene();
        StartCallLog(); // the device keeps drawn vertices only while it logs
    }
    void TearDown() override
    {
        device->EndScene();
        texture->Release();
        DeviceLayerTest::TearDown();
    }

    uint64_t Draws() const { return Platform::GetDeviceStats(device).userPointerDrawCalls; }

    // The corners of the last drawn rectangle, (left, top) and (right, bottom), in pixels.
    std::array<float, 4> DrawnRect() const
    {
        const std::vector<uint8_t> bytes = Platform::GetLastUserPointerVertices(device);
        std::array<DXUtil::TScreenVertex, 6> vertices{};
        // EXPECT is used because ASSERT cannot return from a function with a result; the copy
        // below is limited to the smaller size, so a short buffer leaves zeros.
        EXPECT_EQ(bytes.size(), sizeof(vertices));
        std::memcpy(vertices.data(), bytes.data(), std::min(bytes.size(), sizeof(vertices)));
        // Direct3D 9 puts pixel centres on whole coordinates, so the quad is drawn half a pixel up
        // and left; adding 0.5 gives whole pixels again.
        return {vertices[0].x + 0.5f, vertices[0].y + 0.5f, vertices[2].x + 0.5f, vertices[2].y + 0.5f};
    }

    TuningControl tuning;
    IDirect3DTexture9* texture = nullptr;
};

} // namespace

TEST_F(TexturePreviewTest, DisabledUntilEnableIsSetThenDrawsAtTheDefaultPlace)
{
    DrawTexturePreview(tuning, texture, "Water.Reflection");
    EXPECT_TRUE(tuning.HasParameter("Water.Reflection.Enable"));
    EXPECT_EQ(*tuning.GetValuePtr("Water.Reflection.Enable"), 0.0f);
    // While disabled, the call registers only the switch; the place parameters appear with the
    // first real draw.
    EXPECT_FALSE(tuning.HasParameter("Water.Reflection.X"));
    EXPECT_EQ(Draws(), 0u);

    *tuning.GetValuePtr("Water.Reflection.Enable") = 1.0f;
    DrawTexturePreview(tuning, texture, "Water.Reflection");
    ASSERT_EQ(Draws(), 1u);
    EXPECT_EQ(DrawnRect(), (std::array<float, 4>{200, 10, 500, 310}));
    const struct {
        const char* name;
        float value;
    } defaults[] = {{"X", 200}, {"Y", 10}, {"Width", 300}, {"Height", 300}, {"Alpha", 255}};
    for (const auto& d : defaults)
        EXPECT_EQ(*tuning.GetValuePtr(std::string("Water.Reflection.") + d.name), d.value) << d.name;
}

TEST_F(TexturePreviewTest, ReadsPlaceAndAlphaTruncatedAndAcceptsAPrefixEndingInADot)
{
    *tuning.GetValue("Preview.Enable", 1.0f) = 1.0f;
    *tuning.GetValue("Preview.X", 0.0f) = 5.9f;
    *tuning.GetValue("Preview.Y", 0.0f) = 7.2f;
    *tuning.GetValue("Preview.Width", 0.0f) = 64.7f;
    *tuning.GetValue("Preview.Height", 0.0f) = 32.0f;
    *tuning.GetValue("Preview.Alpha", 0.0f) = 128.9f;
    StartCallLog();
    DrawTexturePreview(tuning, texture, "Preview.");
    ASSERT_EQ(Draws(), 1u);
    // Each value is cut to a whole number before adding: 5.9 and 64.7 become 5 and 64, so the
    // right edge is 69, where cutting the sum 70.6 would give 70.
    EXPECT_EQ(DrawnRect(), (std::array<float, 4>{5, 7, 69, 39}));
    EXPECT_FALSE(tuning.HasParameter("Preview..Enable"));
    // The texture's alpha scaled by 128 through the texture factor, blended over the scene.
    bool sawFactor = false;
    // Alpha 128.9 is cut to 128, which is 0x80 in the factor's top byte.
    for (const auto& record : Hooks().CallLog())
        if (record.call == Platform::D3D9Call::SetRenderState && record.args[0] == D3DRS_TEXTUREFACTOR)
            sawFactor = sawFactor || record.args[1] == 0x80000000u;
    EXPECT_TRUE(sawFactor);
}
