// The characters' voices and trails on the built-in scene: the wing sound a flying
// character holds, the doors' sounds, the flight notices and the spark emitters the
// characters switch, and what the set-up leaves out without sound or sparks.
#include "GlimmTestSupport.h"

#include "App/GlimmPathAction.h"
#include "App/GlimmWyldraApp.h"
#include "Engine/Sound/SoundObject.h"
#include "Particles/SparkEmitter.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using GlimmTest::GlimmFixture;

// Drives the application's characters and doors on the built-in scene and checks which sounds play
// and which spark emitters are on. A test first puts the tuning values and the sound and spark
// flags in place, then calls SetUpCharacters, because the set-up reads them at that moment. After
// that a character's clip calls, or a door that is moved and stepped, reach the application, whose
// sound pools and map from character to flight sound are read back directly. The scene belongs to
// the base fixture, and the application only borrows its pointer.
class GlimmSoundsAndSparksTest : public GlimmFixture {
protected:
    void SetUp() override
    {
        GlimmFixture::SetUp();
        // The sound hooks outlive a single test, so they are reset before the application is made
        // and again after it is gone.
        Platform::GetSoundTestHooks().Reset();
        app = std::make_unique<CGlimmWyldraApp>("");
        ASSERT_TRUE(app->m_Tuning.LoadDefaults());
        app->m_pMainScene = scene.get();
        app->m_Settings.Get("DisableSound") = NodeValue(0);
        app->m_Settings.Get("DisableMusic") = NodeValue(1);
        app->m_Settings.Get("SoundsVolumePercentage") = NodeValue(100);
    }

    void TearDown() override
    {
        // The clean-up needs the scene pointer, so it runs first. The pointer is then cleared
        // before the application is destroyed, as the base fixture still owns the scene and tears
        // it down last.
        app->CleanupScene();
        app->m_pMainScene = nullptr;
        app.reset();
        Platform::GetSoundTestHooks().Reset();
        GlimmFixture::TearDown();
    }

    // The set-up as the scene's: sounds first (when `withSound`), then the characters,
    // without first placements, so that no character flies before the test says so.
    void SetUpCharacters(bool withSound)
    {
        if (withSound)
            app->InitSounds();
        *app->m_Tuning.GetValuePtr("Glimms.NumGlimms") = 0.0f;
        app->InitGlimms();
    }

    // Counts from 0, while the fixture's Root and MakeGlimm take the number in the scene's names,
    // such as 1 for Glimm_root01. An index past the end throws and fails the test.
    Glimm& Character(size_t index) { return *app->m_GlimmManager.GetGlimms().GetItems().at(index); }

    // Keeps the pool's order, so comparing the result with a one-element vector checks both which
    // sound plays and that no other sound of the pool does.
    static std::vector<SoundObject*> Playing(CRandomPicker<SoundObject*>& pool)
    {
        std::vector<SoundObject*> playing;
        for (SoundObject* sound : pool.GetItems())
            if (sound->IsPlaying())
                playing.push_back(sound);
        return playing;
    }

    std::unique_ptr<CGlimmWyldraApp> app;
};

TEST_F(GlimmSoundsAndSparksTest, AFlyingCharacterHoldsOneLoopingSoundThatFollowsItsHair)
{
    SetUpCharacters(true);
    // The pool is filled while Glimms.NumGlimms still has its default, since SetUpCharacters sets
    // it to 0 only after InitSounds.
    ASSERT_EQ(app->m_GlimmSounds.GetItems().size(), 7u);
    Glimm& glimm = Character(0);
    glimm.StartFlying();
    ASSERT_EQ(app->m_GlimmFlightSounds.size(), 1u);
    SoundObject* sound = app->m_GlimmFlightSounds.at(&glimm);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetAttachedObject(), glimm.GetHair());

    // A second notice without a stop between keeps that one sound.
    glimm.StartFlying();
    // The pool has other idle sounds to offer, so picking again at the second notice would change
    // the map entry or leave two sounds playing.
    EXPECT_EQ(app->m_GlimmFlightSounds.at(&glimm), sound);
    EXPECT_EQ(Playing(app->m_GlimmSounds), std::vector<SoundObject*>{sound});

    // Hidden: the sound stops, rewound, and follows nothing.
    glimm.SetActive(false);
    // The map entry has to go along with the sound: an entry left behind would make the next
    // flight look as if it already held one.
    EXPECT_TRUE(app->m_GlimmFlightSounds.empty());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetCurrentTime(), 0.0f);
    EXPECT_EQ(sound->GetAttachedObject(), nullptr);

    // A stop for a character that holds no sound does nothing.
    Character(1).SetActive(false);
    EXPECT_TRUE(app->m_GlimmFlightSounds.empty());
    EXPECT_TRUE(Playing(app->m_GlimmSounds).empty());
}

// Here Glimms.NumGlimms is 0 before InitSounds runs, which leaves the flight pool empty. A flight
// then must not enter a null sound in the map.
TEST_F(GlimmSoundsAndSparksTest, WithEmptyPoolsAFlightPlaysNothing)
{
    *app->m_Tuning.GetValuePtr("Glimms.NumGlimms") = 0.0f;
    SetUpCharacters(true);
    ASSERT_TRUE(app->m_GlimmSounds.GetItems().empty());
    Character(0).StartFlying();
    EXPECT_TRUE(app->m_GlimmFlightSounds.empty());
    MoveDoor(Geom("Door01"), false, 1.0f);
    Step();
    EXPECT_TRUE(app->m_Sounds.size() == 1u) << "the ambient loop alone";
}

TEST_F(GlimmSoundsAndSparksTest, ADoorSoundsOpeningForwardAndClosingReversedFollowingTheDoor)
{
    SetUpCharacters(true);
    GeomObject* door = Geom("Door02");
    Run(0.1f);
    // Started by a place in the characters' update, then the frame's scene update at
    // the same frame time: the run's time 0.
    MoveDoor(door, false, 1.0f);
    // Step leaves the clock where it is, so the door's run is seen at its very start. The flag
    // passed to MoveDoor is false for opening and true for closing.
    Step();
    std::vector<SoundObject*> opening = Playing(app->m_DoorOpenSounds);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0]->GetAttachedObject(), door);
    EXPECT_TRUE(Playing(app->m_DoorCloseSounds).empty());

    // Lets the opening run go by before the door turns back. Only the closing pool is read
    // afterwards, so the test does not depend on how long the opening sound lasts.
    Run(5.0f);
    MoveDoor(door, true, 1.0f);
    Step();
    std::vector<SoundObject*> closing = Playing(app->m_DoorCloseSounds);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0]->GetAttachedObject(), door);
}

TEST_F(GlimmSoundsAndSparksTest, WithoutSoundNeitherCharactersNorDoorsCallBack)
{
    // Pools full, but the sound flag off when the characters are set up.
    app->InitSounds();
    // Cleared after the pools are filled and before InitGlimms, so the silence below comes from
    // the flag and not from a lack of sounds to pick.
    app->m_bSoundReady = false;
    SetUpCharacters(false);
    Character(0).StartFlying();
    EXPECT_TRUE(app->m_GlimmFlightSounds.empty());
    EXPECT_TRUE(Playing(app->m_GlimmSounds).empty());
    MoveDoor(Geom("Door03"), false, 1.0f);
    Step();
    EXPECT_TRUE(Playing(app->m_DoorOpenSounds).empty());
}

TEST_F(GlimmSoundsAndSparksTest, FlightNoticesAndSparksFollowTheClips)
{
    SetUpCharacters(false);
    Glimm& glimm = Character(2);
    std::vector<bool> notices;
    glimm.SetFlightCallback([&notices, &glimm](Glimm* flier, bool flying) {
        EXPECT_EQ(flier, &glimm);
        notices.push_back(flying);
    });
    // A reference to the character's own list, so the counting helper below reads the emitters'
    // present state at each call.
    const std::vector<SparkEmitter*>& emitters = glimm.GetSparkEmitters();
    ASSERT_FALSE(emitters.empty());
    auto emittersOn = [&emitters] {
        int on = 0;
        for (SparkEmitter* emitter : emitters)
            on += emitter->IsOn() ? 1 : 0;
        return on;
    };
    EXPECT_EQ(emittersOn(), 0);

    glimm.SetActive(true);
    glimm.TakeOff();
    // The clip starts at frame 2, and frame 87 comes 85 frames later, which is 2.833 s at 30
    // frames a second. So 2.8 s stops just short of it and 3.0 s is past it.
    Run(2.8f);
    EXPECT_TRUE(notices.empty()) << "before frame 87";
    Run(0.2f);
    EXPECT_EQ(notices, std::vector<bool>{true}) << "the wing beat of frame 87";
    // StartFlying gives its own notice although the take-off already gave one, so whoever listens
    // has to accept two starts in a row.
    glimm.StartFlying();
    EXPECT_EQ(notices, (std::vector<bool>{true, true}));
    EXPECT_EQ(emittersOn(), static_cast<int>(emitters.size()));

    glimm.Land();
    EXPECT_EQ(emittersOn(), 0) << "at once";
    // Landing runs from frame 155, and frame 197 is 42 frames or 1.4 s later: 1.3 s is too early
    // for the notice, 1.6 s is past it. The sparks do not wait for that frame.
    Run(1.3f);
    EXPECT_EQ(notices.size(), 2u) << "before frame 197";
    Run(0.3f);
    EXPECT_EQ(notices, (std::vector<bool>{true, true, false}));

    glimm.StartFlying();
    // Hiding in mid-flight gives the stop notice at once, with no landing clip and no step
    // between.
    glimm.SetActive(false);
    EXPECT_EQ(emittersOn(), 0);
    EXPECT_EQ(notices, (std::vector<bool>{true, true, false, true, false}));
}

TEST_F(GlimmSoundsAndSparksTest, SparksGetTheirTextureTuningAndOneEmitterPerEmitterPart)
{
    SetUpCharacters(false);
    CParticleSystem& sparks = app->m_SparkSystem;
    EXPECT_TRUE(sparks.IsEnabled());
    EXPECT_NE(sparks.GetRenderer().GetTexture(), nullptr) << "Spark.tga";
    // One handler serves all the characters, because they share the application's single spark
    // system.
    EXPECT_EQ(app->m_Tuning.CountHandlers("Glimms.Particles.ParticlesPerSecond"), 1u);
    EXPECT_EQ(sparks.GetOptions().particlesPerSecond, 50.0f);
    EXPECT_TRUE(sparks.GetEmitter().IsStopped());
    size_t emitters = 0;
    for (Glimm* glimm : app->m_GlimmManager.GetGlimms().GetItems()) {
        for (SparkEmitter* emitter : glimm->GetSparkEmitters()) {
            // The search leaves out the first letter, so names with either a capital or a small
            // "e" match.
            EXPECT_NE(emitter->GetSource()->GetName().find("mitter"), std::string::npos);
            EXPECT_FALSE(emitter->IsOn());
        }
        EXPECT_EQ(glimm->GetSparkEmitters().size(), 2u) << "one at each wing tip";
        emitters += glimm->GetSparkEmitters().size();
    }
    // The system's list holds as many emitters as the characters have together, so none is
    // registered twice or left over.
    EXPECT_EQ(sparks.GetSparkEmitters().size(), emitters);
}

TEST_F(GlimmSoundsAndSparksTest, WithoutSparksNothingOfThemIsSetUp)
{
    // Has to be cleared before InitGlimms, which sets up the texture, the tuning handler and the
    // emitters checked below.
    app->m_bSparksEnabled = false;
    SetUpCharacters(false);
    CParticleSystem& sparks = app->m_SparkSystem;
    EXPECT_FALSE(sparks.IsEnabled());
    EXPECT_EQ(sparks.GetRenderer().GetTexture(), nullptr);
    EXPECT_EQ(app->m_Tuning.CountHandlers("Glimms.Particles.ParticlesPerSecond"), 0u);
    EXPECT_TRUE(sparks.GetSparkEmitters().empty());
    EXPECT_TRUE(Character(0).GetSparkEmitters().empty());
}

} // namespace
