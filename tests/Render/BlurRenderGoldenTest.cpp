// The brilliance selector on the gl backend (the glow over the fixture scene is in
// NatureFixtureSceneTest.cpp).
#include "Engine/Graphics/BlurRender.h"

#include "Engine/Graphics/BrillianceSelector.h"
#include "NatureFixture.h"

using namespace NatureRenderTest;

namespace {

class BlurRenderGoldenTest : public NatureFixture {
protected:
    void TearDown() override
    {
        // The glow size is static state of CBlurRender and outlives the test, so it is put back to
        // 512 by 512 for whatever runs next.
        CBlurRender::SetGlowSize(512, 512);
        NatureFixture::TearDown();
    }
};

TEST_F(BlurRenderGoldenTest, SelectorKeepsTheBrightHalfAndDropsTheDark)
{
    IDirect3DTexture9* source = MakeTexture(64, 64, [](UINT x, UINT) {
        return x < 32 ? D3DCOLOR{0xFFE6E6E6} : D3DCOLOR{0xFF333333}; // 0.9 and 0.2
    });
    IDirect3DTexture9* target = MakeTarget(64, 64);
    CBrillianceSelector selector(device, source, target);
    const float add[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The limit lies between the two greys. 0.9 is above 0.5 and has to come back in full, not as
    // the difference 0.4; 0.2 is below it and has to become black.
    const float subtract[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    selector.SetColors(add, subtract);
    ASSERT_TRUE(selector.CanValidate());
    ASSERT_EQ(selector.Render(), S_OK);
    const TestSupport::Image selected = ReadTexture(target);
    // Samples two rows in each half, at columns 10 and 50, well away from the edge at column 32
    // where filtering could mix the greys.
    for (UINT y : {4u, 40u}) {
        EXPECT_LE(TestSupport::ColorDistance(selected.At(10, y), 0xFFE6E6E6), 2)
            << std::hex << selected.At(10, y);
        EXPECT_LE(TestSupport::ColorDistance(selected.At(50, y), 0xFF000000), 2)
            << std::hex << selected.At(50, y);
    }
}

} // namespace
