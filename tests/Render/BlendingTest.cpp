// Frame-buffer blending: factors, operations and the blend factor, each against the
// colour the test computes from the source and the cleared destination.
#include "RenderFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace RenderTest {
namespace {

using Color = std::array<float, 4>;

constexpr D3DCOLOR kDestination = 0xFF204080;
constexpr D3DCOLOR kSource = 0x80C06020; // alpha 128
constexpr D3DCOLOR kBlendFactor = 0xFF408040;

// Splits 0xAARRGGBB into red, green, blue and alpha from 0 to 1, in that order. kSource gives 192,
// 96, 32 and 128, each divided by 255.
Color Channels(D3DCOLOR c)
{
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

struct BlendCase {
    const char* name;
    DWORD source, destination, op;
    // One colour channel from source s and destination d channels, the source alpha and the factor channel.
    std::function<float(float s, float d, float alpha, float factor)> expected;

    // GoogleTest finds this by argument lookup and prints the name instead of the bytes of the
    // struct.
    friend void PrintTo(const BlendCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<BlendCase> Cases()
{
    // Each formula is written out by hand, independently of the render states. BothSourceAlpha
    // passes D3DBLEND_ZERO as destination factor, yet expects 1 - a there, because
    // D3DBLEND_BOTHSRCALPHA overrides the destination factor. Minimum and Maximum compare the
    // plain colours, as these operations ignore the factors.
    return {
        {"AlphaBlend", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD,
         [](float s, float d, float a, float) { return s * a + d * (1 - a); }},
        {"Additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD,
         [](float s, float d, float a, float) { return s * a + d; }},
        {"Multiply", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD,
         [](float s, float d, float, float) { return s * d; }},
        {"BothSourceAlpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD,
         [](float s, float d, float a, float) { return s * a + d * (1 - a); }},
        {"ReverseSubtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT,
         [](float s, float d, float, float) { return d - s; }},
        {"Subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT,
         [](float s, float d, float, float) { return s - d; }},
        {"Minimum", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN,
         [](float s, float d, float, float) { return std::min(s, d); }},
        {"Maximum", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX,
         [](float s, float d, float, float) { return std::max(s, d); }},
        {"BlendFactor", D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD,
         [](float s, float d, float, float f) { return s * f + d * (1 - f); }},
    };
}

class BlendingTest : public RenderFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendingTest, ColourIsTheBlendOfSourceAndDestination)
{
    const BlendCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kDestination, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Colour and alpha both come straight from the vertex colour, so the blend stage receives
    // exactly kSource.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, test.source);
    device->SetRenderState(D3DRS_DESTBLEND, test.destination);
    device->SetRenderState(D3DRS_BLENDOP, test.op);
    // Set for every case, though only the BlendFactor formula makes use of it.
    device->SetRenderState(D3DRS_BLENDFACTOR, kBlendFactor);
    DrawScreenRect(0, 0, 64, 64, kSource);

    const Color s = Channels(kSource), d = Channels(kDestination), f = Channels(kBlendFactor);
    D3DCOLOR expected = 0xFF000000u;
    for (int channel = 0; channel < 3; ++channel) {
        // The frame buffer cannot hold values outside 0 to 1. Subtract in blue gives (32 - 128) /
        // 255, which is stored as 0.
        const float value = std::clamp(test.expected(s[channel], d[channel], s[3], f[channel]), 0.0f, 1.0f);
        // Channels 0, 1 and 2 shift by 16, 8 and 0. For AlphaBlend in red, 192 * 128/255 + 32 *
        // 127/255 is about 112.3, which rounds to 112 or 0x70. Alpha is not computed and stays at
        // the 0xFF set above.
        expected |= static_cast<D3DCOLOR>(std::lround(value * 255)) << (16 - 8 * channel);
    }
    const D3DCOLOR actual = Frame().At(32, 32);
    // A distance of 2 leaves room for rounding differences between the backend and this
    // calculation.
    EXPECT_LE(TestSupport::ColorDistance(actual, expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << expected;
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, BlendingTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

class UnknownBlendFactorTest : public RenderFixture {};

// A factor GL has no form for draws as D3DBLEND_ONE and is named in the log once.
TEST_F(UnknownBlendFactorTest, IsLoggedOnceAndDrawnAsOne)
{
    // 0x99 is 153 in decimal, the number the log line below must contain.
    constexpr DWORD kUnknownFactor = 0x99;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kDestination, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, kUnknownFactor);
    // With the source factor taken as one and the destination at zero, the result is the plain
    // source colour, so a wrong fallback would be visible.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    ::testing::internal::CaptureStderr();
    // Drawn twice with the same state, because a single draw could not show that the message is
    // not repeated.
    DrawScreenRect(0, 0, 64, 64, kSource);
    DrawScreenRect(0, 0, 64, 64, kSource);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line = "GL backend: unknown blend factor 153, drawn with the default\n";
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    // Searches again just past the first match. If there was none, npos + 1 wraps to 0 and the
    // search covers the whole log, finding nothing again.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    // The source has alpha 0x80; it is raised to 0xFF here so that only the colour is compared.
    EXPECT_LE(TestSupport::ColorDistance(Frame().At(32, 32), kSource | 0xFF000000u), 2);
}

} // namespace
} // namespace RenderTest
