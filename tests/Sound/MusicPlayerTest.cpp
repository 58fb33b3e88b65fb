/*
 * Tests the playlist player with its own backends: static sounds, DirectShow files and Ogg
 * streams. Play and PlayNext fill a queue of commands, and updates take them off one by one; the
 * tests follow this through the player's state, the commands still queued and the track volumes.
 * Time moves in frames of 1/64 s, so most expectations are frame counts: 64 frames to a second,
 * 128 to a fade-out. Sound position and fades agree just as long as the global timer and the test
 * clock advance together, which Frame takes care of.
 */
#include "Engine/Sound/MusicPlayer.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/DirectShow/DirectShowTestHooks.h"
#include "Platform/Sound/SoundTestHooks.h"
#include "Platform/Win32/TestClock.h"

#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using P = CMusicPlayer;

// One frame: 1/64 s on the global debug timer and on the test clock, both exact.
constexpr std::chrono::microseconds kFrame{15625};

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDebugTimerMode();
        // The step of one timer update, which must stay equal to kFrame.
        GetGlobalTimer()->SetSpeed(1.0f / 64.0f);
        Platform::GetSoundTestHooks().Reset();
        ASSERT_EQ(InitDirectSound(nullptr), S_OK);
        // Files that tests open by path; the TONE_LONG.WAV of AddSounds is passed by bare name and
        // not written here.
        for (const char* name : {"MUSIC_LONG.WAV", "SHORT_STEREO.OGG", "MUSIC_HALF.WAV"})
            ASSERT_TRUE(TestSupport::WriteResourceToFile(name, folder.Path() / name)) << name;
    }
    void TearDown() override { ReleaseDirectSound(); }
    // Both clocks move before the player updates, so that it sees the sound position and the time
    // of the same frame.
    void Frame(P& player)
    {
        Platform::TestClock::Advance(kFrame);
        GetGlobalTimer()->Update();
        player.Update();
    }
    // Reduces the queue to its command numbers, in order. The command being carried out is no
    // longer among them; GetState reports that one.
    std::vector<int> Pending(const P& player)
    {
        std::vector<int> commands;
        for (const auto& entry : player.GetQueue().GetEntries())
            commands.push_back(entry.command);
        return commands;
    }
    void AddSounds(P& player, int count, const char* name = "TONE_LONG.WAV")
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(player.AddTrack(name, 0, P::kStaticSound, 0, 100));
    }

    // Being a member, it is built before SetUp and destroyed after TearDown, so the device opens
    // and closes under the test clock.
    Platform::TestClock::Scope clock;
    TestSupport::TempDir folder;
};

TEST_F(MusicPlayerTest, PlayQueuesTheStartSequenceOfItsFlags)
{
    const struct {
        bool looped, fades;
        int state;
        std::vector<int> pending; // after the first update
        int volume;
    } cases[] = {
        {false, false, P::kWaitWhilePlaying, {P::kStop, P::kNextEntry}, 100},
        {true, false, P::kTakeNext, {}, 100},
        {false,
         true,
         P::kFadeIn,
         {P::kFullLevel, P::kWaitForFadeOutPoint, P::kFadeOut, P::kLowLevel, P::kStop, P::kNextEntry},
         0},
        {true, true, P::kFadeIn, {P::kFullLevel, P::kWaitForFadeOutPoint}, 0},
    };
    for (const auto& c : cases) {
        P player;
        AddSounds(player, 1);
        // No frame is run after this: Play carries out the first update itself. A plain single
        // play has by then started the track and waits with kStop and kNextEntry queued, while a
        // looped one has emptied its queue. With fades the looped track gets no kFadeOut, so it
        // waits at full level.
        player.Play(c.looped, c.fades);
        EXPECT_EQ(player.GetState(), c.state) << c.looped << c.fades;
        EXPECT_EQ(Pending(player), c.pending) << c.looped << c.fades;
        EXPECT_EQ(player.GetTrack(0)->GetVolume(), c.volume) << c.looped << c.fades;
        EXPECT_TRUE(player.GetTrack(0)->IsPlaying());
    }
}

TEST_F(MusicPlayerTest, NothingBeforePlayAndNoStopOfALoopedTrack)
{
    P player;
    AddSounds(player, 1);
    player.Update();
    EXPECT_EQ(player.GetState(), 0);
    EXPECT_EQ(player.GetCurrentEntry(), -1);
    player.Play(true, false);
    // Has no effect because an unfaded looped track has left the queue empty and rests in
    // kTakeNext.
    player.Stop(false);
    EXPECT_EQ(player.GetState(), P::kTakeNext) << "neither 9 nor 10: Stop does nothing";
    EXPECT_TRUE(player.GetTrack(0)->IsPlaying());
}

TEST_F(MusicPlayerTest, AFadedTrackPlayedOnceFadesInOutAndStartsAgain)
{
    P player;
    ASSERT_TRUE(player.AddTrack((folder / "MUSIC_LONG.WAV").c_str(), 0, P::kDirectShow, 0, 100));
    CMusicTrack& track = *player.GetTrack(0);
    player.Play(false, true);
    // The volume right after Play goes in first, so that volumes[n] is the volume after n frames.
    std::vector<int> volumes{track.GetVolume()};
    for (int frame = 1; frame <= 64 * 5; ++frame) {
        Frame(player);
        volumes.push_back(track.GetVolume());
    }
    // The fade-in takes 64 frames: 16 / 64 gives 25, and 63 / 64 gives 98.4, cut to 98.
    EXPECT_EQ(volumes[16], 25) << "a quarter of the fade-in";
    EXPECT_EQ(volumes[63], 98);
    for (int frame = 65; frame <= 128; ++frame) // full level on the update after the fade
        ASSERT_EQ(volumes[frame], 100) << frame;
    // The fade-out begins past 2 s of the 4 s track and reaches 0 at its end.
    // (It starts the frames after the position passed 2 s: one to see it, one to pop.)
    EXPECT_NEAR(volumes[64 * 3], 50, 3);
    // Two frames before the end of the track. The limit of 5 leaves room for the frames by which
    // the fade-out starts late.
    EXPECT_LE(volumes[64 * 4 - 2], 5);
    EXPECT_EQ(player.GetCurrentEntry(), 0) << "one track: the entry wraps to itself";
    EXPECT_EQ(player.GetActiveTrack(), 0);
    // 20 frames into the second round a fade-in of 64 frames stands near 31; a track still at full
    // level or silent would fail one of the two checks.
    EXPECT_LT(volumes[64 * 4 + 20], 40) << "faded in again";
    EXPECT_GT(volumes[64 * 4 + 20], 0);
}

TEST_F(MusicPlayerTest, ATrackWhoseWorkerFailedEndsAndThePlaylistGoesOn)
{
    P player;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(player.AddTrack((folder / "MUSIC_HALF.WAV").c_str(), 0, P::kDirectShow, 0, 100));
    // Planted after both tracks are loaded and just before Play, so that it strikes the first
    // track.
    Platform::DirectShowTestHooks::FailNext("WaitForCompletion", E_UNEXPECTED);
    player.Play(false, false);
    ASSERT_EQ(player.GetActiveTrack(), 0);
    // Half-second tracks over three seconds: the first one's worker gave up at once,
    // so the second plays every time round.
    std::vector<int> started;
    int active = player.GetActiveTrack();
    for (int frame = 1; frame <= 64 * 3; ++frame) {
        Frame(player);
        // The active track can be negative between two tracks. Such a frame is not counted as a
        // start but is still remembered, so the same track starting again after a gap counts anew.
        if (player.GetActiveTrack() != active && player.GetActiveTrack() >= 0)
            started.push_back(player.GetActiveTrack());
        active = player.GetActiveTrack();
    }
    // A round costs little more than the half second of track 1, so three seconds hold at most
    // six; 4 allows for the frames lost in switching.
    EXPECT_GE(std::count(started.begin(), started.end(), 1), 4) << "the playlist goes round";
    EXPECT_FALSE(player.GetTrack(0)->IsPlaying()) << "the failed track reports its end";
    // TearDown does not reset the DirectShow hooks, so a failure left over would reach the next
    // test.
    Platform::DirectShowTestHooks::Reset();
}

TEST_F(MusicPlayerTest, PlayNextSkipsAtOnceOrAfterAFade)
{
    P player;
    AddSounds(player, 3);
    player.Play(false, false);
    ASSERT_EQ(player.GetState(), P::kWaitWhilePlaying);
    player.PlayNext(false, false);
    EXPECT_EQ(player.GetActiveTrack(), 1) << "started within the call";
    EXPECT_EQ(player.GetState(), P::kWaitWhilePlaying);
    EXPECT_FALSE(player.GetTrack(0)->IsPlaying());
    // Leads from entry 1 over entry 2 back to entry 0.
    player.PlayNext(false, false);
    player.PlayNext(false, false);
    EXPECT_EQ(player.GetCurrentEntry(), 0) << "after entry 2 of three";

    player.PlayNext(false, true);
    EXPECT_EQ(player.GetState(), P::kFadeOut);
    int frames = 0;
    // The limit ends the loop if the fade never finishes; the frame count below then fails instead
    // of the test hanging.
    while (player.GetActiveTrack() == 0 && frames < 200) {
        Frame(player);
        ++frames;
    }
    EXPECT_EQ(frames, 129) << "the fade ends at 2 s; the next update starts the next entry";
    EXPECT_EQ(player.GetActiveTrack(), 1);
}

TEST_F(MusicPlayerTest, PlayNextDuringAFadeLeavesTheOldTrackLow)
{
    P player;
    AddSounds(player, 2);
    player.Play(false, true);
    Frame(player);
    ASSERT_EQ(player.GetState(), P::kFadeIn);
    // During the fade-in the old track is turned down to its low level and left running, unlike
    // the skip from kWaitWhilePlaying in the test above, which stops it.
    player.PlayNext(false, false);
    EXPECT_EQ(player.GetActiveTrack(), 1);
    EXPECT_TRUE(player.GetTrack(0)->IsPlaying()) << "not stopped";
    EXPECT_EQ(player.GetTrack(0)->GetVolume(), 0);
}

TEST_F(MusicPlayerTest, AStaticSoundWaitsForItsEndBeforeTheFadeOut)
{
    // 2.83 s of sound at position 0 throughout: the wait for the fade-out point
    // (duration - 2 s) ends only when the sound has stopped.
    P player;
    AddSounds(player, 1);
    player.Play(false, true);
    // Filled after the frame has run, so states[i] belongs to frame i + 1: index 128 is 2.02 s,
    // 178 is 2.80 s and 191 is 3 s. The sound ends between the last two, at about frame 181.
    std::vector<int> states;
    for (int frame = 1; frame <= 64 * 3; ++frame) {
        Frame(player);
        states.push_back(player.GetState());
    }
    EXPECT_EQ(states[64 * 2], P::kWaitForFadeOutPoint) << "past 0.83 s, still waiting";
    EXPECT_EQ(states[64 * 2 + 50], P::kWaitForFadeOutPoint) << "2.8 s";
    EXPECT_EQ(states[64 * 3 - 1], P::kFadeOut) << "3 s: ended, fading out";
}

TEST_F(MusicPlayerTest, TrackVolumesMapIntoTheirRange)
{
    const struct {
        int low, high, volume, mapped;
    } cases[] = {{20, 80, 50, 50}, {0, 50, 100, 50}, {0, 100, 37, 37}};
    // The results fit low + volume * (high - low) / 100: for 20 to 80, a volume of 50 gives 20 +
    // 30 = 50. No sound has to be loaded for this.
    for (const auto& c : cases) {
        CMusicTrack track;
        track.SetVolumeRange(c.low, c.high);
        track.SetVolume(c.volume);
        EXPECT_EQ(track.GetVolume(), c.mapped) << c.low << ".." << c.high;
    }
}

TEST_F(MusicPlayerTest, PlaylistEntriesEndingInLowerCaseOggAreStreams)
{
    std::filesystem::copy_file(folder.Path() / "SHORT_STEREO.OGG", folder.Path() / "x.ogg");
    // Holds WAV data under its Ogg name, so that DirectShow can open it when the upper-case ending
    // is not taken for a stream.
    std::filesystem::copy_file(folder.Path() / "MUSIC_HALF.WAV", folder.Path() / "x.OGG");
    TestSupport::WriteFile(folder.Path() / "list.m3u",
                           (folder / "x.ogg") + "\n" + (folder / "x.OGG") + "\nmissing.mp3\n");
    P player;
    ASSERT_TRUE(player.LoadPlaylist((folder / "list.m3u").c_str(), 0, 100));
    // The list has three entries; the missing file is left out without making LoadPlaylist fail. A
    // missing list does make it fail, as the last check shows.
    ASSERT_EQ(player.GetTrackCount(), 2);
    EXPECT_NE(player.GetTrack(0)->GetOggStream(), nullptr);
    EXPECT_NE(player.GetTrack(1)->GetDirectShowObject(), nullptr);
    EXPECT_FALSE(player.LoadPlaylist((folder / "none.m3u").c_str(), 0, 100));
}

} // namespace
