// The characters' spark emitters: how many sparks a frame's time gives, where they
// start, what they take from the options, and the system's emitter list and switch.
#include "Particles/SparkEmitter.h"

#include "Engine/Scene/Object.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Particles/ParticleSystem.h"
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;

// The timers made after it run on the debug frame timer.
struct DebugFrameTimer {
    DebugFrameTimer()
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
    }
    ~DebugFrameTimer() { ResetTimerModeForTests(); }
};

class SparkEmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crt::srand(77);
        TParticleOptions& options = system.GetOptions();
        options.particlesPerSecond = 50.0f;
        options.lifeTimeFrom = 2.0f;
        options.lifeTimeTo = 3.0f;
        system.GetEmitter().Stop();
        source = std::make_unique<Object>("Wing_Emitter");
        emitter = system.AddSparkEmitter(source.get());
    }

    void MoveTo(float x, float y, float z) { D3DXMatrixTranslation(&source->GetWorldMatrix(), x, y, z); }

    // The frame timer moves on by `seconds`; then the frame's emission.
    void Frame(float seconds)
    {
        clock += seconds;
        GetGlobalTimer()->SetTime(clock);
        emitter->Emit();
    }

    std::vector<D3DXVECTOR3> Positions() const
    {
        std::vector<D3DXVECTOR3> positions;
        for (const TParticle& particle : system.GetParticles())
            positions.push_back(particle.position);
        return positions;
    }

    DebugFrameTimer timerMode;
    float clock = 0.0f;
    CParticleSystem system;
    std::unique_ptr<Object> source;
    SparkEmitter* emitter = nullptr;
};

TEST_F(SparkEmitterTest, StartsSwitchedOffAtItsSourceAndIsOwnedByTheSystem)
{
    MoveTo(1, 2, 3);
    SparkEmitter* second = system.AddSparkEmitter(source.get());
    ASSERT_EQ(system.GetSparkEmitters().size(), 2u);
    EXPECT_EQ(system.GetSparkEmitters()[0].get(), emitter);
    EXPECT_EQ(system.GetSparkEmitters()[1].get(), second);
    EXPECT_FALSE(second->IsOn());
    EXPECT_EQ(second->GetLastPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(second->GetSource(), source.get());

    // Off, the clock stands: a second of frames gives nothing.
    Frame(1.0f);
    EXPECT_TRUE(system.GetParticles().empty());
    EXPECT_EQ(emitter->GetClock().GetTime(), 0.0);
}

TEST_F(SparkEmitterTest, AFramesSparksSpreadOverOneUnitAlongTheMovement)
{
    emitter->Switch(true);
    MoveTo(3, 4, 0); // five units away: the sparks keep to the first one
    Frame(0.1f);
    const std::vector<D3DXVECTOR3> positions = Positions();
    ASSERT_EQ(positions.size(), 5u);
    for (size_t k = 0; k < positions.size(); ++k) {
        const float share = 0.2f * static_cast<float>(k + 1);
        EXPECT_NEAR(positions[k].x, 0.6f * share, kTolerance) << k;
        EXPECT_NEAR(positions[k].y, 0.8f * share, kTolerance) << k;
        EXPECT_NEAR(positions[k].z, 0.0f, kTolerance) << k;
    }
    EXPECT_EQ(emitter->GetLastPosition(), D3DXVECTOR3(3, 4, 0));
    EXPECT_NEAR(emitter->GetClock().GetTime(), 0.0, 1e-6) << "five whole sparks spent";

    // A source that did not move puts every spark at its last position.
    Frame(0.04f);
    ASSERT_EQ(system.GetParticles().size(), 7u);
    for (size_t k = 5; k < 7; ++k)
        EXPECT_EQ(Positions()[k], D3DXVECTOR3(3, 4, 0)) << k;
}

TEST_F(SparkEmitterTest, AFractionOfASparkWaitsForTheNextFrameAndForTheNextFlight)
{
    emitter->Switch(true);
    Frame(0.01f);
    EXPECT_TRUE(system.GetParticles().empty()) << "half a spark";
    Frame(0.01f);
    EXPECT_EQ(system.GetParticles().size(), 1u);
    EXPECT_NEAR(emitter->GetClock().GetTime(), 0.0, 1e-6) << "nothing kept";

    // Switched off with a fraction in hand: it stays until the emitter is on again.
    Frame(0.01f);
    emitter->Switch(false);
    Frame(5.0f);
    EXPECT_EQ(system.GetParticles().size(), 1u);
    emitter->Switch(true);
    Frame(0.01f);
    EXPECT_EQ(system.GetParticles().size(), 2u);
}

TEST_F(SparkEmitterTest, EachSparkTakesItsValuesFromTheOptionsAndTheSourcesTurn)
{
    TParticleOptions& options = system.GetOptions();
    options.startSizeFrom = 0.4f;
    options.startSizeTo = 2.4f;
    options.angleSpeedFrom = -5.0f;
    options.angleSpeedTo = 5.0f;
    options.moveSpeedFrom = 2.0f;
    options.moveSpeedTo = 14.0f;
    options.fadeInTime = 0.1f;
    // A quarter turn about x: the sparks' flat directions stand up into the x-z plane.
    D3DXMatrixRotationX(&source->GetWorldMatrix(), std::numbers::pi_v<float> / 2.0f);
    emitter->Switch(true);
    Frame(1.0f);
    ASSERT_EQ(system.GetParticles().size(), 50u);
    for (const TParticle& spark : system.GetParticles()) {
        EXPECT_GE(spark.size, 0.4f);
        EXPECT_LE(spark.size, 2.4f);
        EXPECT_GE(spark.angle, 0.0f);
        EXPECT_LE(spark.angle, 2.0f * std::numbers::pi_v<float>);
        EXPECT_GE(spark.angleSpeed, -5.0f);
        EXPECT_LE(spark.angleSpeed, 5.0f);
        EXPECT_GE(spark.lifeTime, 2.0f);
        EXPECT_LE(spark.lifeTime, 3.0f);
        EXPECT_GE(spark.color, SparkEmitter::kBrightnessFrom);
        EXPECT_LE(spark.color, SparkEmitter::kBrightnessTo);
        EXPECT_EQ(spark.age, 0.0f);
        EXPECT_EQ(spark.opacity, 0.0f) << "the system's own step at age 0";
        const float speed =
            std::sqrt(spark.velocity.x * spark.velocity.x + spark.velocity.y * spark.velocity.y +
                      spark.velocity.z * spark.velocity.z);
        EXPECT_GE(speed, 2.0f - kTolerance);
        EXPECT_LE(speed, 14.0f + kTolerance);
        EXPECT_NEAR(spark.velocity.y, 0.0f, 1e-4f);
    }

    // A negative life time is dead at once: nothing joins the system.
    options.lifeTimeFrom = options.lifeTimeTo = -1.0f;
    Frame(1.0f);
    EXPECT_EQ(system.GetParticles().size(), 50u);
}

TEST_F(SparkEmitterTest, EmitSparksRunsEveryEmitterAndTakesTheAppliedCamera)
{
    auto other = std::make_unique<Object>("Other_emitter");
    D3DXMatrixTranslation(&other->GetWorldMatrix(), 10, 0, 0);
    SparkEmitter* second = system.AddSparkEmitter(other.get());
    emitter->Switch(true);
    second->Switch(true);
    CParticleSystem::SetCurrentCamera(source.get());
    clock += 0.04f;
    GetGlobalTimer()->SetTime(clock);
    EmitSparks(system);
    EXPECT_EQ(CParticleSystem::GetCurrentCamera(), nullptr) << "no camera applied in this test";
    const std::vector<D3DXVECTOR3> positions = Positions();
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0], D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(positions[2], D3DXVECTOR3(10, 0, 0)) << "in list order";
}

TEST_F(SparkEmitterTest, TheSystemMovesAndDrawsOnlyWhileEnabled)
{
    emitter->Switch(true);
    Frame(0.1f);
    ASSERT_EQ(system.GetParticles().size(), 5u);
    // The debug frame timer's frame lasts its step.
    GetGlobalTimer()->SetSpeed(10.0f);
    system.UpdateAndRender();
    EXPECT_EQ(system.GetParticles().size(), 5u) << "off by construction";
    system.SetEnabled(true);
    system.UpdateAndRender();
    EXPECT_TRUE(system.GetParticles().empty()) << "aged past their lives";
}

} // namespace
