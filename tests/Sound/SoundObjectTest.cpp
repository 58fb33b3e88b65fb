/*
 * Drives SoundObject on the test sound device: volume, frequency, 3D placement, loading, lost
 * buffers and counted plays. Make creates sounds that the fixture owns and destroys before the
 * device. The hooks inject faults, limit the device and log its calls, so a test can see what
 * reached the buffer and not just what the object answers. Counted plays go on only when UpdateAll
 * is called, so that case alternates it with steps of the clock.
 */
#include "Engine/Sound/SoundObject.h"

#include "Engine/Scene/Object.h"
#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Sound/SoundVolume.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Sound/SoundTestHooks.h"
#include "Platform/Win32/TestClock.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

TEST(SoundVolume, OneCurveBothWays)
{
    const struct {
        int percent;
        // The values follow 5,000 * log10(percent / 100), rounded: 50 gives -1505 and 70 gives
        // -775. Zero has no logarithm and takes the floor of -10,000, which 1 percent reaches as
        // well.
        int millibels;
    } cases[] = {{100, 0}, {50, -1505}, {25, -3010}, {70, -775}, {1, -10000}, {0, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(PercentToMillibels(c.percent), c.millibels) << c.percent;
    EXPECT_EQ(MillibelsToPercent(-1505), 50);
    EXPECT_EQ(MillibelsToPercent(-9999), 1);
    // Both 0 and 1 percent map to -10,000, so the way back has to choose, and it chooses silence.
    EXPECT_EQ(MillibelsToPercent(-10000), 0);
    EXPECT_EQ(MillibelsToPercent(0), 100);
}

class CountingProgress final : public SoundObject::CLoadingProgressHandler {
public:
    void OnLoadingProgress(int done, int total) override
    {
        ++calls;
        // The two numbers handed over must cancel each other out, as -5 and 5 would.
        EXPECT_EQ(done + total, 0);
    }
    int calls = 0;
};

class SoundObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::GetSoundTestHooks().Reset();
        ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    }
    void TearDown() override
    {
        // Sounds go before the device that made their buffers.
        sounds.clear();
        ReleaseDirectSound();
        // The handler is a local of the test and is already gone here, so the global pointer must
        // not outlive the test.
        g_pSoundLoadingProgressHandler = nullptr;
        Platform::GetSoundTestHooks().Reset();
    }

    SoundObject& Make(const char* name, bool is3D = false, bool frequency = false, WORD id = 0)
    {
        // The vector holds pointers, so a reference returned earlier stays valid when the vector
        // grows.
        sounds.push_back(std::make_unique<SoundObject>());
        // An ASSERT cannot be used in a function that returns a value, so a failed Create is
        // reported and the test goes on.
        EXPECT_EQ(sounds.back()->Create(id, name, SoundObject::kFormatWav, is3D, frequency), S_OK) << name;
        return *sounds.back();
    }

    // The volume of the last SetVolume the buffer was given.
    static std::optional<double> LastVolumeSet()
    {
        // Stays empty if no SetVolume was logged, which compares unequal to any number and fails
        // the check. Needs EnableCallLog beforehand.
        std::optional<double> last;
        for (const auto& record : Platform::GetSoundTestHooks().CallLog()) {
            if (record.call == Platform::SoundCall::SetVolume)
                last = std::strtod(record.arguments.c_str(), nullptr);
        }
        return last;
    }

    std::vector<std::unique_ptr<SoundObject>> sounds;
};

TEST_F(SoundObjectTest, VolumeGoesThroughTheRangeAndTheMute)
{
    SoundObject& sound = Make("TONE_MONO.WAV");
    Platform::GetSoundTestHooks().EnableCallLog();
    ASSERT_EQ(sound.SetVolume(50), S_OK);
    EXPECT_EQ(LastVolumeSet(), -1505);
    EXPECT_EQ(sound.GetVolume(), 50);
    ASSERT_EQ(sound.SetVolume(100), S_OK);
    // The range scales the volume already set and is applied at once: 100 percent of 50 is 50,
    // hence -1505 again.
    ASSERT_EQ(sound.SetVolumeRange(50), S_OK);
    EXPECT_EQ(LastVolumeSet(), -1505);
    // Puts the full range back; under the range of 50, the 70 set further down would not give
    // -775.
    sound.SetVolumeBounds(0, 100);
    for (int quiet : {0, 1}) {
        ASSERT_EQ(sound.SetVolume(quiet), S_OK);
        EXPECT_EQ(LastVolumeSet(), -10000) << quiet;
    }

    ASSERT_EQ(sound.ToggleMute(), S_OK);
    // The call fails while muted but the value is remembered: unmuting sends -775, which is 70
    // percent.
    EXPECT_EQ(sound.SetVolume(70), E_FAIL);
    EXPECT_EQ(LastVolumeSet(), -10000) << "muted: the buffer stays silent";
    ASSERT_EQ(sound.ToggleMute(), S_OK);
    EXPECT_EQ(LastVolumeSet(), -775);
    EXPECT_EQ(sound.GetVolume(), 70);
}

TEST_F(SoundObjectTest, NamesDurationAndFrequency)
{
    SoundObject& byId = Make("", false, false, 7);
    EXPECT_EQ(byId.GetName(), "Sound id 7");
    EXPECT_NEAR(byId.GetDuration(), 0.1f, 1e-6f);
    EXPECT_EQ(byId.GetFrequency(), 0u) << "no frequency control";
    EXPECT_TRUE(byId.IsSoftwareBuffer());
    DSBCAPS caps{};
    EXPECT_EQ(byId.GetCaps(caps).dwFlags & 0xFFFF, 0x8088u) << "0x8080 and the software location";
    // The device is made anew so that it starts with the limited caps set below. Only the highest
    // rate differs, and 96,000 is then cut to 48,000.
    ReleaseDirectSound();

    auto& hooks = Platform::GetSoundTestHooks();
    DSCAPS limited = hooks.DeviceCaps();
    limited.dwMaxSecondarySampleRate = 48000;
    hooks.SetDeviceCaps(limited);
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    SoundObject& tuned = Make("TONE_MONO.WAV", false, true);
    EXPECT_EQ(tuned.GetInitialFrequency(), 22050u);
    ASSERT_EQ(tuned.SetFrequency(96000), S_OK);
    EXPECT_EQ(tuned.GetFrequency(), 48000u);
}

TEST_F(SoundObjectTest, ThreeDPlacementIsInSceneAxes)
{
    SoundObject& sound = Make("CLICK_MONO.WAV", true);
    ASSERT_TRUE(sound.Is3D());
    ASSERT_EQ(sound.SetObjectProperties(0.0f, 100.0f), S_OK);
    float minimum = 0, maximum = 0;
    sound.GetMinMaxDistance(minimum, maximum);
    // A minimum distance of zero is raised to FLT_EPSILON, while the maximum passes unchanged.
    EXPECT_EQ(minimum, 1.1920929e-7f);
    EXPECT_EQ(maximum, 100.0f);

    Object bird("Bird");
    D3DXMatrixTranslation(&bird.GetWorldMatrix(), 1.0f, 2.0f, 3.0f);
    // Attaching places the sound at once, without an update call. The scene position (1, 2, 3)
    // reaches the buffer as (1, 3, 2), and GetPosition swaps it back.
    sound.AttachToObject(&bird);
    DS3DBUFFER applied{};
    sound.GetObjectProperties(applied);
    EXPECT_EQ(applied.vPosition.x, 1.0f);
    EXPECT_EQ(applied.vPosition.y, 3.0f) << "scene z is DirectSound y";
    EXPECT_EQ(applied.vPosition.z, 2.0f);
    EXPECT_EQ(applied.flMinDistance, 1.1920929e-7f);
    const D3DXVECTOR3 back = sound.GetPosition();
    EXPECT_EQ(back.y, 2.0f);
    EXPECT_EQ(SoundObject::FindByObject(&bird), &sound);
    sound.AttachToObject(nullptr);
    EXPECT_EQ(sound.GetAttachedObject(), &bird) << "null is ignored";
    // The bird is a local and dies before the fixture's sounds, so the link is cut here.
    sound.DetachObject();
    EXPECT_EQ(SoundObject::FindByObject(&bird), nullptr);
}

TEST_F(SoundObjectTest, PlayingAThreeDSoundAgainRestartsIt)
{
    Platform::TestClock::Scope clock;
    SoundObject& sound = Make("TONE_LONG.WAV", true);
    ASSERT_EQ(sound.PlayBuffer(false), S_OK);
    Platform::TestClock::Advance(500);
    EXPECT_NEAR(sound.GetCurrentTime(), 0.5f, 1e-3f);
    ASSERT_EQ(sound.PlayBuffer(false), S_OK);
    EXPECT_EQ(sound.GetCurrentTime(), 0.0f);
    // The duration itself lies outside the range of valid positions.
    EXPECT_EQ(sound.SetCurrentTime(sound.GetDuration()), E_FAIL);
    ASSERT_EQ(sound.Stop(), S_OK);
    EXPECT_FALSE(sound.IsPlaying());

    SoundObject& flat = Make("TONE_MONO.WAV");
    // Without 3D the sound answers -1 for its time and refuses to be moved.
    EXPECT_EQ(flat.GetCurrentTime(), -1.0f);
    EXPECT_EQ(flat.SetCurrentTime(0.0f), E_FAIL);
}

TEST_F(SoundObjectTest, LoadingReadsInChunksAndTellsTheHandler)
{
    CountingProgress progress;
    // Set before Make, because the data is read during Create.
    g_pSoundLoadingProgressHandler = &progress;
    Make("TONE_LONG.WAV");
    EXPECT_EQ(progress.calls, 3) << "100,000 + 100,000 + 50,000 bytes";
}

TEST_F(SoundObjectTest, LostBufferIsRestoredAndRefilledBeforeItPlays)
{
    SoundObject& sound = Make("TONE_MONO.WAV");
    Platform::LoseAllSoundBuffers();
    ASSERT_EQ(sound.PlayBuffer(true), S_OK);
    EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(SoundObjectTest, RestoringGivesUpAfterFiftyTries)
{
    Platform::TestClock::Scope clock; // the waits between the tries take no real time
    SoundObject& sound = Make("TONE_MONO.WAV");
    auto& hooks = Platform::GetSoundTestHooks();
    Platform::LoseAllSoundBuffers();
    hooks.EnableCallLog();
    // The 1,000 faults outlast the tries, so the count of 50 is the object's own limit and not the
    // end of the faults.
    hooks.FailNext(Platform::SoundCall::Restore, DSERR_BUFFERLOST, 1000);
    EXPECT_EQ(sound.PlayBuffer(false), DSERR_BUFFERLOST);
    EXPECT_EQ(hooks.CountCalls(Platform::SoundCall::Restore), 50u);
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SoundObjectTest, DestroyedSoundLeavesTheList)
{
    const size_t before = SoundObject::GetSoundList().size();
    {
        SoundObject passing;
        // The constructor alone enters the sound in the list; a failed Create does not take it
        // out, the destructor does.
        EXPECT_EQ(SoundObject::GetSoundList().size(), before + 1);
        EXPECT_EQ(passing.Create(0, "MISSING.WAV", SoundObject::kFormatWav, false, false), E_FAIL);
    }
    EXPECT_EQ(SoundObject::GetSoundList().size(), before);
    // These walk the whole list, so a pointer left behind by the destroyed sound would be used
    // here.
    SoundObject::UpdateAll();
    SoundObject::ToggleMuteAll();
    SoundObject::UpdateAllPositions();
}

TEST_F(SoundObjectTest, FormatTheDeviceCannotPlayFailsTheCreationWithItsLogLine)
{
    const size_t start = GetProgramLog().GetText().size();
    SoundObject compressed;
    // The device's own error is passed on, unlike the plain E_FAIL for a file that cannot be
    // opened.
    EXPECT_EQ(compressed.Create(0, "EXTRA_FORMAT.WAV", SoundObject::kFormatWav, false, false),
              DSERR_BADFORMAT);
    EXPECT_NE(GetProgramLog().GetText().find(
                  "  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for "
                  "EXTRA_FORMAT.WAV returned DSERR_BADFORMAT\n",
                  start),
              std::string::npos);
    EXPECT_EQ(compressed.GetDuration(), 0.0f);
    EXPECT_EQ(compressed.PlayBuffer(false), E_FAIL) << "no buffer";
}

// Counted plays follow each other with no more than a step of the clock between them.
TEST(SoundObjectPlays, PlayTimesPlaysThatManyTimesEndToEnd)
{
    TestSupport::TempDir folder;
    const std::string path = folder / "mix.wav";
    setenv("GLIMM_SOUND_SINK", ("wav:" + path).c_str(), 1);
    Platform::TestClock::Scope clock;
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    {
        SoundObject click;
        ASSERT_EQ(click.Create(0, "CLICK_MONO.WAV", SoundObject::kFormatWav, false, false), S_OK);
        ASSERT_EQ(click.PlayTimes(3), S_OK);
        // 600 ms leave room for three plays of 0.1 s plus a wait of up to one step before each
        // following play.
        for (int step = 0; step < 60; ++step) {
            Platform::TestClock::Advance(10);
            SoundObject::UpdateAll();
        }
        EXPECT_FALSE(click.IsPlaying());
    }
    // The device is released before the mix is read from its file.
    ReleaseDirectSound();
    setenv("GLIMM_SOUND_SINK", "null", 1);

    const std::string bytes = TestSupport::ReadFile(path);
    ASSERT_GT(bytes.size(), 44u);
    std::vector<int16_t> mix((bytes.size() - 44) / 2);
    std::memcpy(mix.data(), bytes.data() + 44, mix.size() * 2);
    // Starting from the far end lets std::min find the first loud frame. If none is loud, last -
    // first wraps to a huge number and the final check fails.
    size_t first = mix.size(), last = 0, sounding = 0;
    for (size_t frame = 0; 2 * frame < mix.size(); ++frame) {
        if (std::abs(mix[2 * frame]) > 100) {
            first = std::min(first, frame);
            last = frame;
            ++sounding;
        }
    }
    // Samples near the zero crossings stay under the threshold, so about 99 percent of the 13,230
    // frames count as sounding.
    EXPECT_NEAR(static_cast<double>(sounding), 3 * 4410 * 0.99, 3 * 4410 * 0.02)
        << "three tenths of a second";
    // Three plays have two gaps between them, each at most 441 frames, which is one 10 ms step at
    // 44,100 Hz.
    EXPECT_LT(last - first, 3 * 4410 + 2 * 441 + 10) << "no gap longer than a step";
}

} // namespace
