/*
 * Plays short music files through DirectShowObject on a clock that the tests move by hand, and
 * checks the state, position, log lines and DirectShow calls that result. An object is created,
 * loaded and then played; a worker thread waits for the end of the track and leaves the object
 * stopped and rewound. Faults and the call log are set through process-wide test hooks, which the
 * fixture resets after each test. The last test sends the sound to a WAV file and measures the
 * length and pitch of what arrived there.
 */
#include "Engine/Sound/DirectShowObject.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/DirectShow/DirectShowTestHooks.h"
#include "Platform/Win32/TestClock.h"

#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class DirectShowObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // S_OK rather than just success: S_FALSE would mean that COM was already started on this
        // thread by an initialisation that was not undone.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        for (const char* name : {"TONE_440.MP3", "MUSIC_HALF.WAV", "NOT_MUSIC.MP3"})
            ASSERT_TRUE(TestSupport::WriteResourceToFile(name, folder.Path() / name)) << name;
    }
    void TearDown() override
    {
        // An armed fault or a running call log would otherwise reach into the next test.
        Platform::DirectShowTestHooks::Reset();
        CoUninitialize();
    }
    // Leaves the object loaded but not playing. A failed assertion returns from this helper only,
    // so the calling test goes on with an object that is not ready.
    void Load(DirectShowObject& music, const char* name)
    {
        ASSERT_TRUE(music.Create());
        ASSERT_TRUE(music.LoadFile((folder / name).c_str()));
    }
    // The log is shared by the whole program, so a test notes its size first and then looks only
    // at what was added after that.
    std::string LogSince(size_t start) { return GetProgramLog().GetText().substr(start); }

    TestSupport::TempDir folder;
};

TEST_F(DirectShowObjectTest, ATrackPlayedOnceStopsRewoundAtItsEnd)
{
    // Declared before the object so that it is destroyed after it: the worker then has the test
    // clock for as long as it lives.
    Platform::TestClock::Scope clock;
    DirectShowObject music;
    Load(music, "MUSIC_HALF.WAV");
    EXPECT_NEAR(music.GetDuration(), 0.5f, 1e-4f);
    ASSERT_TRUE(music.Play(false));
    // The track lasts 500 ms. The first step stops inside it at 300, and the second reaches 600,
    // past the end.
    Platform::TestClock::Advance(300);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_NEAR(music.GetCurrentPosition(), 0.3f, 0.011f);
    Platform::TestClock::Advance(300);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.GetState(), DirectShowObject::kStopped);
    EXPECT_EQ(music.GetCurrentPosition(), 0.0f);
    Platform::TestClock::Advance(100);
    EXPECT_EQ(music.GetCurrentPosition(), 0.0f) << "stopped, not playing on";

    // Played again without loading, which works only because the end of the track rewound it.
    ASSERT_TRUE(music.Play(false));
    Platform::TestClock::Advance(100);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_NEAR(music.GetCurrentPosition(), 0.1f, 0.011f) << "again from the start";
}

TEST_F(DirectShowObjectTest, ALoopedTrackPlaysOnFromTheStart)
{
    Platform::TestClock::Scope clock;
    DirectShowObject music;
    Load(music, "MUSIC_HALF.WAV");
    ASSERT_TRUE(music.Play(true));
    // 650 ms is one full pass of 500 and 150 ms of the next, hence the expected position of 0.15
    // s.
    Platform::TestClock::Advance(650);
    EXPECT_EQ(music.GetState(), DirectShowObject::kPlaying);
    EXPECT_NEAR(music.GetCurrentPosition(), 0.15f, 0.021f);
}

TEST_F(DirectShowObjectTest, PauseAndStopParkTheWorkerWithoutEndingIt)
{
    Platform::TestClock::Scope clock;
    const size_t start = GetProgramLog().GetText().size();
    DirectShowObject music;
    Load(music, "MUSIC_HALF.WAV");
    ASSERT_TRUE(music.Play(false));
    Platform::TestClock::Advance(100);
    ASSERT_TRUE(music.Pause());
    // Twice the length of the track passes while it is paused and must not count. Only 100 ms
    // before and 450 ms after do, 550 in all, which is just past the end at 500.
    Platform::TestClock::Advance(1000);
    EXPECT_EQ(music.GetState(), DirectShowObject::kPaused);
    ASSERT_TRUE(music.Continue());
    Platform::TestClock::Advance(450);
    EXPECT_EQ(music.GetState(), DirectShowObject::kStopped) << "the worker still sees the end";

    // Recording starts only now, so the calls made by playing and pausing are not in the log and
    // an empty log speaks for Stop alone.
    Platform::DirectShowTestHooks::EnableCallLog();
    EXPECT_TRUE(music.Stop());
    EXPECT_TRUE(Platform::DirectShowTestHooks::CallLog().empty()) << "stopped already: no call";
    EXPECT_EQ(LogSince(start), "");
}

TEST_F(DirectShowObjectTest, AFailedWaitEndsTheWorkerWithItsLogLine)
{
    Platform::TestClock::Scope clock;
    const size_t start = GetProgramLog().GetText().size();
    DirectShowObject music;
    Load(music, "MUSIC_HALF.WAV");
    // Set before Play, because the worker makes this call once the track is started.
    Platform::DirectShowTestHooks::FailNext("WaitForCompletion", E_UNEXPECTED);
    ASSERT_TRUE(music.Play(false));
    Platform::TestClock::Advance(700);
    // The log shows the result code in hexadecimal; 8000ffff is the E_UNEXPECTED injected above.
    EXPECT_NE(LogSince(start).find("m_pMediaEvent->WaitForCompletion FAILED: 8000ffff\n"), std::string::npos);
    EXPECT_FALSE(music.IsPlaying()) << "a worker that ends leaves the object stopped";
    EXPECT_EQ(music.GetState(), DirectShowObject::kStopped);
    DWORD exitCode = 0;
    // The object keeps the thread's handle after the thread has ended, so its exit code can still
    // be read. A thread still running would report STILL_ACTIVE instead of 1.
    ASSERT_TRUE(GetExitCodeThread(music.GetHandle(), &exitCode));
    EXPECT_EQ(exitCode, 1u);
    // Nothing would notice the end of another play: the object refuses it.
    EXPECT_FALSE(music.Play(false));
    EXPECT_FALSE(music.Continue());
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(DirectShowObjectTest, AnUndecodableFileFailsToLoad)
{
    const size_t start = GetProgramLog().GetText().size();
    DirectShowObject music;
    ASSERT_TRUE(music.Create());
    // The two failures differ only in their code: this file exists but cannot be decoded, while
    // the next one does not exist. The same object takes both attempts, so a failed load does not
    // stop another from being tried.
    EXPECT_FALSE(music.LoadFile((folder / "NOT_MUSIC.MP3").c_str()));
    EXPECT_NE(LogSince(start).find("m_pGraphBuilder->RenderFile FAILED: 80040265\n"), std::string::npos);
    EXPECT_FALSE(music.LoadFile((folder / "none.mp3").c_str()));
    EXPECT_NE(LogSince(start).find("m_pGraphBuilder->RenderFile FAILED: 80040216\n"), std::string::npos);

    // Create is left out on purpose and the file is a good one, so the missing graph is the only
    // reason for these calls to fail. The duration is 0 rather than an error.
    DirectShowObject noGraph;
    EXPECT_FALSE(noGraph.LoadFile((folder / "TONE_440.MP3").c_str()));
    EXPECT_FALSE(noGraph.Play(false));
    EXPECT_FALSE(noGraph.Stop());
    EXPECT_FALSE(noGraph.SetVolume(50));
    EXPECT_EQ(noGraph.GetDuration(), 0.0f);
}

TEST_F(DirectShowObjectTest, VolumeGoesThroughTheOneCurve)
{
    DirectShowObject music;
    Load(music, "TONE_440.MP3");
    Platform::DirectShowTestHooks::EnableCallLog();
    ASSERT_TRUE(music.SetVolume(50));
    // DirectShow takes the volume in hundredths of a decibel, from 0 for full down to -10000 for
    // silence. Half volume is therefore sent as -15.05 dB.
    EXPECT_EQ(Platform::DirectShowTestHooks::CallLog().back(), "put_Volume(-1505)");
    EXPECT_EQ(music.GetVolume(), 50);
    music.ToggleMute();
    EXPECT_EQ(Platform::DirectShowTestHooks::CallLog().back(), "put_Volume(-10000)");
    // The volume is changed while muted. The call succeeds, and the new 70, not the 50 from before
    // the mute, is what remains once the sound is back on.
    ASSERT_TRUE(music.SetVolume(70));
    music.ToggleMute();
    EXPECT_EQ(music.GetVolume(), 70);
}

TEST_F(DirectShowObjectTest, ALongPathLoadsWhole)
{
    std::filesystem::path path = folder.Path();
    // Each round adds a separator and 60 letters, so every folder name stays short while the whole
    // path passes the 260 characters of MAX_PATH. The loop ends at 300 or more, and the file name
    // then takes it above 300.
    while (path.string().size() < 300)
        path /= std::string(60, 'm');
    std::filesystem::create_directories(path);
    path /= "Tone.mp3";
    ASSERT_GT(path.string().size(), 300u);
    std::filesystem::copy_file(folder.Path() / "TONE_440.MP3", path);
    DirectShowObject music;
    ASSERT_TRUE(music.Create());
    EXPECT_TRUE(music.LoadFile(path.c_str()));
}

TEST_F(DirectShowObjectTest, ReleasingAPlayingObjectJoinsItsWorkerAtOnce)
{
    Platform::TestClock::Scope clock;
    // Each round ends with the track still playing, so the destructor has to stop the worker, once
    // for a single play and once for a loop.
    for (bool looped : {false, true}) {
        DirectShowObject music;
        Load(music, "TONE_440.MP3");
        ASSERT_TRUE(music.Play(looped));
        Platform::TestClock::Advance(30);
    }
    DirectShowObject paused;
    Load(paused, "TONE_440.MP3");
    ASSERT_TRUE(paused.Play(false));
    ASSERT_TRUE(paused.Pause());
    // Released by hand so that the state afterwards can be read; the destructor later meets an
    // object that is already released.
    paused.Release();
    EXPECT_EQ(paused.GetState(), DirectShowObject::kNoGraph);
    // The two rounds above advanced the clock by 30 ms each. Any release that waited for clock
    // time would need more than these 60.
    EXPECT_EQ(timeGetTime(), 60u) << "no wait on the clock";
}

// The zero crossings of the left channel between the first and last sounding frame.
struct Heard {
    double seconds = 0;
    double hertz = 0;
};

// Expects a 44-byte WAV header followed by 16-bit stereo samples at 44100 frames a second. Left
// and right alternate, so the left sample of a frame is at twice its index.
Heard Listen(const std::string& wavBytes)
{
    std::vector<int16_t> mix((wavBytes.size() - 44) / 2);
    std::memcpy(mix.data(), wavBytes.data() + 44, mix.size() * 2);
    // first starts beyond the last frame and last at 0, so a silent recording leaves last below
    // first and the result stays zero without a division by zero.
    size_t first = mix.size(), last = 0, crossings = 0;
    for (size_t frame = 0; 2 * frame < mix.size(); ++frame) {
        // The threshold leaves out silence and faint noise around the tone, which would otherwise
        // lengthen it and add crossings.
        if (std::abs(mix[2 * frame]) > 1000) {
            first = std::min(first, frame);
            last = frame;
        }
    }
    // Starts one after the first sounding frame, because each step compares a frame with the one
    // before it.
    for (size_t frame = first + 1; frame <= last; ++frame) {
        if ((mix[2 * frame - 2] < 0) != (mix[2 * frame] < 0))
            ++crossings;
    }
    Heard heard;
    if (last > first) {
        heard.seconds = static_cast<double>(last - first) / 44100.0;
        // A wave crosses zero twice in each period: 880 crossings in one second give 440 Hz.
        heard.hertz = crossings / 2.0 / heard.seconds;
    }
    return heard;
}

TEST_F(DirectShowObjectTest, AnMp3ToneReachesTheSink)
{
    const std::string path = folder / "mix.wav";
    // The sink is chosen before the object exists, and the inner block ends the object's life
    // before the file is read, so that the recording is finished by then.
    setenv("GLIMM_SOUND_SINK", ("wav:" + path).c_str(), 1);
    {
        Platform::TestClock::Scope clock;
        DirectShowObject music;
        Load(music, "TONE_440.MP3");
        ASSERT_TRUE(music.Play(false));
        // Longer than the tone of about one second, so the track ends by itself and is recorded
        // whole.
        Platform::TestClock::Advance(1500);
        EXPECT_FALSE(music.IsPlaying());
    }
    // Later tests in the same process must not write into this test's temporary folder.
    setenv("GLIMM_SOUND_SINK", "null", 1);
    const Heard heard = Listen(TestSupport::ReadFile(path));
    EXPECT_NEAR(heard.seconds, 1.0, 0.06);
    EXPECT_NEAR(heard.hertz, 440.0, 5.0);
}

} // namespace
