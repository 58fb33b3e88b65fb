// The stencil reference value is taken modulo the stencil buffer's range (an 8-bit
// buffer here), for the comparison and for what REPLACE writes.
#include "RenderFixture.h"

namespace RenderTest {
namespace {

// Opaque black and opaque red are far apart, so a single pixel tells whether the stencil test let
// the draw through.
constexpr D3DCOLOR kClear = 0xFF000000;
constexpr D3DCOLOR kDrawn = 0xFFFF0000;

// One run of the test: the stencil is cleared to clearStencil, optionally overwritten through
// REPLACE, then compared with ref by func. The expected colour is kDrawn when the comparison
// passes and kClear when it fails.
struct StencilCase {
    const char* name;
    DWORD clearStencil;
    DWORD replaceRef; // a first, invisible draw that REPLACEs with this reference; 0: none
    DWORD ref;
    D3DCMPFUNC func;
    D3DCOLOR expected;

    friend void PrintTo(const StencilCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<StencilCase> Cases()
{
    // Direct3D puts the reference on the left of the comparison. 0x104 wraps to 4, so LESS asks 4
    // < 5 and draws, while an unwrapped 260 would not. In the REPLACE case 0x105 must be stored as
    // 5 to equal the later reference 5.
    return {
        {"EqualReferenceAboveTheBits", 3, 0, 0x103, D3DCMP_EQUAL, kDrawn},
        {"NotEqualReferenceAboveTheBits", 3, 0, 0x103, D3DCMP_NOTEQUAL, kClear},
        {"LessReferenceAboveTheBits", 5, 0, 0x104, D3DCMP_LESS, kDrawn},
        {"GreaterReferenceAboveTheBits", 5, 0, 0x104, D3DCMP_GREATER, kClear},
        {"ReplaceWritesTheReferenceModulo", 0, 0x105, 5, D3DCMP_EQUAL, kDrawn},
        {"ReferenceInRange", 7, 0, 7, D3DCMP_EQUAL, kDrawn},
    };
}

class StencilReferenceTest : public RenderFixture, public ::testing::WithParamInterface<StencilCase> {};

TEST_P(StencilReferenceTest, ReferenceWrapsToTheStencilBits)
{
    const StencilCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClear, 1.0f,
                  test.clearStencil);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    if (test.replaceRef != 0) {
        // With colour writes off, this draw changes the stencil but leaves the target at kClear,
        // so a red pixel can come only from the second draw.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
        device->SetRenderState(D3DRS_STENCILREF, test.replaceRef);
        DrawScreenRect(0, 0, 8, 8);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    }
    device->SetRenderState(D3DRS_STENCILFUNC, test.func);
    device->SetRenderState(D3DRS_STENCILREF, test.ref);
    DrawScreenRect(0, 0, 8, 8, kDrawn);
    // The pixel lies inside the 8 by 8 rectangle, clear of its edges.
    const D3DCOLOR actual = Frame().At(4, 4);
    EXPECT_LE(TestSupport::ColorDistance(actual, test.expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << test.expected;
}

INSTANTIATE_TEST_SUITE_P(References, StencilReferenceTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StencilCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
