// The particle system: its update, its emitter's particles, its tuning.
#include "Particles/ParticleSystem.h"

#include "Engine/Scene/Object.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Follows particles through a system that is never rendered: Update ages them, drops the dead and
// adds what the emitter yields, and the list and the renderer's draw list have to stay in step.
// This helper makes a particle with an exact lifetime by narrowing the system's own options, which
// the particle goes on pointing to, so it must not outlive that system. The tuning tests then
// register a system with a control and check that keys reach the right option or emitter field,
// from loaded values as well as from edits.
TParticle ParticleLiving(CParticleSystem& system, float lifeTime)
{
    TParticleOptions& options = system.GetOptions();
    // Equal ends leave the random draw one result. The lifetime is drawn in Init, so narrowing the
    // range again for the next particle does not change the earlier ones.
    options.lifeTimeFrom = options.lifeTimeTo = lifeTime;
    TParticle particle;
    particle.Init({}, options);
    // Init leaves the opacity at 0; a step of no length works it out without ageing the particle.
    particle.Update(0.0f);
    return particle;
}

TEST(ParticleSystemTest, UpdateRemovesTheExpiredFromTheListAndTheDrawList)
{
    CParticleSystem system;
    // With the emitter stopped, the counts below come from AddParticle alone.
    system.GetEmitter().Stop();
    for (const float lifeTime : {1.0f, 3.0f, 0.5f, 2.0f})
        system.AddParticle(ParticleLiving(system, lifeTime));
    ASSERT_EQ(system.GetRenderer().GetParticleCount(), 4u);

    // At 1.5 s the lifetimes 1 and 0.5 are over, while 3 and 2 are not. The expired ones sit at
    // the front and in the middle, so removal has to close gaps.
    system.Update(1.5f);
    std::vector<float> lifeTimes;
    for (const TParticle& particle : system.GetParticles())
        lifeTimes.push_back(particle.lifeTime);
    // The survivors keep their order of addition.
    EXPECT_EQ(lifeTimes, (std::vector<float>{3.0f, 2.0f}));
    EXPECT_EQ(system.GetRenderer().GetParticleCount(), 2u);

    // A removed record serves the next addition; the draw list sees the new particle.
    system.AddParticle(ParticleLiving(system, 7.0f));
    EXPECT_EQ(system.GetParticles().back().lifeTime, 7.0f);
    EXPECT_EQ(system.GetRenderer().GetParticleCount(), 3u);
    // Ten more seconds outlast the three that are left, the new one with its 7 s included.
    system.Update(10.0f);
    EXPECT_TRUE(system.GetParticles().empty());
    EXPECT_EQ(system.GetRenderer().GetParticleCount(), 0u);
}

TEST(ParticleSystemTest, EmittedParticlesAreAgedByTheirTimeOffsetAndDroppedWhenDead)
{
    // Declared outside the loop because each system's emitter keeps using the object it was given.
    const auto object = std::make_unique<Object>("Emitter");
    const struct {
        float lifeTime;
        size_t added;
    } cases[] = {{2.0f, 2}, {0.9f, 1}};
    for (const auto& c : cases) {
        // A new system for each case, since an emitter gives its two particles at once only in its
        // first step.
        CParticleSystem system;
        TParticleOptions& options = system.GetOptions();
        options.lifeTimeFrom = options.lifeTimeTo = c.lifeTime;
        system.GetEmitter().SetObject(object.get());
        // Moved after SetObject, so the step sees a movement from the origin to z = 1.
        D3DXMatrixTranslation(&object->GetWorldMatrix(), 0, 0, 1);
        system.Update(0.1f);
        // The second particle of the first step is a second old: under a lifetime of
        // 0.9 s it never joins.
        ASSERT_EQ(system.GetParticles().size(), c.added) << c.lifeTime;
        EXPECT_EQ(system.GetRenderer().GetParticleCount(), c.added);
        // The step of 0.1 s that emits a particle does not age it: the first is still 0 and the
        // second has just its offset.
        EXPECT_EQ(system.GetParticles().front().age, 0.0f);
        if (c.added == 2)
            EXPECT_EQ(system.GetParticles().back().age, 1.0f);
        // Update ends by taking over the object's position as the start of the next movement.
        EXPECT_EQ(system.GetEmitter().GetLastPosition(), D3DXVECTOR3(0, 0, 1));
        // Back to the origin, so that the second case starts like the first.
        D3DXMatrixIdentity(&object->GetWorldMatrix());
    }
}

TEST(ParticleSystemTest, AStoppedEmitterAddsNothing)
{
    const auto object = std::make_unique<Object>("Emitter");
    CParticleSystem system;
    system.GetEmitter().SetObject(object.get());
    // The object is set first because an emitter without one counts as stopped anyway; here Stop
    // has to be the cause.
    system.GetEmitter().Stop();
    system.Update(5.0f);
    EXPECT_TRUE(system.GetParticles().empty());
}

// The options' keys in the order they are bound, then the emitter's two.
const std::vector<std::string> kRegisteredNames = {
    "ParticleLifeTimeFrom",        "ParticleLifeTimeTo",          "ParticleStartTransparenceTime",
    "ParticleEndTransparenceTime", "ParticleMaxTransparence",     "AirDragCoefficient",
    "ParticleStartSizeFrom",       "ParticleStartSizeTo",         "ParticleAngleSpeedFrom",
    "ParticleAngleSpeedTo",        "ParticleMoveSpeedFrom",       "ParticleMoveSpeedTo",
    "ParticleNoiseMoveStrength_x", "ParticleNoiseMoveStrength_y", "ParticleNoiseMoveStrength_z",
    "ParticleNoiseMoveFrequency",  "ParticleNoiseMoveScale",      "ParticleWindDirectionX",
    "ParticleWindDirectionY",      "ParticleWindDirectionZ",      "ParticleWindSpeed",
    "ParticleAcceleration",        "ParticlesPerSecond",          "EmitterAreaRadius",
    "EmitterDispersionRadius"};

TEST(ParticleSystemTuningTest, RegistrationBindsTheKeysInTableOrderAndKeepsTheUnkeyedFields)
{
    // Nothing is loaded, so every parameter registration creates starts at 0.
    TuningControl tuning;
    CParticleSystem system;
    system.RegisterTuning("Glimms.Particles", tuning);

    // The dot in the prefix makes two nested branches, walked here one at a time.
    TuningControl::CBranch* branch = tuning.GetRoot().FindBranch("Glimms");
    ASSERT_NE(branch, nullptr);
    branch = branch->FindBranch("Particles");
    ASSERT_NE(branch, nullptr);
    std::vector<std::string> names;
    for (const auto& [name, leaf] : branch->GetLeaves())
        names.push_back(name);
    // Compared as a sequence: the leaves keep the order of registration, so moving a binding fails
    // here even if no key is lost.
    EXPECT_EQ(names, kRegisteredNames);

    // Every keyed field took the new parameters' 0; the six without a key kept theirs.
    const TParticleOptions& options = system.GetOptions();
    EXPECT_EQ(options.lifeTimeFrom, 0.0f);
    EXPECT_EQ(options.maxOpacity, 0.0f);
    EXPECT_EQ(options.moveSpeedTo, 0.0f);
    EXPECT_EQ(options.sizeSpeedFrom, 0.0f);
    // The fields whose own value is not 0 (0.5, a full turn of 6.2831855 and 1) prove that
    // registration left them alone.
    EXPECT_EQ(options.sizeSpeedTo, 0.5f);
    EXPECT_EQ(options.startAngleFrom, 0.0f);
    EXPECT_EQ(options.startAngleTo, 6.2831855f);
    EXPECT_EQ(options.colorLow, 0.0f);
    EXPECT_EQ(options.colorHigh, 1.0f);

    // The key says only acceleration, but the field behind it is the wind's.
    tuning.NotifyChange("Glimms.Particles.ParticleAcceleration", 12.0f);
    EXPECT_EQ(options.windAcceleration, 12.0f);
    tuning.NotifyChange("Glimms.Particles.EmitterDispersionRadius", 9.0f);
    // The two emitter keys write to the emitter itself and not to the options.
    EXPECT_EQ(system.GetEmitter().GetDispersionRadius(), 9.0f);
}

TEST(ParticleSystemTuningTest, ShippedValuesReachTheOptions)
{
    TuningControl tuning;
    const std::filesystem::path defaults =
        TestSupport::DataFolder() / ".." / ".." / "resources" / "tuning" / "defaults.txt";
    // Has to come before RegisterTuning, which gives the fields the values it finds and 0 where
    // there are none.
    ASSERT_TRUE(tuning.LoadValuesFile(defaults.string(), TuningControl::LOAD_MARK_UNUSED));
    CParticleSystem system;
    system.RegisterTuning("Glimms.Particles", tuning);

    const TParticleOptions& o = system.GetOptions();
    // The same order as the first 23 registered names, so a value can be matched to its key by
    // position; the emitter's two are checked apart.
    const std::vector<float> actual = {
        o.lifeTimeFrom,       o.lifeTimeTo,         o.fadeInTime,         o.fadeOutTime,
        o.maxOpacity,         o.airDragCoefficient, o.startSizeFrom,      o.startSizeTo,
        o.angleSpeedFrom,     o.angleSpeedTo,       o.moveSpeedFrom,      o.moveSpeedTo,
        o.noiseMoveStrengthX, o.noiseMoveStrengthY, o.noiseMoveStrengthZ, o.noiseMoveFrequency,
        o.noiseMoveScale,     o.windDirectionX,     o.windDirectionY,     o.windDirectionZ,
        o.windSpeed,          o.windAcceleration,   o.particlesPerSecond};
    // Read in that order, the wind blows along -z at 15 with an acceleration of 20, and all five
    // noise values are 0, so no noise push acts.
    const std::vector<float> shipped = {2, 3, 0.1f, 2, 1, 0.3f, 0.4f, 2.4f, -5, 5,  0, 14,
                                        0, 0, 0,    0, 0, 0,    0,    -1,   15, 20, 50};
    EXPECT_EQ(actual, shipped);
    EXPECT_EQ(system.GetEmitter().GetAreaRadius(), 134.0f);
    EXPECT_EQ(system.GetEmitter().GetDispersionRadius(), 41.0f);
}

} // namespace
