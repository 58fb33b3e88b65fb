// The random blur on the gl backend (the fixture scene blurred is in
// NatureFixtureSceneTest.cpp).
#include "Engine/Graphics/RandomBlur.h"

#include "NatureFixture.h"
#include "Platform/Win32/Random.h"

#include <algorithm>

using namespace NatureRenderTest;

namespace {

// A blur of a single-colour texture must give that one colour everywhere, whatever offsets are
// drawn, so the test needs no golden image. The random generator is seeded before each test to
// keep a failure repeatable.
class RandomBlurGoldenTest : public NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        crt::srand(1);
    }
};

TEST_F(RandomBlurGoldenTest, AUniformSourceStaysUniform)
{
    IDirect3DTexture9* grey = MakeTexture(64, 64, [](UINT, UINT) { return D3DCOLOR{0xFF808080}; });
    CRandomBlur blur(device, grey, 0, 0, 0, false);
    blur.SetTotalBlur(30);
    IDirect3DTexture9* result = blur.Render();
    ASSERT_NE(result, nullptr);
    device->EndScene();
    const TestSupport::Image image = ReadTexture(result);
    // The extremes are picked by the blue channel alone, which is enough to order greys; the
    // distance check that follows compares whole colours.
    const auto [low, high] =
        std::minmax_element(image.pixels.begin(), image.pixels.end(),
                            [](uint32_t a, uint32_t b) { return (a & 0xFF) < (b & 0xFF); });
    EXPECT_LE(TestSupport::ColorDistance(*low, *high), 2) << std::hex << *low << " " << *high;
    // Two opposite corners and an inner pixel are compared in full, which also catches a tint that
    // the blue ordering would miss.
    for (uint32_t pixel : {image.At(0, 0), image.At(33, 20), image.At(63, 63)})
        EXPECT_LE(TestSupport::ColorDistance(pixel, *low), 2) << std::hex << pixel;
}

} // namespace
