// What the device's caps report agrees with what the gl backend draws: pre-transformed
// vertices beyond the depth range are clipped (D3DPMISCCAPS_CLIPTLVERTS), and a texture
// operation the caps leave out is skipped and counted, never drawn as another.
#include "RenderFixture.h"

#include <functional>

namespace RenderTest {
namespace {

constexpr D3DCOLOR kClear = 0xFF000000;
constexpr D3DCOLOR kDiffuse = 0xFF4080C0;

// One claim of the caps and the drawing that must bear it out: reported has to hold for the caps,
// setUp prepares the device, and a quad at depth z must then leave the expected colour. skipped
// tells whether the draw call is to be counted as skipped.
struct CapsCase {
    const char* name;
    std::function<bool(const D3DCAPS9&)> reported;
    std::function<void(IDirect3DDevice9*)> setUp;
    float z;
    bool skipped;
    D3DCOLOR expected;

    friend void PrintTo(const CapsCase& test, std::ostream* out) { *out << test.name; }
};

bool ClipsPretransformed(const D3DCAPS9& caps)
{
    return (caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS) != 0;
}

bool Reports(const D3DCAPS9& caps, DWORD operationCap)
{
    return (caps.TextureOpCaps & operationCap) != 0;
}

void NoSetUp(IDirect3DDevice9*) {}

std::vector<CapsCase> Cases()
{
    // Depths 1.5 and -0.5 lie outside the range 0 to 1, and 0.5 lies inside. Clipped quads are
    // still draw calls, so skipped stays false for them. The premodulate case negates the caps
    // bit, as it passes when the operation is not reported. SELECTARG2 expects the diffuse colour
    // because the second argument defaults to the current colour, which in stage 0 is the diffuse
    // one.
    return {
        {"PretransformedBeyondTheFarPlaneIsClipped", ClipsPretransformed, NoSetUp, 1.5f, false, kClear},
        {"PretransformedBeforeTheNearPlaneIsClipped", ClipsPretransformed, NoSetUp, -0.5f, false, kClear},
        {"PretransformedInsideIsDrawn", ClipsPretransformed, NoSetUp, 0.5f, false, kDiffuse},
        {"PremodulateIsNotReportedNorDrawn",
         [](const D3DCAPS9& caps) { return !Reports(caps, D3DTEXOPCAPS_PREMODULATE); },
         [](IDirect3DDevice9* device) {
             device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
         },
         0.5f, true, kClear},
        {"ReportedOperationIsDrawn",
         [](const D3DCAPS9& caps) { return Reports(caps, D3DTEXOPCAPS_SELECTARG2); },
         [](IDirect3DDevice9* device) { device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); },
         0.5f, false, kDiffuse},
    };
}

class CapsAgreementTest : public RenderFixture, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(CapsAgreementTest, DrawsWhatTheCapsReport)
{
    const CapsCase& test = GetParam();
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_TRUE(test.reported(caps));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    // Without the depth test, a missing quad can only be due to clipping or skipping, not to a
    // comparison with the cleared depth.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    test.setUp(device);
    // The counter keeps running over the device's life, so only the difference across the draw
    // counts.
    const uint64_t skippedBefore = Platform::GetDeviceStats(device).skippedDrawCalls;
    // Two triangles covering 8 by 8 pixels, all at the case's depth; the pixel read at (4, 4) is
    // well inside.
    const std::vector<ScreenVertex> quad = {
        {0, 0, test.z, 1, kDiffuse, 0, 0}, {8, 0, test.z, 1, kDiffuse, 1, 0},
        {8, 8, test.z, 1, kDiffuse, 1, 1}, {0, 0, test.z, 1, kDiffuse, 0, 0},
        {8, 8, test.z, 1, kDiffuse, 1, 1}, {0, 8, test.z, 1, kDiffuse, 0, 1}};
    Draw(D3DPT_TRIANGLELIST, kScreenFvf, quad, 2);
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls - skippedBefore, test.skipped ? 1u : 0u);
    const D3DCOLOR actual = Frame().At(4, 4);
    // When nothing was drawn the pixel still has kClear, which differs from kDiffuse by far more
    // than the tolerance of 2.
    EXPECT_LE(TestSupport::ColorDistance(actual, test.expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << test.expected;
}

INSTANTIATE_TEST_SUITE_P(Caps, CapsAgreementTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CapsCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
