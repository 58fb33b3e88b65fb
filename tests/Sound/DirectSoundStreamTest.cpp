/*
 * Tests the streaming ring buffer: how much room it reports, where written bytes land, when
 * playback ends by itself, and how volume, muting and failures behave. The write offset moves with
 * the data added, while the play cursor is either placed by hand or driven by the test clock. Free
 * space follows from the distance between the two, with equal positions counting as empty. Tests
 * of timing put a TestClock scope in front of Play, so seconds of sound pass without real waiting.
 */
#include "Engine/Sound/DirectSoundStream.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Platform/Sound/SoundTestHooks.h"
#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kRing = 529200; // three seconds of 44,100 Hz 16-bit stereo

WAVEFORMATEX CdFormat()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    // 2 channels of 2 bytes make a 4-byte frame, and 44,100 frames of it give the 176,400 bytes a
    // second below. Both must be changed along with the format.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    return format;
}

// Opens the device and one stream for each test. The stream is a member, so it is destroyed after
// TearDown has released the device.
class DirectSoundStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::GetSoundTestHooks().Reset();
        ASSERT_EQ(InitDirectSound(nullptr), S_OK);
        ASSERT_TRUE(stream.Create(GetDirectSound(), CdFormat()));
    }
    void TearDown() override
    {
        ReleaseDirectSound();
        Platform::GetSoundTestHooks().Reset();
    }
    // Fills the block with a counting pattern that starts at first and wraps at 251: with first =
    // 7, byte 244 is 0 again. Two blocks with different starts can thus be told apart in the ring.
    bool Add(DWORD size, BYTE first = 0)
    {
        std::vector<BYTE> data(size);
        for (DWORD i = 0; i < size; ++i)
            data[i] = static_cast<BYTE>((first + i) % 251);
        return stream.AddSoundData(data.data(), size);
    }
    // Stands in for playback: moving the cursor forward frees the bytes behind it without a
    // running clock.
    void SetPlayCursor(DWORD bytes) { ASSERT_EQ(stream.GetBuffer()->SetCurrentPosition(bytes), DS_OK); }
    LONG BufferVolume()
    {
        Platform::SoundBufferState state;
        EXPECT_TRUE(Platform::GetSoundBufferState(stream.GetBuffer(), state));
        return state.volume;
    }

    DirectSoundStream stream;
};

TEST_F(DirectSoundStreamTest, RingOfThreeSecondsAndFreeBytes)
{
    EXPECT_EQ(stream.GetBufferSize(), kRing);
    EXPECT_EQ(stream.GetAvailableSize(), kRing) << "equal cursors: empty";
    ASSERT_TRUE(stream.AddSilence());
    // 17,640 bytes are a tenth of a second at 176,400 bytes a second.
    EXPECT_EQ(stream.GetAvailableSize(), kRing - 17640);

    DirectSoundStream other;
    ASSERT_TRUE(other.Create(GetDirectSound(), CdFormat()));
    std::vector<BYTE> data(500000);
    ASSERT_TRUE(other.AddSoundData(data.data(), 500000));
    // Written up to 500,000 and played up to 100,000 leaves 400,000 queued, so 529,200 - 400,000 =
    // 129,200 are free.
    ASSERT_EQ(other.GetBuffer()->SetCurrentPosition(100000), DS_OK);
    EXPECT_EQ(other.GetAvailableSize(), 129200u);
    EXPECT_FALSE(other.AddSoundData(data.data(), 129201)) << "more than is free";
}

TEST_F(DirectSoundStreamTest, BothCursorsTogetherCountAsEmpty)
{
    ASSERT_TRUE(Add(100000));
    SetPlayCursor(100000);
    EXPECT_EQ(stream.GetAvailableSize(), kRing);
}

TEST_F(DirectSoundStreamTest, DataWrapsAtTheEndOfTheRing)
{
    ASSERT_TRUE(Add(500000));
    ASSERT_TRUE(Add(20000));
    // At offset 520,000 just 9,200 bytes remain before the end of the ring, and with the cursor at
    // 0 the next 20,000 would be refused. The move frees 100,000 more at the start.
    SetPlayCursor(100000);
    ASSERT_TRUE(Add(20000, 7));
    EXPECT_EQ(stream.GetAvailableSize(), 100000u - 10800u) << "write offset 10,800";

    void* region = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(stream.GetBuffer()->Lock(0, 0, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    const auto* ring = static_cast<const BYTE*>(region);
    // Both sides of the seam are checked: the first 9,200 bytes fill the ring to its end, and the
    // other 10,800 go on at offset 0.
    for (DWORD i : {0u, 9199u})
        EXPECT_EQ(ring[520000 + i], (7 + i) % 251) << i;
    for (DWORD i : {9200u, 19999u})
        EXPECT_EQ(ring[i - 9200], (7 + i) % 251) << i;
    stream.GetBuffer()->Unlock(region, bytes, nullptr, 0);
}

TEST_F(DirectSoundStreamTest, StopsItselfOnceEveryByteHasPlayed)
{
    Platform::TestClock::Scope clock;
    ASSERT_TRUE(Add(176400));
    ASSERT_TRUE(stream.Play());
    // 176,400 bytes last exactly 1,000 ms, so at 999 the last of them is still to play. The next
    // step leads to 1,050 ms, one watch interval past the end.
    Platform::TestClock::Advance(999);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_FALSE(stream.HasFinished());
    Platform::TestClock::Advance(51);
    EXPECT_FALSE(stream.IsPlaying()) << "within one watch of 50 ms";
    EXPECT_TRUE(stream.HasFinished());
    EXPECT_EQ(stream.GetAvailableSize(), kRing) << "Stop empties the ring";

    ASSERT_TRUE(Add(1000));
    ASSERT_TRUE(stream.Play());
    EXPECT_FALSE(stream.HasFinished()) << "Play clears it";
}

TEST_F(DirectSoundStreamTest, MoreThanFourGibibytesWrittenStillPlayToTheirEnd)
{
    // 4 GiB pass through the count without 6.8 hours of playing: a whole ring at a
    // time, since a ring written full counts as empty again while nothing plays.
    // (In pieces of a twelfth of the ring, which the layer's allocator keeps at hand.)
    Platform::TestClock::Scope clock;
    // Twelve pieces fill the ring without a remainder, so the twelfth ends on the play cursor.
    // With an uneven size a piece would meet too little free space and be refused.
    constexpr DWORD kPiece = kRing / 12;
    const std::vector<BYTE> piece(kPiece);
    // The loop ends after 97,404 pieces, or 4,295,516,400 bytes. A 32-bit count would keep 549,104
    // of them, about 3.1 s.
    constexpr uint64_t kPastFourGibibytes = (uint64_t{1} << 32) + kRing;
    for (uint64_t written = 0; written < kPastFourGibibytes; written += kPiece)
        ASSERT_TRUE(stream.AddSoundData(piece.data(), kPiece)) << written;
    ASSERT_TRUE(stream.Play());
    // What wrapped in 32 bits would be less than 4 s of sound.
    Platform::TestClock::Advance(5000);
    EXPECT_TRUE(stream.IsPlaying()) << "hours of sound are still queued";
    EXPECT_FALSE(stream.HasFinished());
}

TEST_F(DirectSoundStreamTest, VolumeSetWhileMutedTakesEffectOnUnmute)
{
    ASSERT_TRUE(stream.SetVolume(100));
    stream.ToggleMute();
    EXPECT_EQ(BufferVolume(), DSBVOLUME_MIN);
    ASSERT_TRUE(stream.SetVolume(50));
    EXPECT_EQ(BufferVolume(), DSBVOLUME_MIN);
    stream.ToggleMute();
    // The buffer counts in hundredths of a decibel, so this is 15.05 dB below full, while
    // GetVolume answers in the 0 to 100 scale of SetVolume.
    EXPECT_EQ(BufferVolume(), -1505);
    EXPECT_EQ(stream.GetVolume(), 50);
}

TEST_F(DirectSoundStreamTest, FailuresAreLoggedAndAnsweredFalse)
{
    DirectSoundStream unmade;
    EXPECT_FALSE(unmade.Create(nullptr, CdFormat()));
    EXPECT_FALSE(unmade.Play());
    EXPECT_FALSE(unmade.Stop());
    EXPECT_EQ(unmade.GetAvailableSize(), 0u);
    BYTE byte = 0;
    EXPECT_FALSE(stream.AddSoundData(&byte, 0));
    // The size is 1 here so that the null pointer is the sole reason to refuse.
    EXPECT_FALSE(stream.AddSoundData(nullptr, 1));
    Platform::GetSoundTestHooks().FailNext(Platform::SoundCall::Play, DSERR_BUFFERLOST);
    EXPECT_FALSE(stream.Play());
    EXPECT_FALSE(stream.IsPlaying());
}

TEST(DirectSoundStreamLifetime, DestroyingAPlayingStreamJoinsItsWatcherAtOnce)
{
    Platform::TestClock::Scope clock;
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    for (int round = 0; round < 3; ++round) {
        // Made inside the loop so that its destructor runs at the end of each pass, while the
        // device is still open.
        DirectSoundStream stream;
        ASSERT_TRUE(stream.Create(GetDirectSound(), CdFormat()));
        std::vector<BYTE> data(352800);
        ASSERT_TRUE(stream.AddSoundData(data.data(), 352800));
        ASSERT_TRUE(stream.Play());
        // Destroys the streams 0, 20 and 40 ms after Play, inside the first 50 ms watch and long
        // before their 2 s of data end. The steps add up to the 60 ms expected below, so a
        // destructor that let time pass would show.
        Platform::TestClock::Advance(round * 20);
    }
    EXPECT_EQ(timeGetTime(), 60u) << "no wait on the clock";
    ReleaseDirectSound();
}

} // namespace
