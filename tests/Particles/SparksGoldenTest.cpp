// Spark particles drawn on the gl backend over the fixture scene of sparks.json.
#include "Engine/Graphics/DXUtil.h"
#include "Particles/ParticleMath.h"
#include "Particles/ParticleSystem.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/Win32/Random.h"
#include "SparksSceneFixture.h"

#include <algorithm>
#include <cmath>

using namespace ParticlesRenderTest;
using NatureRenderTest::kHeight;
using NatureRenderTest::kWidth;

namespace {

class SparksGoldenTest : public SparksSceneFixture {
protected:
    // The point the camera looks at on the ground, lifted a little.
    static D3DXVECTOR3 Centre() { return {0.0f, 4.0f, 0.5f}; }

    // Draws the ground before the sparks, since they blend additively onto what is already in the
    // target. The checks are EXPECT, not ASSERT, because the method must still return an image; a
    // skipped draw call would otherwise show up only as a missing part of the picture.
    TestSupport::Image FrameOf(CParticleSystem& system)
    {
        DrawScene();
        system.GetRenderer().SetTexture(spot);
        system.GetRenderer().Render();
        EXPECT_FALSE(system.GetRenderer().HasFailed());
        EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
        return Frame();
    }
};

TEST_F(SparksGoldenTest, SeededSparksOverTheGround)
{
    CParticleSystem system;
    system.GetEmitter().Stop();
    TParticleOptions& options = system.GetOptions();
    options.lifeTimeFrom = 2.0f;
    options.lifeTimeTo = 3.0f;
    options.fadeInTime = 0.1f;
    options.fadeOutTime = 2.0f;

    // Seeding comes after the system is built and right before the loop, so the picture depends
    // only on the draws below. Adding, removing or reordering a RandomInRange call shifts all
    // later values and changes the golden image. Braces fix the order of x, y and z.
    crt::srand(62);
    using Particles::RandomInRange;
    for (int i = 0; i < 300; ++i) {
        TParticleDesc desc;
        desc.position = {RandomInRange(-3.0f, 3.0f), RandomInRange(1.0f, 6.0f), RandomInRange(0.1f, 1.5f)};
        desc.size = RandomInRange(0.1f, 0.5f);
        desc.angle = RandomInRange(0.0f, Particles::kTwoPi);
        desc.color = RandomInRange(0.3f, 1.0f);
        TParticle particle;
        particle.Init(desc, options);
        // Ages start at 0.05, inside the 0.1 fade-in, and reach 2.5 against lives of 2 to 3. A
        // spark with a life of 2.1 aged 2.4 is dead and is left out.
        particle.Update(RandomInRange(0.05f, 2.5f));
        if (!particle.IsDead())
            system.AddParticle(particle);
    }
    ASSERT_GT(system.GetParticles().size(), 200u);
    EXPECT_TRUE(TestSupport::MatchesGolden(FrameOf(system), "SparksOverTheFixtureScene"));
}

TEST_F(SparksGoldenTest, OneSparkAddsTheTexturesCentreToTheGround)
{
    DrawScene();
    const TestSupport::Image ground = Frame();
    // The ground was read back above, so a scene is begun again before FrameOf draws ground and
    // spark together.
    device->BeginScene();

    CParticleSystem system;
    TParticle particle;
    particle.position = Centre();
    particle.size = 0.6f;
    particle.opacity = 1.0f;
    particle.color = 1.0f;
    system.AddParticle(particle);
    const TestSupport::Image frame = FrameOf(system);

    const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(Centre());
    ASSERT_GT(screen.z, 0.0f);
    // A negative coordinate wraps to a huge UINT, so the upper bounds below catch both sides of
    // the screen.
    const auto x = static_cast<UINT>(std::lround(screen.x));
    const auto y = static_cast<UINT>(std::lround(screen.y));
    ASSERT_LT(x, kWidth);
    ASSERT_LT(y, kHeight);

    // Additive: the ground plus the texel's colour weighted by its alpha (grey and
    // opacity 1 leave it as it is).
    const TestSupport::Image texels = ReadTexture(spot);
    const D3DCOLOR texel = texels.At(texels.width / 2, texels.height / 2);
    const D3DCOLOR under = ground.At(x, y);
    const D3DCOLOR drawn = frame.At(x, y);
    const unsigned alpha = texel >> 24;
    for (const int shift : {16, 8, 0}) {
        // With alpha 128, a channel of 200 adds 200 * 128 / 255 = 100; over a ground of 30 that
        // makes 130. The sum stops at 255 as the render target does.
        const unsigned added = ((texel >> shift) & 0xFF) * alpha / 255;
        const unsigned expected = std::min(255u, ((under >> shift) & 0xFF) + added);
        EXPECT_NEAR(static_cast<int>((drawn >> shift) & 0xFF), static_cast<int>(expected), 2) << shift;
    }
    // Outside the spark the ground is untouched.
    EXPECT_LE(NatureRenderTest::LargestDifference(frame, ground, 5, kHeight - 5), 2);
}

} // namespace
