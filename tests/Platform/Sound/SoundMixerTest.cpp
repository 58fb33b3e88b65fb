// What the mixer produces, heard through the WAV sink on the test clock.
#include "Platform/Sound/SoundTestDevice.h"
#include "Platform/Win32/TestClock.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using SoundTest::Pcm;

// A WAV file with a plain PCM format: 12 bytes of RIFF header, 24 of format chunk and 8 of data
// chunk header come before the samples.
constexpr size_t kWavHeaderBytes = 44;
constexpr float kFullScale = 32767.0f;

struct StereoPeaks {
    float left = 0;
    float right = 0;
};

// The order of the members matters: the path needs the folder, and the variable needs the path. As
// members they are ready before SetUp opens the device, and TearDown has released the device by
// the time the folder goes away.
class SoundMixerTest : public SoundTest::SoundDeviceFixture {
protected:
    void SetUp() override { OpenDevice(); }

    // Closes the device, which completes the file, and reads the mix back.
    std::vector<int16_t> RecordedMix()
    {
        // Afterwards the device and the buffers made through the fixture are gone, so a test calls
        // this last; the release in TearDown then finds nothing left to do.
        ReleaseAll();
        const std::string bytes = TestSupport::ReadFile(m_path);
        EXPECT_GE(bytes.size(), kWavHeaderBytes);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        std::vector<int16_t> samples((bytes.size() - kWavHeaderBytes) / sizeof(int16_t));
        std::memcpy(samples.data(), bytes.data() + kWavHeaderBytes, samples.size() * sizeof(int16_t));
        return samples;
    }

    // Peak levels (full scale 1) of the frames [first, last).
    static StereoPeaks Peaks(const std::vector<int16_t>& samples, size_t first, size_t last)
    {
        StereoPeaks peaks;
        // The second condition ends the scan at the last whole frame when the mix is shorter than
        // the range asked for.
        for (size_t frame = first; frame < last && 2 * frame + 1 < samples.size(); ++frame) {
            peaks.left = std::max(peaks.left, std::abs(samples[2 * frame]) / kFullScale);
            peaks.right = std::max(peaks.right, std::abs(samples[2 * frame + 1]) / kFullScale);
        }
        return peaks;
    }

    Platform::TestClock::Scope m_clock;
    TestSupport::TempDir m_folder;
    std::string m_path = m_folder / "mix.wav";
    SoundTest::ScopedEnvironment m_sink{"GLIMM_SOUND_SINK", "wav:" + m_path};
};

TEST_F(SoundMixerTest, VolumeIsInHundredthsOfADecibel)
{
    IDirectSoundBuffer* tone = MakeBuffer(DSBCAPS_CTRLVOLUME, 44100 * 2, Pcm(1));
    Fill(tone, SoundTest::Tone(1000, 44100, 1));
    // 6 dB down is a factor of 10^(-6/20) = 0.501, hence the peak of one half below.
    ASSERT_EQ(tone->SetVolume(-600), DS_OK);
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Platform::TestClock::Advance(500);
    const auto mix = RecordedMix();
    ASSERT_EQ(mix.size(), 22050u * 2) << "half a second of 44,100 Hz stereo";
    const StereoPeaks peaks = Peaks(mix, 0, 22050);
    EXPECT_NEAR(peaks.left, 0.5f, 0.005f);
    EXPECT_NEAR(peaks.right, 0.5f, 0.005f);
}

// Moves the source every 100 ms, so each position fills 4,410 frames of the mix, and measures the
// four parts afterwards. Beyond the minimum distance the level is minimum / distance: 2 / 4 = 0.5.
TEST_F(SoundMixerTest, ThreeDSourceRollsOffWithDistanceAndSitsOnItsSide)
{
    IDirectSoundBuffer* tone = MakeBuffer(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 44100 * 2, Pcm(1));
    Fill(tone, SoundTest::Tone(1000, 44100, 1));
    IDirectSound3DBuffer* source = nullptr;
    ASSERT_EQ(tone->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&source)), S_OK);
    ASSERT_EQ(source->SetMinDistance(2.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(source->SetPosition(0.0f, 0.0f, 1.0f, DS3D_IMMEDIATE), DS_OK); // inside the minimum distance
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Platform::TestClock::Advance(100);
    ASSERT_EQ(source->SetPosition(0.0f, 0.0f, 4.0f, DS3D_IMMEDIATE), DS_OK); // ahead, twice the minimum
    Platform::TestClock::Advance(100);
    ASSERT_EQ(source->SetPosition(4.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK); // on the right
    Platform::TestClock::Advance(100);
    // The clock stands still between this call and the next, so no sound is mixed with the far
    // position and the old maximum distance.
    ASSERT_EQ(source->SetPosition(1e6f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(source->SetMaxDistance(8.0f, DS3D_IMMEDIATE), DS_OK); // held at the maximum distance
    Platform::TestClock::Advance(100);
    // QueryInterface took a reference of its own, which has to be given back before the mix is
    // read.
    source->Release();

    const auto mix = RecordedMix();
    const StereoPeaks near = Peaks(mix, 0, 4410);
    EXPECT_NEAR(near.left, 1.0f, 0.01f);
    EXPECT_NEAR(near.right, 1.0f, 0.01f);
    const StereoPeaks ahead = Peaks(mix, 4410, 8820);
    EXPECT_NEAR(ahead.left, 0.5f, 0.005f);
    EXPECT_NEAR(ahead.right, 0.5f, 0.005f);
    const StereoPeaks right = Peaks(mix, 8820, 13230);
    EXPECT_NEAR(right.right, 0.5f, 0.005f);
    // The source is directly to the right, yet the left side is only required to be less than half
    // as loud, not silent.
    EXPECT_LT(right.left, right.right * 0.5f);
    const StereoPeaks far = Peaks(mix, 13230, 17640);
    // The source counts as 8 away, not a million: 2 / 8 = 0.25.
    EXPECT_NEAR(far.right, 0.25f, 0.005f) << "8 = 4 x the minimum distance";
}

// Plays two buffers of different rates and lengths at once: a tone of half scale for a second, and
// a constant level on the right for its first tenth.
TEST_F(SoundMixerTest, VoicesAddUpAndResampleToTheMixRate)
{
    // A 22,050 Hz buffer of a 500 Hz tone plays as 500 Hz at 44,100 Hz.
    IDirectSoundBuffer* slow = MakeBuffer(0, 22050 * 2, Pcm(1, 22050));
    std::vector<int16_t> tone;
    for (int i = 0; i < 22050; ++i)
        tone.push_back(static_cast<int16_t>(
            std::lround(16383.0 * std::sin(2.0 * 3.14159265358979 * 500.0 * i / 22050.0))));
    Fill(slow, tone);
    IDirectSoundBuffer* constant = MakeBuffer(DSBCAPS_CTRLPAN, 4410 * 4, Pcm(2));
    // 4,410 stereo frames last 0.1 s; 8,192 of 32,767 is a level of 0.25.
    Fill(constant, std::vector<int16_t>(4410 * 2, 8192));
    ASSERT_EQ(constant->SetPan(DSBPAN_RIGHT), DS_OK);
    ASSERT_EQ(slow->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(constant->Play(0, 0, 0), DS_OK);
    Platform::TestClock::Advance(1000);
    const auto mix = RecordedMix();

    // Counts sign changes between neighbouring left samples, two for each cycle. It starts at
    // frame 4,410, when the constant has ended, and the loop stops one frame early because it
    // looks at the next one.
    int crossings = 0;
    for (size_t frame = 4410; frame + 1 < 44100; ++frame)
        crossings += (mix[2 * frame] < 0) != (mix[2 * frame + 2] < 0);
    // 0.9 s of 500 Hz has 450 cycles and so 900 crossings. Played without resampling, the tone
    // would be at 1,000 Hz and give a very different count.
    EXPECT_NEAR(crossings, 2 * 500 * 0.9, 4) << "500 Hz over 0.9 s";
    const StereoPeaks both = Peaks(mix, 0, 4410);
    EXPECT_NEAR(both.right, 0.25f + 0.5f, 0.01f) << "the constant adds to the tone";
    // The tone alone peaks at 16,383 / 32,767 = 0.5, so a share of the constant on this side would
    // pass the limit.
    EXPECT_LT(both.left, 0.51f) << "panned fully right: silent on the left";
}

} // namespace
