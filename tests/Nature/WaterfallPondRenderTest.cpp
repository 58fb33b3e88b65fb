// The pond on the gl backend: the water effect's pixels against the CPU's working of
// the same steps, the depth texture's values, and whole frames of both effect files.
#include "WaterCpuModel.h"
#include "WaterfallPondFixture.h"

#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include <array>

using namespace WaterTest;

namespace {

// Compares what the pond draws with values computed without the GPU, and whole frames with stored
// images. The colour helpers make test textures and convert between packed colours and vectors, so
// that ExpectedWater can repeat the shader's arithmetic for a single pixel. The depth test reads
// the half-float target back and compares it with ray lengths to the rock's top face. The golden
// tests reuse the same fixture with wavy bumps, where no per-pixel model is worked out. In each
// test the pond is set up first, and the effect is inspected only after a frame has built it.
constexpr UINT kReflectionSize = 256;
// Given to both the pond and DepthValue, so that the drawn and the computed depths share one
// scale.
constexpr float kDepthFactor = 0.01f;

// Red rises to the right, green downwards: every texel a colour of its own.
D3DCOLOR ReflectionGradient(UINT x, UINT y)
{
    // At 256 texels a side each channel runs through 0..255 once, so a colour identifies its
    // texel: (10, 20) is 0xFF0A1480.
    return 0xFF000000u | (x & 0xFFu) << 16 | (y & 0xFFu) << 8 | 0x80u;
}

// A sandy checker of 16 texels for what lies under the surface.
D3DCOLOR SandChecker(UINT x, UINT y)
{
    // Texel (0, 0) is light and (16, 0) dark; a 64 x 64 texture holds four checks each way.
    return ((x / 16 + y / 16) % 2) == 0 ? D3DCOLOR{0xFFC8B070} : D3DCOLOR{0xFF806840};
}

D3DXVECTOR4 ColourOf(D3DCOLOR colour)
{
    return {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
            (colour >> 24) / 255.0f};
}

D3DCOLOR ToColour(const D3DXVECTOR4& c)
{
    // Clamping comes before the shift, as a channel above 255 would spill into its neighbour.
    // Alpha is fixed at opaque.
    auto channel = [](float v) { return static_cast<D3DCOLOR>(std::lround(Saturate(v) * 255.0f)); };
    return 0xFF000000u | channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z);
}

D3DXVECTOR4 Lerp(const D3DXVECTOR4& a, const D3DXVECTOR4& b, float t)
{
    return a + (b - a) * t;
}

D3DXVECTOR4 Modulate(const D3DXVECTOR4& a, const D3DXVECTOR4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// The tints of tests/data/nature/images.json's "sky.dds", face by face.
constexpr std::array<D3DCOLOR, 6> kSkyFaces = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00,
                                               0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};

// One set of values feeds both ApplyShading and ExpectedWater; a value changed on one side only
// would make the comparison meaningless.
struct ShadingValues {
    float reflectIntensity = 1.0f;
    float fresnelPow = 2.0f;
    float planarVsCubemap = 1.0f;
    D3DXVECTOR4 reflectShade{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXVECTOR4 refractShade{0.1f, 0.3f, 0.2f, 1.0f};
};

class WaterfallPondRenderTest : public PondFixture {
protected:
    // Reads the top left texel as a 32-bit D3DCOLOR, so the texture must have that layout. The
    // real texel is used because 8 bits cannot hold 0.5 exactly: a channel of 128 expands to 128 /
    // 255 x 6 - 3, about 0.012 and not 0.
    D3DCOLOR FlatBumpTexel()
    {
        D3DLOCKED_RECT locked{};
        flat->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const D3DCOLOR texel = *static_cast<const D3DCOLOR*>(locked.pBits);
        flat->UnlockRect(0);
        return texel;
    }

    // "MarlowenWater.fx"'s pixel steps without refraction, fog or specular term, for flat
    // bumps, at the water point under pixel (x, y). The Fresnel factor is returned too.
    D3DCOLOR ExpectedWater(UINT x, UINT y, const ShadingValues& values, float& fresnel)
    {
        const Ray ray =
            PixelRay(camera->GetViewMatrix(), camera->GetProjectionMatrix(), static_cast<float>(x),
                     static_cast<float>(y), NatureRenderTest::kWidth, NatureRenderTest::kHeight);
        const D3DXVECTOR3 world = HitPlaneZ(ray, 0.0f);
        // Keeps the chosen pixels well inside the surface; a point further out could show
        // something other than water.
        EXPECT_LT(std::max(std::fabs(world.x), std::fabs(world.y)), 95.0f) << "pixel " << x << ", " << y;
        const D3DXVECTOR4 bump = ColourOf(FlatBumpTexel());
        // SetUpPond binds the same bump texture to all three layers, so their sum of 2b - 1 each
        // is 6b - 3.
        const D3DXVECTOR3 normal =
            Normalized(D3DXVECTOR3(bump.x, bump.y, bump.z) * 6.0f - D3DXVECTOR3(3, 3, 3));
        // Only x and y are scaled: an intensity of 0 would give a mirror-flat surface, 1 leaves
        // the normal as it is.
        const D3DXVECTOR3 reflNormal = Normalized(
            D3DXVECTOR3(normal.x * values.reflectIntensity, normal.y * values.reflectIntensity, normal.z));
        const float* eyePosition = camera->GetPosition();
        const D3DXVECTOR3 eye =
            Normalized(world - D3DXVECTOR3(eyePosition[0], eyePosition[1], eyePosition[2]));
        const D3DXVECTOR3 r = Reflect(eye, reflNormal);
        // The scene has z up and the cube map y up, so a ray going straight up, (0, 0, 1), is
        // looked up as (0, 1, 0).
        const D3DXVECTOR4 environment = ColourOf(kSkyFaces[CubeFace(D3DXVECTOR3(-r.x, r.z, -r.y))]);

        // Pixel to clip space to 0..1, with y flipped: pixel (80, 70) of 160 x 120 gives 0.5 and
        // about 0.417. No half pixel is added, as Direct3D 9 has pixel centres at whole numbers.
        const float screenX = (2.0f * x / NatureRenderTest::kWidth - 1.0f) * 0.5f + 0.5f;
        const float screenY = (1.0f - 2.0f * y / NatureRenderTest::kHeight) * 0.5f + 0.5f;
        // The reflection off a level surface. Only the difference from it shifts the planar
        // lookup, so undisturbed water reads the texture exactly at its screen position.
        const D3DXVECTOR3 ideal = Reflect(eye, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        const float u = screenX + r.x - ideal.x, v = screenY + r.y - ideal.y;
        auto texel = [](float coordinate) {
            // Wraps the coordinate: -0.25 becomes 0.75, texel 192. The remainder catches a
            // fraction that rounds up to 1, which would otherwise give texel 256.
            return static_cast<UINT>(std::floor((coordinate - std::floor(coordinate)) * kReflectionSize)) %
                   kReflectionSize;
        };
        const D3DXVECTOR4 reflection = ColourOf(ReflectionGradient(texel(u), texel(v)));
        // The steeper the reflected ray climbs, the more the cube map replaces the planar
        // reflection.
        const D3DXVECTOR4 reflected = Modulate(
            Lerp(reflection, environment, Saturate(r.z * values.planarVsCubemap)), values.reflectShade);
        // The eye vector points towards the water, so a grazing view gives a dot product near 1
        // and a view straight down gives -1, clamped to 0. As the two constants add up to 1, the
        // factor stays between 0.1426 and 1.
        const float f = std::pow(Saturate(D3DXVec3Dot(&r, &eye)), values.fresnelPow);
        fresnel = f * 0.85741376962f + 0.14258623038f;
        return ToColour(Lerp(values.refractShade, reflected, fresnel));
    }

    void ApplyShading(const ShadingValues& values)
    {
        pond->SetReflectIntensityPixel(values.reflectIntensity);
        pond->SetFresnelPow(values.fresnelPow);
        pond->SetPlanarVsCubemapFactor(values.planarVsCubemap);
        pond->SetReflectShadeColor(values.reflectShade);
        pond->SetRefractShadeColor(values.refractShade);
        // Neutral scale, shift and fog: ExpectedWater has no terms for them.
        pond->SetProjectionScale(1.0f, 1.0f, 1.0f, 1.0f);
        pond->SetProjectionShift(0.0f, 0.0f);
        pond->SetFogDensity(0.0f);
    }
};

TEST_F(WaterfallPondRenderTest, FlatWaterMatchesTheEffectStepsWorkedOnTheCpu)
{
    IDirect3DTexture9* reflection = MakeTexture(kReflectionSize, kReflectionSize, ReflectionGradient);
    SetUpPond("MarlowenWater.fx", false, flat);
    pond->SetReflectionTexture(reflection);
    const ShadingValues values;
    ApplyShading(values);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();
    const TestSupport::Image frame = Frame();

    for (const auto& [x, y] : {std::pair{80u, 70u}, std::pair{40u, 95u}, std::pair{118u, 104u}}) {
        float fresnel = 0.0f;
        const D3DCOLOR expected = ExpectedWater(x, y, values, fresnel);
        EXPECT_GE(fresnel, 0.14258623038f);
        EXPECT_LE(fresnel, 1.0f);
        // A small distance is allowed for rounding differences between the GPU and the CPU.
        EXPECT_LE(TestSupport::ColorDistance(frame.At(x, y), expected), 3)
            << x << ", " << y << ": drawn " << std::hex << frame.At(x, y) << ", worked out " << expected;
    }
}

TEST_F(WaterfallPondRenderTest, TheDepthTextureHoldsTheRayLengthUnderTheWater)
{
    // Refraction is on because the depth texture under test belongs to it.
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->SetDepthFactor(kDepthFactor);
    ASSERT_EQ(RenderFrame(), S_OK);
    IDirect3DTexture9* depth = pond->GetDepthTexture();
    ASSERT_NE(depth, nullptr);
    D3DSURFACE_DESC desc{};
    depth->GetLevelDesc(0, &desc);
    ASSERT_EQ(desc.Format, D3DFMT_R16F);
    // The copy is made outside the scene; BeginScene at the end restores the open scene that the
    // fixture's tear-down expects.
    device->EndScene();
    IDirect3DSurface9 *surface = nullptr, *copy = nullptr;
    depth->GetSurfaceLevel(0, &surface);
    // GetRenderTargetData requires a system memory surface of the target's own size and format.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_R16F, D3DPOOL_SYSTEMMEM,
                                                  &copy, nullptr),
              S_OK);
    ASSERT_EQ(device->GetRenderTargetData(surface, copy), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    auto texel = [&](UINT x, UINT y) {
        uint16_t half = 0;
        // Rows are Pitch bytes apart, which may be more than the width times 2, so texel (3, 1)
        // starts at Pitch + 6.
        std::memcpy(&half, static_cast<const uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch + x * 2, 2);
        return HalfToFloat(half);
    };

    // The top row shows the sky beyond the water: nothing was drawn there.
    EXPECT_EQ(texel(desc.Width / 2, 0), 1.0f);
    const float* eye = camera->GetPosition();
    const D3DXVECTOR3 eyePoint(eye[0], eye[1], eye[2]);
    int rockTexels = 0;
    // Every fourth texel each way: 1200 candidates on a 160 x 120 target.
    for (UINT y = 0; y < desc.Height; y += 4)
        for (UINT x = 0; x < desc.Width; x += 4) {
            const Ray ray = PixelRay(camera->GetViewMatrix(), camera->GetProjectionMatrix(),
                                     static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(desc.Width), static_cast<float>(desc.Height));
            // The rock's top lies 5 units below the water level at z = 0.
            const D3DXVECTOR3 top = HitPlaneZ(ray, -5.0f);
            // Inside the rock's top face, away from its edges and the post.
            if (top.x < -55.0f || top.x > 15.0f || top.y < -35.0f || top.y > 35.0f)
                continue;
            const float expected = DepthValue(top, eyePoint, 0.0f, kDepthFactor);
            // The tolerance is relative, like the precision of a half float, whose rounding error
            // is up to about 0.05 percent; 0.2 percent leaves room for the interpolation.
            EXPECT_NEAR(texel(x, y), expected, expected * 0.002f) << x << ", " << y;
            ++rockTexels;
        }
    // Without this the test would pass even if the filter above had skipped every texel.
    EXPECT_GT(rockTexels, 20);
    copy->UnlockRect();
    copy->Release();
    surface->Release();
    device->BeginScene();
}

struct GoldenCase {
    const char* file;
    const char* golden;
};

class WaterfallPondGoldenTest : public WaterfallPondRenderTest,
                                public ::testing::WithParamInterface<GoldenCase> {};

// The shipped tuning over the fixture scene: the rock and the post drawn by the scene,
// the water over them with wavy bumps, refraction and its depth pass.
TEST_P(WaterfallPondGoldenTest, WavyWaterOverTheScene)
{
    ASSERT_TRUE(tuning.LoadDefaults());
    IDirect3DTexture9* reflection = MakeTexture(kReflectionSize, kReflectionSize, ReflectionGradient);
    IDirect3DTexture9* refraction = MakeTexture(64, 64, SandChecker);
    SetUpPond(GetParam().file, true, waves);
    pond->SetReflectionTexture(reflection);
    pond->SetRefractionTexture(refraction);
    pond->RegisterTuning("Water", &tuning, true);
    // The scene would otherwise draw the water mesh as an ordinary object beneath the pond's own
    // surface.
    water->SetVisible(false, false);
    // Each frame advances the clock by 0.25 seconds, so the compared image shows the waves at 0.5
    // seconds, after a frame that reuses the built effect.
    for (int frame = 0; frame < 2; ++frame) {
        pond->SetProjectionScale(1.0f, 1.0f, 1.0f, 1.0f);
        pond->SetProjectionShift(0.0f, 0.0f);
        pond->SetFogColor(0.6f, 0.7f, 0.8f);
        // Wipes the previous frame, so that only the second one is compared.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        scene->UpdateAndRender();
        ASSERT_EQ(RenderFrame(), S_OK);
        ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();
    }
    EXPECT_TRUE(TestSupport::MatchesGolden(Frame(), GetParam().golden));
    // Every draw of the depth pass, the scene and the water reached GL.
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
}

// The golden name doubles as the test's name, since GoogleTest does not accept the dot of a file
// name there.
INSTANTIATE_TEST_SUITE_P(Files, WaterfallPondGoldenTest,
                         ::testing::Values(GoldenCase{"water.fx", "WaterPondWaterFx"},
                                           GoldenCase{"MarlowenWater.fx", "WaterPondMarlowenWater"}),
                         [](const auto& info) { return std::string(info.param.golden); });

} // namespace
