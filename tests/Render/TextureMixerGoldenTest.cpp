// The texture mixer on the gl backend: its target as the Diffuse map of the fixture
// scene's ground, as the water shows it at quality 0.
#include "Engine/Graphics/TextureMixer.h"

#include "NatureSceneFixture.h"

#include <algorithm>
#include <string>

using namespace NatureRenderTest;

namespace {

constexpr UINT kMapSize = 64;

// Orange and blue stripes, alpha rising from left to right.
D3DCOLOR Stripes(UINT x, UINT)
{
    const D3DCOLOR colour = (x / 8) % 2 == 0 ? 0x00CC6633 : 0x003366CC;
    return (static_cast<D3DCOLOR>(x * 4) << 24) | colour;
}

// A light-green and dark-grey checker of 16 texels.
D3DCOLOR Checker(UINT x, UINT y)
{
    return ((x / 16 + y / 16) % 2) == 0 ? D3DCOLOR{0xFF80FF80} : D3DCOLOR{0xFF404040};
}

struct TMixCase {
    int technique;
    unsigned mode;
    bool blendByAlpha;
    DWORD blendStages; // MaxTextureBlendStages of the device
};

class TextureMixerGoldenTest : public NatureSceneFixture, public ::testing::WithParamInterface<TMixCase> {
protected:
    // Fewer blend stages make the device refuse technique 1.
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.adapters[0].caps.MaxTextureBlendStages = GetParam().blendStages;
    }
};

TEST_P(TextureMixerGoldenTest, GroundShowsTheMix)
{
    const TMixCase& mix = GetParam();
    IDirect3DTexture9* texture1 = MakeTexture(kMapSize, kMapSize, Stripes);
    IDirect3DTexture9* texture2 = MakeTexture(kMapSize, kMapSize, Checker);
    IDirect3DTexture9* target = MakeTarget(kMapSize, kMapSize);
    TextureMixer mixer(texture1, texture2, target);
    mixer.SetMixMode(mix.mode);
    mixer.SetBlendByTextureAlpha(mix.blendByAlpha);
    ASSERT_EQ(mixer.Render(device), S_OK);
    ASSERT_EQ(mixer.GetTechnique(), mix.technique);

    if (mix.technique == 4) {
        // Modulate by two at texel centres: min(1, 2 x t1 x t2) per channel.
        device->EndScene();
        const TestSupport::Image mixed = ReadTexture(target);
        device->BeginScene();
        for (const auto& [x, y] : {std::pair{3u, 3u}, std::pair{12u, 20u}, std::pair{40u, 50u}}) {
            const D3DCOLOR t1 = Stripes(x, y), t2 = Checker(x, y);
            D3DCOLOR expected = 0xFF000000;
            for (int shift : {0, 8, 16}) {
                const int product =
                    2 * static_cast<int>((t1 >> shift) & 0xFF) * static_cast<int>((t2 >> shift) & 0xFF);
                expected |= static_cast<D3DCOLOR>(std::min(255, (product + 127) / 255)) << shift;
            }
            EXPECT_LE(TestSupport::ColorDistance(mixed.At(x, y), expected), 2)
                << x << ", " << y << ": " << std::hex << mixed.At(x, y) << " " << expected;
        }
    }

    SetGroundMap(target);
    DrawScene();
    EXPECT_TRUE(TestSupport::MatchesGolden(Frame(), "TextureMixerTechnique" + std::to_string(mix.technique)));
}

INSTANTIATE_TEST_SUITE_P(Techniques, TextureMixerGoldenTest,
                         ::testing::Values(TMixCase{1, 0, false, 8}, TMixCase{2, 0, false, 1},
                                           TMixCase{3, 0, true, 8}, TMixCase{4, 1, false, 8},
                                           TMixCase{5, 2, false, 8}),
                         [](const auto& info) { return "Technique" + std::to_string(info.param.technique); });

} // namespace
