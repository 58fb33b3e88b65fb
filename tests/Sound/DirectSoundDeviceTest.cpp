/*
 * Checks how the engine opens, drives and releases its DirectSound device, by calling the engine
 * functions and reading the outcome back from the platform layer and the program log. The device
 * is shared by the whole process: a test opens it with InitDirectSound, and TearDown releases it
 * and resets the hooks, so the next test begins with no device open. Two tests rely on that start
 * to check the answers given without a device.
 */
#include "Engine/Sound/DirectSoundDevice.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the program log received since the object was made.
class LogWatch {
public:
    // substr throws when m_start lies past the end, so the program log must not shrink while a
    // watch is alive.
    std::string NewText() const { return GetProgramLog().GetText().substr(m_start); }
    bool Contains(const std::string& text) const { return NewText().find(text) != std::string::npos; }

private:
    // Measured at construction, so a watch has to be made before the call whose messages it should
    // catch.
    size_t m_start = GetProgramLog().GetText().size();
};

class DirectSoundDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Also runs after tests that have released the device themselves, so ReleaseDirectSound
        // has to accept a call with nothing open.
        ReleaseDirectSound();
        Platform::GetSoundTestHooks().Reset();
    }
};

TEST_F(DirectSoundDeviceTest, OpensDevicePrimaryBufferAndListenerAndLogsTheDevice)
{
    LogWatch log;
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    ASSERT_NE(GetDirectSound(), nullptr);
    ASSERT_NE(GetDirectSoundListener(), nullptr);
    EXPECT_TRUE(log.Contains(" Sound device: Primary Sound Driver\n"));
    EXPECT_TRUE(log.Contains(" Sound device parameters:\n"));
    EXPECT_TRUE(log.Contains("  supports stereo primary buffers\n"));
    EXPECT_TRUE(log.Contains("  supports sample rates from 100 Hz to 200000 Hz\n"));
    EXPECT_EQ(GetSoundDeviceCaps().dwMaxSecondarySampleRate, 200000u);

    Platform::SoundListenerState state;
    ASSERT_TRUE(Platform::GetSoundListenerState(GetDirectSound(), state));
    EXPECT_EQ(state.primaryFormat.nSamplesPerSec, 44100u);
    EXPECT_EQ(state.primaryFormat.nChannels, 2u);
    EXPECT_EQ(state.cooperativeLevel, DSSCL_PRIORITY);
}

TEST_F(DirectSoundDeviceTest, PrimaryBufferThatRefusesVolumeControlOpensWithout)
{
    // Must be planted before InitDirectSound, which creates the primary buffer. It hits just the
    // next call, so the second attempt without volume control goes through and the result is still
    // S_OK.
    Platform::GetSoundTestHooks().FailNext(Platform::SoundCall::CreateSoundBuffer, DSERR_CONTROLUNAVAIL);
    LogWatch log;
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    EXPECT_TRUE(log.Contains("  InitDirectSound error: CreateSoundBuffer with DSBCAPS_CTRLVOLUME returned "
                             "DSERR_CONTROLUNAVAIL\n"));
    DSBCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(GetDirectSoundPrimaryBuffer()->GetCaps(&caps), DS_OK);
    // The location flag is masked out; comparing the rest exactly shows that DSBCAPS_CTRLVOLUME is
    // gone.
    EXPECT_EQ(caps.dwFlags & ~DSBCAPS_LOCSOFTWARE, 0x11u);
}

TEST_F(DirectSoundDeviceTest, SpeakerConfigurationTexts)
{
    // DSSPEAKER_COMBINED packs the angle above the configuration in one DWORD, so the first two
    // rows differ in the angle alone: 45 degrees adds no arc sentence, 20 does. The line break
    // after the stereo text stays in both.
    const struct {
        DWORD config;
        const char* text;
    } cases[] = {
        {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 45), "The audio is played through stereo speakers.\n"},
        {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 20), "The audio is played through stereo speakers.\nThe "
                                                   "speakers are directed over an arc of 20 degrees."},
        {DSSPEAKER_HEADPHONE, "The audio is played through headphones."},
        {DSSPEAKER_7POINT1,
         "The audio is played through a speaker arrangement of seven surround speakers with a "
         "subwoofer."},
        {8, "unknown speaker config"},
    };
    EXPECT_EQ(GetSoundDeviceSpeakerConfig(), "unknown speaker config") << "without device";
    for (const auto& c : cases) {
        // Set before the device opens; the release at the end of the pass lets the next one open
        // it anew.
        Platform::GetSoundTestHooks().SetSpeakerConfig(c.config);
        ASSERT_EQ(InitDirectSound(nullptr), S_OK);
        EXPECT_EQ(GetSoundDeviceSpeakerConfig(), c.text) << c.config;
        ReleaseDirectSound();
    }
}

TEST_F(DirectSoundDeviceTest, ListenerTakesSceneVectorsWithYAndZExchanged)
{
    EXPECT_EQ(SetDistanceFactor(2.0f), E_FAIL) << "without device";
    EXPECT_EQ(GetDistanceFactor(), 0.0f);
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    const float position[3] = {1, 2, 3};
    const float velocity[3] = {0, 0, 0};
    const float front[3] = {0, 1, 0};
    const float top[3] = {0, 0, 1};
    // SetSoundListener takes no distance or rolloff factor, so these two are set first to show
    // that it does not overwrite them.
    ASSERT_EQ(SetDistanceFactor(0.5f), S_OK);
    ASSERT_EQ(SetRolloffFactor(2.0f), S_OK);
    ASSERT_EQ(SetSoundListener(position, velocity, front, top, 1.5f), S_OK);
    Platform::SoundListenerState state;
    ASSERT_TRUE(Platform::GetSoundListenerState(GetDirectSound(), state));
    EXPECT_EQ(state.listener.vPosition.x, 1.0f);
    EXPECT_EQ(state.listener.vPosition.y, 3.0f);
    EXPECT_EQ(state.listener.vPosition.z, 2.0f);
    // Front (0, 1, 0) arrives as z = 1 and top (0, 0, 1) as y = 1, the same exchange that turns
    // position (1, 2, 3) into (1, 3, 2).
    EXPECT_EQ(state.listener.vOrientFront.z, 1.0f);
    EXPECT_EQ(state.listener.vOrientTop.y, 1.0f);
    EXPECT_EQ(state.listener.flDistanceFactor, 0.5f) << "the record keeps the factors set before";
    EXPECT_EQ(state.listener.flRolloffFactor, 2.0f);
    EXPECT_EQ(state.listener.flDopplerFactor, 1.5f);
    EXPECT_EQ(GetDistanceFactor(), 0.5f);

    LogWatch log;
    // DirectSound accepts rolloff factors up to 10. DSERR_INVALIDPARAM has the same value as
    // E_INVALIDARG, which is why the log shows the other name.
    EXPECT_EQ(SetRolloffFactor(11.0f), DSERR_INVALIDPARAM);
    EXPECT_TRUE(log.Contains("  SetRolloffFactor error: SetRolloffFactor returned E_INVALIDARG\n"));
}

TEST_F(DirectSoundDeviceTest, ReleaseWhileMutedRestoresTheSavedVolumeFirst)
{
    ASSERT_EQ(InitDirectSound(nullptr), S_OK);
    auto& hooks = Platform::GetSoundTestHooks();
    hooks.EnableCallLog();
    ToggleMutePrimaryBuffer();
    Platform::SoundListenerState state;
    ASSERT_TRUE(Platform::GetSoundListenerState(GetDirectSound(), state));
    EXPECT_EQ(state.primaryVolume, DSBVOLUME_MIN);

    LogWatch log;
    EXPECT_EQ(ReleaseDirectSound(), 0);
    const auto calls = hooks.CallLog();
    ASSERT_FALSE(calls.empty());
    // The last recorded call has to be the restore; 0 is full volume in DirectSound.
    EXPECT_EQ(calls.back().ToString(), "SetVolume(0)");
    const std::string text = log.NewText();
    const size_t primary = text.find(" Release g_pDSBPrimary\n");
    const size_t listener = text.find(" Release g_pDSListener\n");
    const size_t device = text.find(" Release g_pDS\n");
    // Checking the device text alone is enough: npos is the largest size_t, so a missing primary
    // or listener text fails one of the two comparisons below.
    ASSERT_NE(device, std::string::npos);
    EXPECT_LT(primary, listener);
    EXPECT_LT(listener, device);
    EXPECT_EQ(GetDirectSound(), nullptr);
    EXPECT_EQ(GetDirectSoundListener(), nullptr);
}

} // namespace
