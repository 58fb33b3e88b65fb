// The grass vertex shaders on the gl backend with constants set by hand: a square in
// front of an eye at the origin (world x view the identity), all four corners at the
// same distance from the eye, its colour or alpha drawn as grey.
#include "GrassTestSupport.h"
#include "Render/NatureFixture.h"

#include <array>
#include <cmath>

namespace {

constexpr float kHalfSize = 30.0f;
constexpr float kDepth = 100.0f;
// Sixty degrees in radians. At depth 100 the view reaches about 57.7 units above and below the
// axis, so the square with its half size of 30 fits with room for the blades to move.
constexpr float kFov = 1.0471976f;
constexpr float kAspect = 4.0f / 3.0f;
constexpr float kFar = 5000.0f;
constexpr float kFade = 1000.0f;
constexpr UINT kCentreX = NatureRenderTest::kWidth / 2;
constexpr UINT kCentreY = NatureRenderTest::kHeight / 2;
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kRed = 0xFFFF0000;

// Six packed floats, 24 bytes, which must match the controller's vertex declaration because the
// drawing call takes its stride from this type.
struct Vertex {
    float x, y, z, u, v, scale;
};

// Every corner's distance from the eye.
float CornerDistance()
{
    return std::sqrt(2.0f * kHalfSize * kHalfSize + kDepth * kDepth);
}

// SetUp fills the shader constants with neutral values: no wind, no time, white light and a very
// far draw distance. A test then changes just the registers it is about, and Draw shows the result
// at the square.
class GrassShaderRenderTest : public NatureRenderTest::NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Needs neither scene nor caps here; the tests use it for its vertex declaration, while
        // shaders are loaded through a static method.
        controller = std::make_unique<GrassController>(nullptr, nullptr);
        D3DXMatrixPerspectiveFovLH(&projection, kFov, kAspect, 1.0f, kFar);
        SetMatrix(4, projection);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The identity in registers 23 to 26 makes the square's coordinates camera coordinates, so
        // distances to the eye can be computed directly from the vertices.
        SetMatrix(23, identity);
        Set(0, 0.0f, 0.5f, 1.0f, 2.0f);
        Set(8, -0.16161616f, 0.0083333f, -0.00019841f, 0.0000027557310f);
        Set(10, 1.07f, 0.0f, 0.0f, 0.0f);
        Set(14, 0.011f, 0.023f, 0.031f, 0.047f);
        Set(15, 0.017f, 0.005f, 0.029f, 0.013f);
        Set(16, 0.31f, 0.53f, 0.71f, 0.97f);
        Set(17, 4.0f, 1.5707963f, 3.1415927f, 6.2831853f);
        Set(18, 0.0f, 0.0f, 0.0f, 0.0f);
        // Colour = bias 1 whatever the lighting wave.
        Set(19, 0.5f, 1.0f, 0.5f, 0.0f);
        // White ambient light: with the bias of 1 the product stays 1, which the tests read as
        // grey 255.
        Set(38, 1.0f, 1.0f, 1.0f, 1.0f);
        // A draw distance of 50000 keeps the square far from the fade range, so alpha stays full
        // unless a test moves it closer.
        SetDrawDistance(kFar * 10.0f);
        SetFog(100.0f, 200.0f, 0.0f);
        SetTime(0.0f);
        SetDistort(0.0f);
    }
    void TearDown() override
    {
        controller.reset();
        NatureFixture::TearDown();
    }

    void Set(UINT reg, float x, float y, float z, float w)
    {
        const float values[4] = {x, y, z, w};
        device->SetVertexShaderConstantF(reg, values, 1);
    }
    // D3DX matrices are laid out for row vectors, while the shader takes one dot product per
    // register, so the matrix is transposed first. It fills four registers starting at reg.
    void SetMatrix(UINT reg, const D3DXMATRIX& matrix)
    {
        D3DXMATRIX transposed;
        D3DXMatrixTranspose(&transposed, &matrix);
        device->SetVertexShaderConstantF(reg, &transposed._11, 4);
    }
    void SetTime(float seconds) { Set(1, seconds, 0.0f, 0.0f, 0.0f); }
    // Writes the same strength to registers 11, 12 and 13, one for each axis; zero switches the
    // sway off.
    void SetDistort(float amount)
    {
        for (UINT reg = 11; reg <= 13; ++reg)
            Set(reg, amount, amount, amount, amount);
    }
    // Holds the start of the fade, the inverse of its length and the end. For a distance of 5000
    // that is 4000, 0.001 and 5000, so the shader can scale without dividing.
    void SetDrawDistance(float distance) { Set(37, distance - kFade, 1.0f / kFade, distance, distance); }
    // Start and end must differ, since the inverse of their difference is stored; 100 and 200 give
    // 0.01. The density matters to the exponential shaders.
    void SetFog(float start, float end, float density) { Set(22, start, end, 1.0f / (end - start), density); }

    // The square with every corner at texture v; grey from the vertex alpha or colour.
    TestSupport::Image Draw(const char* shaderFile, float v, bool alpha, bool fog = false)
    {
        const auto shader = GrassController::LoadVertexShader(shaderFile);
        EXPECT_TRUE(shader) << shaderFile;
        // All four corners share one v, so the whole square behaves as root or as tip. The order
        // is that of a triangle strip, two triangles from four vertices.
        const std::array<Vertex, 4> square = {{{-kHalfSize, -kHalfSize, kDepth, 0.0f, v, 1.0f},
                                               {-kHalfSize, kHalfSize, kDepth, 0.0f, v, 1.0f},
                                               {kHalfSize, -kHalfSize, kDepth, 1.0f, v, 1.0f},
                                               {kHalfSize, kHalfSize, kDepth, 1.0f, v, 1.0f}}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        // Without culling the winding of the strip does not matter, even when the wind bends the
        // square.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, fog ? TRUE : FALSE);
        device->SetRenderState(D3DRS_FOGCOLOR, kRed);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        // Shows the shader's output directly, with no texture involved: either the diffuse colour,
        // or its alpha copied into all three colour channels so that it can be read as grey.
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE | (alpha ? D3DTA_ALPHAREPLICATE : 0));
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetVertexShader(shader.Get());
        device->SetVertexDeclaration(controller->GetVertexDeclaration());
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square.data(), sizeof(Vertex));
        // Unbinds the shader while the local handle still holds it, leaving the device without a
        // shader for whatever is drawn next.
        device->SetVertexShader(nullptr);
        TestSupport::Image image = Frame();
        device->BeginScene();
        return image;
    }

    // No tolerance here: both pictures come from the same device and shader, so a single step in
    // one channel counts as a change.
    static int CountDifferent(const TestSupport::Image& a, const TestSupport::Image& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            count += TestSupport::ColorDistance(a.pixels[i], b.pixels[i]) > 0 ? 1 : 0;
        return count;
    }
    // Reads the blue byte of the middle pixel. In an unfogged picture the three channels are
    // equal, so one of them is enough.
    static int Grey(const TestSupport::Image& image)
    {
        return static_cast<int>(image.At(kCentreX, kCentreY) & 0xFF);
    }

    std::unique_ptr<GrassController> controller;
    D3DXMATRIX projection;
};

TEST_F(GrassShaderRenderTest, RootsStayPutWhateverTheWind)
{
    SetDistort(5.0f);
    for (const char* file : {"GrassFogLinear.vsh", "GrassProjShadowsFogExp.vsh"}) {
        // The time is set back for each shader, because the previous pass of the loop left it at
        // one second.
        SetTime(0.0f);
        const TestSupport::Image rootsAt0 = Draw(file, 1.0f, false);
        const TestSupport::Image tipsAt0 = Draw(file, 0.0f, false);
        SetTime(1.0f);
        const TestSupport::Image rootsAt1 = Draw(file, 1.0f, false);
        const TestSupport::Image tipsAt1 = Draw(file, 0.0f, false);
        // At v = 1 the strong distortion must have no effect at all, whereas the tips at v = 0
        // have to move between the two times.
        EXPECT_EQ(CountDifferent(rootsAt0, rootsAt1), 0) << file;
        EXPECT_GT(CountDifferent(tipsAt0, tipsAt1), 100) << file;
        // Already at time zero the tips stand apart from the roots, so the distortion displaces
        // them without any time having passed.
        EXPECT_GT(CountDifferent(rootsAt0, tipsAt0), 100) << file;
    }
}

TEST_F(GrassShaderRenderTest, WithoutDistortionNothingMoves)
{
    SetTime(0.0f);
    const TestSupport::Image start = Draw("GrassFogExp2.vsh", 0.0f, false);
    // Time still advances, but the strength set in SetUp is zero, so the wave has nothing to
    // scale.
    SetTime(0.37f);
    const TestSupport::Image later = Draw("GrassFogExp2.vsh", 0.0f, false);
    EXPECT_EQ(CountDifferent(start, later), 0);
    EXPECT_EQ(Grey(start), 255) << "colour = bias x ambient";
}

TEST_F(GrassShaderRenderTest, BladesFadeOverTheLastThousandUnits)
{
    struct Case {
        float beyondCorners;
        int grey;
    };
    // Alpha is the remaining distance divided by 1000: 500 units left give 0.5, about 128 of 255.
    // At zero or past the end it must be clamped to 0 instead of turning negative.
    const Case cases[] = {{kFade, 255}, {kFade * 0.5f, 128}, {0.0f, 0}, {-10.0f, 0}};
    for (const char* file : {"GrassFogLinear.vsh", "GrassFogExp.vsh", "GrassFogExp2.vsh"})
        for (const Case& c : cases) {
            // Measured from the corners, where the vertex shader computes the fade. They are
            // equally far away, so interpolation carries the same alpha to the middle pixel that
            // Grey reads.
            SetDrawDistance(CornerDistance() + c.beyondCorners);
            EXPECT_NEAR(Grey(Draw(file, 0.0f, true)), c.grey, 2) << file << " " << c.beyondCorners;
        }
}

TEST_F(GrassShaderRenderTest, DensityZeroLeavesTheExponentialKindsUnfogged)
{
    for (const char* file : {"GrassFogExp.vsh", "GrassFogExp2.vsh", "GrassProjShadowsFogExp.vsh",
                             "GrassProjShadowsFogExp2.vsh"}) {
        // Fog is switched on in the device, yet a density of zero makes the exponent zero and the
        // factor 1, so the square must stay pure white.
        SetFog(0.0f, 1.0f, 0.0f);
        EXPECT_EQ(Draw(file, 0.0f, false, true).At(kCentreX, kCentreY) & 0xFFFFFF, 0xFFFFFFu) << file;
        SetFog(0.0f, 1.0f, 0.01f);
        const uint32_t fogged = Draw(file, 0.0f, false, true).At(kCentreX, kCentreY);
        // White and the red fog both have a full red channel, so mixing leaves it at 255 and the
        // loss shows in blue.
        EXPECT_EQ((fogged >> 16) & 0xFF, 0xFFu) << file;
        EXPECT_LT(fogged & 0xFF, 0xF0u) << file << ": fog mixes the red in";
    }
}

TEST_F(GrassShaderRenderTest, LinearFogRunsFromStartToEnd)
{
    // The square's middle is nearer than its corners: between the two fog ends it is
    // partly fogged, beyond the end fully.
    SetFog(0.0f, 2.0f * kDepth, 0.0f);
    const uint32_t half = Draw("GrassFogLinear.vsh", 0.0f, false, true).At(kCentreX, kCentreY);
    // Distance to the corners, about 108.6, gives 0.457 and grey 117, while plain depth 100 gives
    // 0.5 and 128. The range of 114 to 130 admits both.
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 122, 8);
    // The fog now ends at 50, nearer than any part of the square at depth 100, so nothing but the
    // fog colour may remain.
    SetFog(0.0f, kDepth / 2.0f, 0.0f);
    EXPECT_EQ(Draw("GrassFogLinear.vsh", 0.0f, false, true).At(kCentreX, kCentreY) & 0xFFFFFF, 0xFF0000u);
}

} // namespace
