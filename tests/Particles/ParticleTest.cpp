// One particle's life: fading, growth, spin, drag, gravity, noise push and wind.
#include "Particles/Particle.h"

#include "Engine/Scene/PerlinNoise.h"
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks one particle's arithmetic with numbers worked out by hand. A test starts from
// QuietOptions, switches on the effect it looks at, makes a particle with Born and calls Update
// with a chosen step. The particle reads its options through a pointer during Update, so they have
// to stay alive and unmoved. Gravity is still on under the quiet options, but it changes the
// velocity only after the particle has moved, so positions after a single step are free of it.
constexpr float kTolerance = 1e-5f;

// Still air, no noise, a fixed lifetime: each test switches on what it looks at.
TParticleOptions QuietOptions()
{
    TParticleOptions options;
    // Equal ends make the lifetime exactly 2 s, the figure the expected values below are built on.
    options.lifeTimeFrom = 2.0f;
    options.lifeTimeTo = 2.0f;
    options.fadeInTime = 0.0f;
    options.fadeOutTime = 0.0f;
    options.maxOpacity = 1.0f;
    // Drag would slow any moving particle and blur the other effects.
    options.airDragCoefficient = 0.0f;
    return options;
}

// The particle keeps a pointer to its options: they must outlive it.
TParticle Born(const TParticleOptions& options, const TParticleDesc& desc = {})
{
    TParticle particle;
    particle.Init(desc, options);
    return particle;
}
// Takes temporaries and refuses them at compile time. Born(QuietOptions()) would otherwise bind to
// the const reference and leave the particle pointing at options destroyed at the end of the
// statement.
TParticle Born(const TParticleOptions&&, const TParticleDesc& = {}) = delete;

TEST(ParticleTest, InitTakesTheDescAndDrawsTheLifetimeFromTheRange)
{
    TParticleOptions options = QuietOptions();
    options.lifeTimeFrom = 2.0f;
    options.lifeTimeTo = 3.0f;
    options.fadeInTime = 0.1f;
    options.fadeOutTime = 2.0f;
    const TParticleDesc desc{.velocity = {1, 2, 3},
                             .position = {4, 5, 6},
                             .size = 0.7f,
                             .sizeSpeed = 0.2f,
                             .angle = 1.5f,
                             .angleSpeed = -4.0f,
                             .color = 0.25f,
                             .timeOffset = 1.0f};
    // Seeded twice with the same number: the first time to learn the draw, the second so that Init
    // gets the same one.
    crt::srand(7);
    const float r = static_cast<float>(crt::rand()) / 32767.0f;
    crt::srand(7);
    const TParticle particle = Born(options, desc);

    EXPECT_FALSE(particle.IsDead());
    EXPECT_EQ(particle.position, desc.position);
    EXPECT_EQ(particle.velocity, desc.velocity);
    EXPECT_EQ(particle.size, 0.7f);
    EXPECT_EQ(particle.sizeSpeed, 0.2f);
    EXPECT_EQ(particle.angle, 1.5f);
    EXPECT_EQ(particle.angleSpeed, -4.0f);
    EXPECT_EQ(particle.color, 0.25f);
    EXPECT_EQ(particle.age, 0.0f);
    EXPECT_EQ(particle.opacity, 0.0f);
    EXPECT_EQ(particle.fadeInTime, 0.1f);
    EXPECT_EQ(particle.fadeOutTime, 2.0f);
    // The range from 2 to 3 is one second wide, so the draw r between 0 and 1 is added as it is.
    // This holds only while the lifetime uses the first random number of Init.
    EXPECT_FLOAT_EQ(particle.lifeTime, 2.0f + r);
    EXPECT_EQ(particle.currentWindSpeed, 0.0f);
    // The address is compared: the particle refers to the caller's options and has no copy of
    // them.
    EXPECT_EQ(particle.options, &options);
}

TEST(ParticleTest, NoisePushIsSampledOnceAtBirthFromThePosition)
{
    TParticleOptions options = QuietOptions();
    options.noiseMoveScale = 0.37f;
    // Set to a value other than 0, yet absent from the expected results: the frequency plays no
    // part in the push.
    options.noiseMoveFrequency = 5.0f;
    options.noiseMoveStrengthX = 2.0f;
    options.noiseMoveStrengthY = 3.0f;
    options.noiseMoveStrengthZ = 4.0f;
    const TParticle particle = Born(options, {.position = {1.3f, 2.6f, 0.4f}});

    const float s = 0.37f;
    // Each axis is sampled from the other two coordinates, scaled: x from y and z, y from x and z,
    // z from y and x.
    EXPECT_FLOAT_EQ(particle.noisePush.x, PerlinNoise(s * 2.6f, s * 0.4f, 0.0f) * 2.0f);
    EXPECT_FLOAT_EQ(particle.noisePush.y, PerlinNoise(s * 1.3f, s * 0.4f, 0.0f) * 3.0f);
    EXPECT_FLOAT_EQ(particle.noisePush.z, PerlinNoise(s * 2.6f, s * 1.3f, 0.0f) * 4.0f);
    // Guards the comparisons above against passing merely because both sides are 0.
    EXPECT_NE(particle.noisePush.x, 0.0f);

    // Kept for the whole life.
    TParticle aged = particle;
    aged.Update(0.5f);
    EXPECT_EQ(aged.noisePush, particle.noisePush);
}

// Times are in seconds of a 2 s life, and the expected opacity already includes the maximum of
// 0.8.
struct OpacityCase {
    const char* what;
    float fadeIn, fadeOut, age, expected;
};

TEST(ParticleTest, OpacityFadesInAndOutUpToTheMaximum)
{
    // Age 0.25 is half of a fade-in of 0.5, and age 1.75 leaves 0.25 of a fade-out of 0.5; both
    // give 0.8 x 0.5 = 0.4. A fade-in of 0 means full opacity from the start, even at age 0, where
    // a plain division would be 0 / 0.
    const OpacityCase cases[] = {
        {"fade-in 0 at birth", 0.0f, 0.5f, 0.0f, 0.8f},
        {"fade-in 0 after the first update", 0.0f, 0.5f, 0.01f, 0.8f},
        {"half way into the fade-in", 0.5f, 0.5f, 0.25f, 0.4f},
        {"between the fades", 0.5f, 0.5f, 1.0f, 0.8f},
        {"half way into the fade-out", 0.5f, 0.5f, 1.75f, 0.4f},
        {"at the end of life", 0.5f, 0.5f, 2.0f, 0.0f},
    };
    for (const OpacityCase& c : cases) {
        TParticleOptions options = QuietOptions();
        options.fadeInTime = c.fadeIn;
        options.fadeOutTime = c.fadeOut;
        options.maxOpacity = 0.8f;
        TParticle particle = Born(options);
        // The whole age is taken in one step, as the opacity depends on the age reached and not on
        // the path to it.
        particle.Update(c.age);
        EXPECT_FALSE(particle.IsDead()) << c.what;
        EXPECT_NEAR(particle.opacity, c.expected, kTolerance) << c.what;
    }
}

TEST(ParticleTest, AParticleIsDeadOnlyPastItsLifetime)
{
    TParticleOptions options = QuietOptions();
    options.lifeTimeFrom = options.lifeTimeTo = 0.75f;
    TParticle atTheEnd = Born(options);
    // 0.75 is exact in binary, so the age equals the lifetime here; only a greater age is death.
    atTheEnd.Update(0.75f);
    EXPECT_FALSE(atTheEnd.IsDead());

    // An emitter's second particle of a step is aged by a whole second at once.
    TParticle pastTheEnd = Born(options);
    pastTheEnd.Update(1.0f);
    EXPECT_TRUE(pastTheEnd.IsDead());
}

TEST(ParticleTest, GrowthSlowsWithTheCubeOfTheRemainingLife)
{
    TParticleOptions options = QuietOptions();
    TParticle particle = Born(options, {.size = 1.0f, .sizeSpeed = 0.5f});
    // The age is advanced before the growth is worked out: the factor is already 0.75 cubed and
    // not 1, and the size becomes about 1.1055.
    particle.Update(0.5f);
    // dt x size speed x (1 - age / lifetime)^3 with age 0.5 of 2.
    EXPECT_NEAR(particle.size, 1.0f + 0.5f * 0.5f * 0.75f * 0.75f * 0.75f, kTolerance);
    // This step ends at age 2 of 2, where the factor is 0, so even 1.5 s add nothing.
    particle.Update(1.5f);
    EXPECT_NEAR(particle.size, 1.0f + 0.5f * 0.5f * 0.75f * 0.75f * 0.75f, kTolerance);
}

TEST(ParticleTest, SpinAddsTheAngleSpeed)
{
    const TParticleOptions options = QuietOptions();
    TParticle particle = Born(options, {.angle = 1.0f, .angleSpeed = -4.0f});
    // 1 - 4 x 0.25 = 0.
    particle.Update(0.25f);
    EXPECT_NEAR(particle.angle, 0.0f, kTolerance);
}

TEST(ParticleTest, GravityAddsMinusTwoAlongZPerSecond)
{
    const TParticleOptions options = QuietOptions();
    TParticle particle = Born(options, {.position = {1, 2, 3}});
    particle.Update(0.1f);
    EXPECT_NEAR(particle.velocity.z, -0.2f, kTolerance);
    EXPECT_EQ(particle.velocity.x, 0.0f);
    // The position moved by the velocity before gravity acted.
    EXPECT_EQ(particle.position, D3DXVECTOR3(1, 2, 3));
    // Now the -0.2 of the first step moves the particle by -0.02, and gravity takes the velocity
    // on to -0.4.
    particle.Update(0.1f);
    EXPECT_NEAR(particle.position.z, 3.0f - 0.02f, kTolerance);
    EXPECT_NEAR(particle.velocity.z, -0.4f, kTolerance);
}

TEST(ParticleTest, AirDragSlowsAlongTheVelocity)
{
    TParticleOptions options = QuietOptions();
    options.airDragCoefficient = 0.3f;
    TParticle particle = Born(options, {.velocity = {10, 0, 0}});
    // The move uses the old speed, 10 x 0.1 = 1; only then does the drag take 21 x 0.1 = 2.1 off
    // it.
    particle.Update(0.1f);
    // drag = 0.3 x 1.4 x 10^2 x 0.5 = 21 units per second squared.
    EXPECT_NEAR(particle.position.x, 1.0f, kTolerance);
    EXPECT_NEAR(particle.velocity.x, 10.0f - 2.1f, kTolerance);
    EXPECT_NEAR(particle.velocity.z, -0.2f, kTolerance);
}

TEST(ParticleTest, NoisePushScalesWithTheSpeedOverTheMeanMoveSpeed)
{
    TParticleOptions options = QuietOptions();
    options.moveSpeedFrom = 2.0f;
    options.moveSpeedTo = 6.0f;
    TParticle particle = Born(options, {.velocity = {8, 0, 0}});
    // Set by hand after birth, since Init would overwrite it with the sampled noise.
    particle.noisePush = {0, 10, 0};
    particle.Update(0.1f);
    // Relative speed 8 / 4 = 2: the push adds 10 x 2 x 0.1 across the flight.
    EXPECT_NEAR(particle.velocity.y, 2.0f, kTolerance);
    // Unlike gravity and drag, the push acts before the move: the new 2.0 already counts, times
    // 0.1 s.
    EXPECT_NEAR(particle.position.y, 0.2f, kTolerance);

    // A mean move speed of 0 gives no relative speed and so no push.
    options.moveSpeedFrom = options.moveSpeedTo = 0.0f;
    TParticle still = Born(options, {.velocity = {8, 0, 0}});
    still.noisePush = {0, 10, 0};
    still.Update(0.1f);
    EXPECT_EQ(still.velocity.y, 0.0f);
    EXPECT_EQ(still.position.y, 0.0f);
}

// The wind speed the particle has at the start of the step, the step's length and the speed it
// should end with.
struct WindCase {
    const char* what;
    float windSpeed, acceleration, current, dt, expected;
};

TEST(ParticleTest, WindRampsUpButDropsAtOnce)
{
    // 0 + 20 x 0.1 = 2; 14 + 2 = 16 is held at 15; and 10 is already above 5, so no ramp applies.
    const WindCase cases[] = {
        {"ramps by acceleration x dt", 15.0f, 20.0f, 0.0f, 0.1f, 2.0f},
        {"reaches the wind speed", 15.0f, 20.0f, 14.0f, 0.1f, 15.0f},
        {"a wind speed below the current is taken at once", 5.0f, 20.0f, 10.0f, 0.1f, 5.0f},
    };
    for (const WindCase& c : cases) {
        TParticleOptions options = QuietOptions();
        // Length 3 on purpose: without normalising, the particle would move three times as far.
        options.windDirectionZ = -3.0f;
        options.windSpeed = c.windSpeed;
        options.windAcceleration = c.acceleration;
        TParticle particle = Born(options);
        particle.currentWindSpeed = c.current;
        particle.Update(c.dt);
        EXPECT_NEAR(particle.currentWindSpeed, c.expected, kTolerance) << c.what;
        // Along the normalised direction.
        EXPECT_NEAR(particle.position.z, -c.expected * c.dt, kTolerance) << c.what;
    }
}

TEST(ParticleTest, AZeroWindDirectionMovesNothing)
{
    TParticleOptions options = QuietOptions();
    options.windSpeed = 15.0f;
    options.windAcceleration = 100.0f;
    TParticle particle = Born(options, {.position = {1, 2, 3}});
    particle.Update(0.1f);
    // The ramp goes on without a direction: 100 x 0.1 = 10, still below 15.
    EXPECT_EQ(particle.currentWindSpeed, 10.0f);
    // A vector of length 0 cannot be normalised; the exact comparison would also catch a position
    // that is not a number.
    EXPECT_EQ(particle.position, D3DXVECTOR3(1, 2, 3));
}

} // namespace
