// The scene's sounds and music: the pools and tracks the sound set-up loads, the
// "Sounds" values on them, the fade-in and the one music start of the frames, the
// ambient loop, and the loading screen's share of the sounds.
#include "SceneSetUpFixture.h"

#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Sound/SoundTestHooks.h"
#include "Platform/Win32/TestClock.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using AppTest::SceneSetUpFixture;

// Loads the application's sounds and music, steps its frames at chosen clock times and checks
// volumes, counts and the mixed output. The usual path is settings and Glimms.NumGlimms first,
// then InitSounds, then FrameAt, since the pools get their size while loading. The music start is
// remembered for the whole process and not for one application, so the fixture forgets it before
// and after each test. NewApp gives a test a second, unused application with the same settings.
// These four tuning names get their built-in values each time the settings are applied.
constexpr const char* kSoundNames[] = {"Sounds.AmbientMaxVolume", "Sounds.Glimm.MinDistance",
                                       "Sounds.DoorOpen.MinDistance", "Sounds.DoorClose.MinDistance"};

// The WAV sink's mix: 44,100 stereo frames a second after a 44-byte header.
constexpr size_t kMixRate = 44100;
constexpr size_t kWavHeaderBytes = 44;

// Mean square of both channels over the frames [first seconds, last seconds) of the
// difference `mix` - `without` (or of `mix` alone when `without` is empty).
double MeanSquare(const std::vector<int16_t>& mix, const std::vector<int16_t>& without, double first,
                  double last)
{
    // The two channels are interleaved, so a frame is two samples: second 2.0 begins at index 2 x
    // 44,100 x 2 = 176,400.
    const size_t begin = static_cast<size_t>(first * kMixRate) * 2;
    // The window is cut at the end of the mix, so a short recording is averaged over what it
    // holds.
    const size_t end = std::min(static_cast<size_t>(last * kMixRate) * 2, mix.size());
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) {
        // Past the end of the shorter recording the other one counts as silence. The subtraction
        // is done in int, so two samples of opposite extremes do not overflow.
        const double value = mix[i] - (i < without.size() ? without[i] : 0);
        sum += value * value;
    }
    // A window that lies wholly past the end gives 0 and not a division by zero.
    return end > begin ? sum / static_cast<double>(end - begin) : 0.0;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search goes on one character after each hit, not after its end, so overlapping
    // occurrences would be counted as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class GlimmWyldraAppSoundsTest : public SceneSetUpFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because SetSoundSettings below needs its application.
        SceneSetUpFixture::SetUp();
        Platform::GetSoundTestHooks().Reset();
        // Without this, only the first test of the process to run a frame would see the music
        // start.
        CGlimmWyldraApp::ForgetMusicStartForTests();
        SetSoundSettings();
    }

    void TearDown() override
    {
        SceneSetUpFixture::TearDown();
        // The playlist test writes below this key; deleting it keeps a stored list from reaching
        // the next test. In the other tests there may be nothing to delete, so the result is not
        // looked at.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, SettingsKey().c_str());
        CGlimmWyldraApp::ForgetMusicStartForTests();
        Platform::GetSoundTestHooks().Reset();
    }

    // A temporary application supplies the key, so TearDown can ask for it after the base has been
    // torn down, without relying on `app`.
    std::string SettingsKey() const { return CGlimmWyldraApp("").SettingsKey(); }

    void SetSoundSettings(int disableSound = 0)
    {
        app->m_Settings.Get("DisableSound") = NodeValue(disableSound);
        app->m_Settings.Get("DisableMusic") = NodeValue(0);
        app->m_Settings.Get("SoundsVolumePercentage") = NodeValue(100);
        // Music at 50 and sounds at 100 reach different full levels, so a test would notice if one
        // took the other's percentage.
        app->m_Settings.Get("MusicVolumePercentage") = NodeValue(50);
        app->m_Settings.Get("UsePlaylist") = NodeValue(0);
        UseBuiltInTuning(kSoundNames);
    }

    // A fresh application (the old one lets go of its sounds and DirectSound).
    void NewApp(int disableSound = 0)
    {
        DeleteMainScene();
        app->m_pd3dDevice = nullptr;
        // The old application is destroyed before the new one is built. Assigning the new one
        // directly would have both alive for a moment, each with its own hold on the sound system.
        app.reset();
        app = std::make_unique<CGlimmWyldraApp>("");
        app->m_pd3dDevice = device;
        SetSoundSettings(disableSound);
    }

    void SetNumGlimms(std::optional<float> count)
    {
        // Without a count the tuning value stays unset, which is a case of its own: the pools then
        // stay empty.
        if (count)
            *app->m_Tuning.GetValue("Glimms.NumGlimms", 0.0f) = *count;
    }

    // A frame of the application at `seconds` of its clock.
    void FrameAt(float seconds)
    {
        // At speed 0 the clock stays at the time set here, so the frame reads exactly `seconds`
        // however long the test takes.
        app->m_RunTimer.SetSpeed(0.0f);
        app->m_RunTimer.SetTime(seconds);
        app->FrameMove();
    }

    // The first three seconds of a new application's frames heard through the WAV sink,
    // on the test clock, with the music or without it.
    std::vector<int16_t> MixOfTheFirstSeconds(bool withMusic)
    {
        // Frames 0 to 60 at 50 ms each advance the clock by 61 x 50 = 3,050 ms, a little more than
        // the three seconds the test measures.
        constexpr int kFrames = 60;
        constexpr DWORD kFrameMs = 50;
        TestSupport::TempDir folder;
        const std::string path = folder / "mix.wav";
        {
            Platform::TestClock::Scope clock;
            NewApp();
            app->m_Settings.Get("DisableMusic") = NodeValue(withMusic ? 0 : 1);
            // No characters means no door or character sounds, so only the ambient loop and the
            // music can be in the mix.
            SetNumGlimms(0.0f);
            // The file sink is named only around InitSounds and set back at once, so the
            // application made below to close this one does not write to the same file.
            setenv("GLIMM_SOUND_SINK", ("wav:" + path).c_str(), 1);
            app->InitSounds();
            setenv("GLIMM_SOUND_SINK", "null", 1);
            for (int frame = 0; frame <= kFrames; ++frame) {
                // The application's clock and the test clock move in equal steps: frame 15 runs at
                // 0.75 s on both.
                FrameAt(static_cast<float>(frame * kFrameMs) / 1000.0f);
                Platform::TestClock::Advance(kFrameMs);
            }
            // The application lets go of DirectSound: the file is complete.
            NewApp();
            // This run may have started the music; forgetting it lets a following run start it
            // again.
            CGlimmWyldraApp::ForgetMusicStartForTests();
        }
        const std::string bytes = TestSupport::ReadFile(path);
        // Two bytes make a sample. The size check comes before the unsigned subtraction, which
        // would otherwise wrap to a huge length for a file shorter than its header.
        std::vector<int16_t> mix(bytes.size() > kWavHeaderBytes ? (bytes.size() - kWavHeaderBytes) / 2 : 0);
        std::memcpy(mix.data(), bytes.data() + kWavHeaderBytes, mix.size() * 2);
        return mix;
    }

    // Needs a pool with at least one sound: at(0) throws on an empty one, so the test must ask for
    // a character first.
    SoundObject& FirstGlimmSound() { return *app->m_GlimmSounds.GetItems().at(0); }
    CMusicPlayer& Player() { return *app->m_pMusicPlayer; }
};

TEST_F(GlimmWyldraAppSoundsTest, EachPoolHoldsOneSoundPerCharacterUpToSixtyFour)
{
    // 2.5 gives 3 sounds, no value gives none like 0 does, and 1,000 is held at 64.
    const struct {
        std::optional<float> numGlimms;
        size_t sounds;
    } cases[] = {{7.0f, 7}, {2.5f, 3}, {0.0f, 0}, {std::nullopt, 0}, {1000.0f, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numGlimms ? *c.numGlimms : -1.0f);
        NewApp();
        SetNumGlimms(c.numGlimms);
        // The log keeps the lines of the earlier cases, so only the part written after this point
        // is counted.
        const size_t logBefore = GetProgramLog().GetText().size();
        app->InitSounds();
        ASSERT_TRUE(app->m_bSoundReady);
        ASSERT_NE(app->m_pAmbientSound, nullptr);
        EXPECT_EQ(app->m_GlimmSounds.GetItems().size(), c.sounds);
        EXPECT_EQ(app->m_DoorOpenSounds.GetItems().size(), c.sounds);
        EXPECT_EQ(app->m_DoorCloseSounds.GetItems().size(), c.sounds);
        // The one ambient sound plus three equal pools: 7 characters make 1 + 3 x 7 = 22 sounds.
        EXPECT_EQ(app->m_Sounds.size(), 1 + 3 * c.sounds);
        for (SoundObject* sound : app->m_GlimmSounds.GetItems())
            EXPECT_TRUE(sound->Is3D());
        EXPECT_FALSE(app->m_pAmbientSound->Is3D());
        const std::string log = GetProgramLog().GetText().substr(logBefore);
        // Only the case of 1,000 reaches 64 here, and it warns once for each of the three files.
        const int warnings = c.sounds == 64 ? 1 : 0;
        for (const char* file : {"glimm01.ogg", "dooropen01.ogg", "doorclose01.ogg"})
            EXPECT_EQ(CountOf(log, std::string(
                                       "Warning: \"Glimms.NumGlimms\" 1000 asks for more than 64 sounds; ") +
                                       file + " loads 64.\n"),
                      warnings)
                << file;
    }

    // Sounds off: nothing is loaded.
    NewApp(1);
    // Asking for 7 shows that the empty pools come from the sound switch and not from a missing
    // count.
    SetNumGlimms(7.0f);
    app->InitSounds();
    EXPECT_EQ(app->m_pAmbientSound, nullptr);
    EXPECT_TRUE(app->m_Sounds.empty());
    EXPECT_TRUE(app->m_GlimmSounds.GetItems().empty());
}

TEST_F(GlimmWyldraAppSoundsTest, TheBuiltInTrackPlaysAtHalfItsRange)
{
    app->InitSounds();
    ASSERT_NE(app->m_pMusicPlayer, nullptr);
    ASSERT_EQ(Player().GetTrackCount(), 1);
    CMusicTrack& track = *Player().GetTrack(0);
    EXPECT_NE(track.GetOggStream(), nullptr) << "GlimmWyldra.ogg, streamed";
    // This track's range ends at 50, so a request for 100 is scaled to 50.
    track.SetVolume(100);
    EXPECT_EQ(track.GetVolume(), 50);
}

TEST_F(GlimmWyldraAppSoundsTest, PlaylistEntriesEndingInLowerCaseOggAreStreamsTheOthersDirectShow)
{
    TestSupport::TempDir music;
    ASSERT_TRUE(TestSupport::WriteResourceToFile("TONE_STEREO.OGG", music.Path() / "first.ogg"));
    ASSERT_TRUE(TestSupport::WriteResourceToFile("TONE_440.MP3", music.Path() / "second.mp3"));
    ASSERT_TRUE(TestSupport::WriteResourceToFile("TONE_STEREO.OGG", music.Path() / "third.OGG"));
    const std::string list = (music / "first.ogg") + "\n" + (music / "second.mp3") + "\n" +
                             (music / "missing.ogg") + "\n" + (music / "third.OGG") + "\n";
    // The list is stored in the registry as one text with a path on each line.
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), "PlayList", list, true), S_OK);
    app->m_Settings.Get("UsePlaylist") = NodeValue(1);
    app->InitSounds();
    // Four lines make three tracks, because the missing file is left out; third.OGG therefore
    // moves up to index 2.
    ASSERT_EQ(Player().GetTrackCount(), 3);
    EXPECT_NE(Player().GetTrack(0)->GetOggStream(), nullptr);
    EXPECT_NE(Player().GetTrack(1)->GetDirectShowObject(), nullptr);
    // This is an Ogg file by content, but its ending is in capitals, and the choice goes by the
    // exact ending.
    EXPECT_NE(Player().GetTrack(2)->GetDirectShowObject(), nullptr);
    for (int i = 0; i < 3; ++i) {
        Player().GetTrack(i)->SetVolume(100);
        EXPECT_EQ(Player().GetTrack(i)->GetVolume(), 100) << "the whole range, track " << i;
    }

    // No stored list: a player without tracks.
    NewApp();
    // A new application does not clear the registry, so the list stored above has to be removed by
    // hand.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, SettingsKey().c_str());
    app->m_Settings.Get("UsePlaylist") = NodeValue(1);
    app->InitSounds();
    EXPECT_EQ(Player().GetTrackCount(), 0);
}

TEST_F(GlimmWyldraAppSoundsTest, SoundParametersTakeTheSoundsValuesAndResetThePoolsCounts)
{
    SetNumGlimms(2.0f);
    app->InitSounds();
    // The built-in values.
    float low = 0.0f;
    float high = 0.0f;
    const struct {
        // A reference, so that the draw below changes the application's own pool and not a copy of
        // it.
        CRandomPicker<SoundObject*>& pool;
        float minDistance;
    } pools[] = {
        {app->m_GlimmSounds, 50.0f}, {app->m_DoorOpenSounds, 60.0f}, {app->m_DoorCloseSounds, 60.0f}};
    for (const auto& pool : pools) {
        for (SoundObject* sound : pool.pool.GetItems()) {
            sound->GetMinMaxDistance(low, high);
            EXPECT_EQ(low, pool.minDistance);
            EXPECT_EQ(high, 1000000.0f);
        }
        // One draw makes the use counts uneven, so the zeros expected after the reset are a real
        // change.
        pool.pool.PickNext();
    }
    EXPECT_EQ(app->m_pAmbientSound->GetVolume(), 50) << "full volume within 0..50";

    *app->m_Tuning.GetValuePtr("Sounds.AmbientMaxVolume") = 80.0f;
    *app->m_Tuning.GetValuePtr("Sounds.DoorOpen.MinDistance") = 75.0f;
    // The changed values reach the sounds through this second call.
    app->InitSoundParameters();
    EXPECT_EQ(app->m_pAmbientSound->GetVolume(), 80) << "applied at once";
    for (const auto& pool : pools)
        EXPECT_EQ(pool.pool.GetUseCounts(), (std::vector<int32_t>{0, 0}));
    // The second sound is checked to show that the value goes to the whole pool and not just its
    // first member.
    app->m_DoorOpenSounds.GetItems()[1]->GetMinMaxDistance(low, high);
    EXPECT_EQ(low, 75.0f);
}

TEST_F(GlimmWyldraAppSoundsTest, SoundsAndMusicRiseTogetherOverTheFirstSecondAndAHalf)
{
    SetNumGlimms(1.0f);
    app->InitSounds();
    FrameAt(0.0f);
    EXPECT_EQ(FirstGlimmSound().GetVolume(), 0);
    EXPECT_EQ(Player().GetFullLevel(), 0);
    EXPECT_EQ(Player().GetCurrentEntry(), 0) << "the music started";
    EXPECT_EQ(Player().GetTrack(0)->GetVolume(), 0);

    FrameAt(0.75f);
    // 0.75 s is half of the 1.5 s fade. The sounds rise in a straight line to 50, while the music
    // follows the square root: 0.7071 x 50 = 35.36, kept as 35.
    EXPECT_EQ(FirstGlimmSound().GetVolume(), 50);
    EXPECT_EQ(Player().GetFullLevel(), 35) << "0.7071 x 50";

    FrameAt(3.0f);
    EXPECT_EQ(FirstGlimmSound().GetVolume(), 100);
    // After the fade the level rests at the music percentage from the settings, 50.
    EXPECT_EQ(Player().GetFullLevel(), 50);
    EXPECT_EQ(Player().GetTrack(0)->GetVolume(), 25) << "50 within the track's 0..50";
}

TEST_F(GlimmWyldraAppSoundsTest, ALateFirstFrameStillStartsTheMusicOnceAProcess)
{
    app->InitSounds();
    // The first frame comes after the 1.5 s fade is over, so a start tied to the fade itself would
    // be missed.
    FrameAt(2.0f);
    EXPECT_EQ(Player().GetCurrentEntry(), 0);
    EXPECT_EQ(Player().GetFullLevel(), 50);

    // Once a process: a second application's frames leave its music alone.
    NewApp();
    // The music start is not forgotten here, so the process still counts as having played it;
    // entry -1 means no track was started.
    app->InitSounds();
    FrameAt(0.0f);
    FrameAt(3.0f);
    EXPECT_EQ(Player().GetCurrentEntry(), -1);
}

TEST_F(GlimmWyldraAppSoundsTest, TheAmbientLoopStartsOnceAtTheFirstFrameWithSoundsOn)
{
    app->InitSounds();
    SoundObject& ambient = *app->m_pAmbientSound;
    // Sounds off for a while: nothing is remembered.
    app->m_bSoundReady = false;
    // If this frame marked the loop as started, it would stay silent once sounds come back on.
    FrameAt(3.0f);
    EXPECT_FALSE(ambient.IsPlaying());
    app->m_bSoundReady = true;
    FrameAt(3.0f);
    EXPECT_TRUE(ambient.IsPlaying());
    ambient.Stop();
    FrameAt(3.0f);
    EXPECT_FALSE(ambient.IsPlaying()) << "started once";
}

// The same frames twice, without and with the music: what the music adds is quiet at
// first and at its level a second after the fade-in.
TEST_F(GlimmWyldraAppSoundsTest, TheMixHoldsTheAmbientLoopAndTheMusicFadingIn)
{
    // The two runs differ only in the music and share the same stepped clock, so subtracting the
    // first from the second leaves the music alone.
    const std::vector<int16_t> ambient = MixOfTheFirstSeconds(false);
    const std::vector<int16_t> both = MixOfTheFirstSeconds(true);
    // Three seconds of stereo are 3 x 44,100 x 2 = 264,600 samples; a shorter mix would leave the
    // windows below partly empty.
    ASSERT_GE(ambient.size(), 3 * kMixRate * 2);
    ASSERT_GE(both.size(), 3 * kMixRate * 2);
    EXPECT_GT(MeanSquare(ambient, {}, 2.0, 3.0), 0.0) << "the ambient loop";
    const double musicAtFirst = MeanSquare(both, ambient, 0.0, 0.5);
    const double musicLater = MeanSquare(both, ambient, 2.0, 3.0);
    EXPECT_GT(musicLater, 0.0) << "the music";
    // Mean square goes with the square of the amplitude, so less than a quarter of it means less
    // than half the loudness of the signal.
    EXPECT_LT(musicAtFirst, musicLater / 4.0) << musicAtFirst << " then " << musicLater;
}

TEST_F(GlimmWyldraAppSoundsTest, TheSoundsShareOfTheLoadingIsSpentBySetUp)
{
    for (int disableSound : {0, 1}) {
        SCOPED_TRACE(disableSound);
        NewApp(disableSound);
        app->InitScene();
        // With sound on, the total includes the fixed share of 403, and the count must still
        // arrive exactly at the total; with sound off, the items alone must get it there.
        EXPECT_EQ(app->m_nLoadingCount, app->m_nLoadingTotal);
        EXPECT_EQ(app->m_bSoundReady, disableSound == 0);
    }
}

} // namespace
