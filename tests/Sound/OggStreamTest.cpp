/*
 * Plays short tracks through COggStream and checks its states, its queued bytes and the lines it
 * logs. The fixture brings up the device, then calls Init and Open, and takes both down in
 * reverse; cases that need a missing file, a skipped step or a WAV sink build their own stream.
 * Playback time moves with TestClock::Advance, so a state is read after the clock has been moved.
 * Log checks search from a remembered length, because the program log keeps the text of earlier
 * tests.
 */
#include "Engine/Sound/OggStream.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Sound/SoundTestHooks.h"
#include "Platform/Win32/TestClock.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The stream's states.
constexpr int kStopped = 1, kPlayingOnce = 2, kAllDecoded = 3, kLooped = 4, kPausedLooped = 6;

class OggStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults left by an earlier test must go first, or they could fail the device set-up
        // below.
        Platform::GetSoundTestHooks().Reset();
        ASSERT_EQ(InitDirectSound(nullptr), S_OK);
        ASSERT_TRUE(stream.Init());
        ASSERT_TRUE(stream.Open(0, "SHORT_STEREO.OGG"));
    }
    void TearDown() override
    {
        // The stream lets go of its buffer while the device still exists.
        stream.Release();
        ReleaseDirectSound();
        Platform::GetSoundTestHooks().Reset();
    }
    DWORD Queued() const
    {
        // Bytes written but not yet played: whatever part of the ring is not free for writing.
        return stream.GetStream()->GetBufferSize() - stream.GetStream()->GetAvailableSize();
    }

    // Declared before the stream, so it is destroyed after it and the test clock covers the
    // stream's whole life.
    Platform::TestClock::Scope clock;
    COggStream stream;
};

TEST_F(OggStreamTest, AShortTrackPlayedOnceEndsByItself)
{
    ASSERT_TRUE(stream.Play(false));
    // Both states are accepted, since the first fill may or may not have reached the track's end
    // when Play returns.
    EXPECT_TRUE(stream.GetState() == kPlayingOnce || stream.GetState() == kAllDecoded);
    Platform::TestClock::Advance(1);
    EXPECT_EQ(stream.GetState(), kAllDecoded) << "the first fill found the end: silence appended";
    EXPECT_NEAR(Queued(), 52920 + 17640, 177) << "0.3 s of sound and 0.1 s of silence, less 1 ms played";
    // Sound and silence make 70,560 bytes, or 400 ms at 176,400 bytes a second. At 390 ms the
    // stream still plays; at 420 ms it must have stopped.
    Platform::TestClock::Advance(389);
    EXPECT_TRUE(stream.IsPlaying());
    Platform::TestClock::Advance(30);
    EXPECT_EQ(stream.GetState(), kStopped);
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(OggStreamTest, PauseAndContinueALoopedTrack)
{
    ASSERT_TRUE(stream.Play(true));
    // Fifty steps of 10 ms outlast the 0.3 s track, so the state is also checked after a wrap.
    for (int step = 0; step < 50; ++step) {
        Platform::TestClock::Advance(10);
        ASSERT_EQ(stream.GetState(), kLooped) << "never all decoded";
    }
    ASSERT_TRUE(stream.Pause());
    EXPECT_EQ(stream.GetState(), kPausedLooped);
    EXPECT_FALSE(stream.GetStream()->IsPlaying());
    Platform::TestClock::Advance(200);
    EXPECT_EQ(stream.GetState(), kPausedLooped);
    ASSERT_TRUE(stream.Continue());
    EXPECT_EQ(stream.GetState(), kLooped);
    EXPECT_GE(Queued(), COggStream::kDecodeBytes) << "refilled before it plays on";
    EXPECT_TRUE(stream.GetStream()->IsPlaying());
    Platform::TestClock::Advance(500);
    EXPECT_TRUE(stream.GetStream()->IsPlaying());
}

TEST_F(OggStreamTest, TenFailedFillsStopForGood)
{
    const size_t start = GetProgramLog().GetText().size();
    // A thousand faults are far more than the ten needed, so no Lock can succeed before the stream
    // gives up.
    Platform::GetSoundTestHooks().FailNext(Platform::SoundCall::Lock, DSERR_INVALIDCALL, 1000);
    stream.Play(true);
    Platform::TestClock::Advance(100);
    EXPECT_EQ(stream.GetState(), kStopped);
    EXPECT_FALSE(stream.IsPlaying());
    // With the faults cleared, the refusal below can come only from the stream's own given-up
    // state.
    Platform::GetSoundTestHooks().ClearFaults();
    EXPECT_FALSE(stream.Play(true)) << "the worker gave up";
    EXPECT_EQ(stream.GetState(), kStopped);
    const std::string log = GetProgramLog().GetText().substr(start);
    const std::string line = "OggStream::Run NumFails >= 10\n";
    ASSERT_NE(log.find(line), std::string::npos);
    // The second search starts one character after the first hit, so finding nothing proves the
    // line was logged a single time.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "once";
}

TEST(OggStreamOpen, FailuresAnswerFalse)
{
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    const size_t start = GetProgramLog().GetText().size();
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    EXPECT_FALSE(stream.Open(0, "MISSING.OGG"));
    EXPECT_NE(GetProgramLog().GetText().find("m_pOggStream->Open 0 MISSING.OGG FAILED: ", start),
              std::string::npos);
    EXPECT_FALSE(stream.Play(false)) << "no reader";
    EXPECT_TRUE(stream.Play(false) == false) << "and the lock was left";
    ReleaseDirectSound();
}

TEST(OggStreamOpen, OpenedWithoutInitStillPlays)
{
    Platform::TestClock::Scope clock;
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    {
        // The inner block destroys the stream before the device is released.
        COggStream stream;
        ASSERT_TRUE(stream.Open(0, "SHORT_STEREO.OGG"));
        ASSERT_TRUE(stream.Play(false));
        Platform::TestClock::Advance(100);
        EXPECT_TRUE(stream.IsPlaying());
    }
    ReleaseDirectSound();
}

// A looped track wraps inside the decoder: the mix holds no gap at the wrap.
TEST(OggStreamLoop, TheWrapLeavesNoGap)
{
    TestSupport::TempDir folder;
    const std::string path = folder / "mix.wav";
    // Set before InitDirectSound, so that the device made below writes its mix to this file.
    setenv("GLIMM_SOUND_SINK", ("wav:" + path).c_str(), 1);
    {
        Platform::TestClock::Scope clock;
        ASSERT_EQ(InitDirectSound(nullptr), S_OK);
        COggStream stream;
        ASSERT_TRUE(stream.Init());
        ASSERT_TRUE(stream.Open(0, "SHORT_STEREO.OGG"));
        ASSERT_TRUE(stream.Play(true));
        Platform::TestClock::Advance(1000);
        stream.Release();
        ReleaseDirectSound();
    }
    // The environment belongs to the whole process, so later tests need the silent sink back.
    setenv("GLIMM_SOUND_SINK", "null", 1);
    const std::string bytes = TestSupport::ReadFile(path);
    // 44 header bytes plus 39,690 frames of 4 bytes. It must be an ASSERT, because the loop below
    // indexes the samples up to that frame.
    ASSERT_GT(bytes.size(), 44u + 4 * 44100 * 9 / 10);
    std::vector<int16_t> mix((bytes.size() - 44) / 2);
    std::memcpy(mix.data(), bytes.data() + 44, mix.size() * 2);
    size_t quietRun = 0, longestQuiet = 0;
    // Frames 1,000 .. 0.9 s: three wraps of the 0.3 s track.
    for (size_t frame = 1000; frame < 44100 * 9 / 10; ++frame) {
        // Samples alternate left and right, so 2 * frame picks the left one. A loud sample sets
        // the run back to zero.
        quietRun = std::abs(mix[2 * frame]) < 200 ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    EXPECT_LE(longestQuiet, 3u) << "a 1,000 Hz tone is quiet only at its crossings";
}

TEST(OggStreamNeverOpened, ContinueWakesNoWorkerAndSaysSoOnce)
{
    Platform::TestClock::Scope clock;
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    const size_t start = GetProgramLog().GetText().size();
    {
        COggStream never;
        EXPECT_FALSE(never.Continue());
        EXPECT_FALSE(never.Continue());
        // Real time for a worker, had one been woken, to reach the ring that is not there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Platform::TestClock::Advance(100);
        EXPECT_FALSE(never.IsPlaying());
    }
    ReleaseDirectSound();
    const std::string logged = GetProgramLog().GetText().substr(start);
    const std::string line = "COggStream::Continue: the stream was never opened\n";
    ASSERT_NE(logged.find(line), std::string::npos) << logged;
    EXPECT_EQ(logged.find(line, logged.find(line) + 1), std::string::npos) << "once";
}

} // namespace
