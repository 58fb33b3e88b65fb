/*
 * Checks how a DirectSound device is found, opened and described, and which buffer descriptions
 * and formats it accepts. The sink is picked through environment variables, and the capabilities
 * and speaker setup through test hooks, so tests set these up first and open the device
 * afterwards. A device stored in the fixture's member is released at the end of the test, while
 * one opened into a local variable is released by the test.
 */
#include "Platform/Sound/SoundTestDevice.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SoundTest::Pcm;
using SoundTest::ScopedEnvironment;

// Has no SetUp of its own, unlike a fixture that opens the device at once: the tests here differ
// in how, and after what preparation, they open it.
class SoundDeviceTest : public SoundTest::SoundDeviceFixture {};

// Enumeration callback: the context is the vector to fill, and a null GUID is recorded as true.
// Returning TRUE asks for the next device; FALSE would end the enumeration after the first.
BOOL CollectDevice(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context)
{
    auto* found = static_cast<std::vector<std::pair<bool, std::string>>*>(context);
    found->emplace_back(guid == nullptr, description);
    return TRUE;
}

TEST_F(SoundDeviceTest, EnumeratesTheDefaultDeviceFirstAndOpensItByNullOrGuid)
{
    std::vector<std::pair<bool, std::string>> found;
    ASSERT_EQ(DirectSoundEnumerate(CollectDevice, &found), DS_OK);
    // The size is asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].first) << "the default device has no GUID";
    EXPECT_EQ(found[0].second, "Primary Sound Driver");

    // Opened into the fixture's member, so TearDown releases it.
    ASSERT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &device, nullptr), DS_OK);
    IDirectSound8* other = nullptr;
    // A well-formed GUID that belongs to no device: it must be refused, not answered with the
    // default device.
    const GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectSoundCreate8(&unknown, &other, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(other, nullptr);
}

// A sink that is named but cannot be opened is an error, with no fallback to another or to
// silence. The last case shows that the same kind of WAV path works once its folder exists.
TEST_F(SoundDeviceTest, AnExplicitSinkThatCannotOpenMeansNoDriver)
{
    TestSupport::TempDir folder;
    const struct {
        std::string sink;
        HRESULT expected;
    } cases[] = {
        {"pulse", DSERR_NODRIVER}, // no server at PULSE_SERVER
        {"wav:" + folder / "missing/dir/mix.wav", DSERR_NODRIVER},
        {"speaker", DSERR_NODRIVER},
        {"wav:" + folder / "mix.wav", DS_OK},
    };
    // Points at a socket in the fresh folder where nothing listens, so a sound server running on
    // the machine cannot make the "pulse" case succeed.
    ScopedEnvironment server("PULSE_SERVER", "unix:" + folder / "no-server");
    for (const auto& c : cases) {
        // Set anew for each case and in place before the device is created; the old value comes
        // back at the end of the turn.
        ScopedEnvironment sink("GLIMM_SOUND_SINK", c.sink);
        IDirectSound8* opened = nullptr;
        EXPECT_EQ(DirectSoundCreate8(nullptr, &opened, nullptr), c.expected) << c.sink;
        // Only the case that succeeds yields a device, and the fixture does not know of it.
        if (opened != nullptr)
            opened->Release();
    }
}

// The counterpart of the "pulse" case above: the server is just as unreachable, but as no sink was
// asked for, creation succeeds.
TEST_F(SoundDeviceTest, WithoutASinkNamedTheDeviceIsSilentWhenNoServerAnswers)
{
    TestSupport::TempDir folder;
    ScopedEnvironment server("PULSE_SERVER", "unix:" + folder / "no-server");
    // No value unsets the variable, so a sink named in the environment of the test run has no say
    // here.
    ScopedEnvironment sink("GLIMM_SOUND_SINK", std::nullopt);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
}

TEST_F(SoundDeviceTest, CapsAndSpeakerConfigurationComeFromTheHooks)
{
    auto& hooks = Platform::GetSoundTestHooks();
    // Starts from the current capabilities and changes two fields, so the others keep their
    // values.
    DSCAPS configured = hooks.DeviceCaps();
    configured.dwFlags |= DSCAPS_EMULDRIVER;
    configured.dwMaxSecondarySampleRate = 48000;
    hooks.SetDeviceCaps(configured);
    // Packs the layout and the angle between the speakers into one number; the two macros at the
    // end of the test take it apart again.
    hooks.SetSpeakerConfig(DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 45));
    OpenDevice();

    DSCAPS caps{};
    // The caller has to fill in dwSize before the call, and a record left at zero is refused.
    EXPECT_EQ(device->GetCaps(&caps), DSERR_INVALIDPARAM) << "dwSize not set";
    caps.dwSize = sizeof(DSCAPS);
    ASSERT_EQ(device->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 48000u);
    EXPECT_NE(caps.dwFlags & DSCAPS_EMULDRIVER, 0u);
    DWORD speakers = 0;
    ASSERT_EQ(device->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(DSSPEAKER_CONFIG(speakers), DSSPEAKER_STEREO);
    EXPECT_EQ(DSSPEAKER_GEOMETRY(speakers), 45u);
}

// Sizes are taken with sizeof from the headers in use, so both the current and the older, shorter
// description must be accepted, and a size that fits neither refused.
TEST_F(SoundDeviceTest, DescriptionsAreCheckedAgainstThisBuildsRecordSize)
{
    OpenDevice();
    WAVEFORMATEX format = Pcm(2);
    // The rows with a wrong size or flags ask for a valid 4,096 bytes, and the rows just outside
    // the size limits have a valid record, so a refusal has one cause. 3-D control and pan exclude
    // each other.
    const struct {
        DWORD size;
        DWORD flags;
        DWORD bytes;
        HRESULT expected;
    } cases[] = {
        {sizeof(DSBUFFERDESC), 0x8080, 4096, DS_OK},
        {sizeof(DSBUFFERDESC1), 0x8080, 4096, DS_OK},
        {36, 0x8080, 4096, DSERR_INVALIDPARAM}, // the 32-bit record size
        {sizeof(DSBUFFERDESC), 0, DSBSIZE_MIN - 1, DSERR_INVALIDPARAM},
        {sizeof(DSBUFFERDESC), 0, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
        {sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 4096, DSERR_INVALIDPARAM},
    };
    for (const auto& c : cases) {
        DSBUFFERDESC description = SoundTest::Description(c.flags, c.bytes, &format);
        // Description() fills in the full record size, so the size under test has to be written
        // after it.
        description.dwSize = c.size;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), c.expected)
            << c.size << " " << c.flags << " " << c.bytes;
        if (buffer != nullptr)
            buffer->Release();
    }

    // The fields are tag, channels, rate, bytes per second, block size, bits and extra size. Each
    // row spoils one property: 16-bit stereo needs a block of 2 x 16 / 8 = 4 bytes and 44,100 x 4
    // = 176,400 bytes per second, while the 50 Hz row is consistent in itself and fails on its
    // rate alone.
    const struct {
        WAVEFORMATEX format;
        HRESULT expected;
    } formats[] = {
        {{2, 2, 44100, 176400, 4, 16, 0}, DSERR_BADFORMAT},      // not PCM
        {{1, 6, 44100, 44100 * 12, 12, 16, 0}, DSERR_BADFORMAT}, // more channels than the mix
        {{1, 2, 44100, 176400, 2, 16, 0}, DSERR_INVALIDPARAM},   // block size
        {{1, 2, 44100, 88200, 4, 16, 0}, DSERR_INVALIDPARAM},    // byte rate
        {{1, 1, 50, 100, 2, 16, 0}, DSERR_INVALIDPARAM},         // rate below the minimum
    };
    for (const auto& f : formats) {
        // The description takes a pointer to a format that is not const, hence the copy.
        WAVEFORMATEX bad = f.format;
        DSBUFFERDESC description = SoundTest::Description(0, 4096, &bad);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), f.expected) << bad.wFormatTag;
    }
}

// Goes through the life of a primary buffer: its flags, its format before and after the priority
// level is set, its volume and its 3-D listener.
TEST_F(SoundDeviceTest, PrimaryBufferGivesTheListenerAndTakesTheMixFormatAtPriorityLevel)
{
    // Does not use OpenDevice, which would raise the device to priority level and make the refusal
    // of SetFormat below impossible to see.
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    // A primary buffer is described with no size and no format of its own.
    DSBUFFERDESC description = SoundTest::Description(0x91, 0, nullptr);
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    buffers.push_back(primary);
    DSBCAPS caps{};
    caps.dwSize = sizeof(DSBCAPS);
    ASSERT_EQ(primary->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwFlags & 0x91u, 0x91u);

    WAVEFORMATEX mix = Pcm(2);
    EXPECT_EQ(primary->SetFormat(&mix), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(primary->SetFormat(&mix), DS_OK);
    WAVEFORMATEX read{};
    DWORD written = 0;
    ASSERT_EQ(primary->GetFormat(&read, sizeof(read), &written), DS_OK);
    // The size of a WAVEFORMATEX, which is packed to 18 bytes.
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(read.nAvgBytesPerSec, 176400u);
    ASSERT_EQ(primary->SetVolume(-10000), DS_OK);

    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void**>(&listener)),
              S_OK);
    DS3DLISTENER parameters{};
    parameters.dwSize = sizeof(DS3DLISTENER);
    ASSERT_EQ(listener->GetAllParameters(&parameters), DS_OK);
    // Nothing has been set yet, so these are the defaults: normal rolloff and a listener facing
    // along +z.
    EXPECT_EQ(parameters.flRolloffFactor, 1.0f);
    EXPECT_EQ(parameters.vOrientFront.z, 1.0f);
    // The rolloff factor ends at 10.
    EXPECT_EQ(listener->SetRolloffFactor(11.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    // Changes fields of the record just read, so writing it back leaves the other parameters as
    // they were.
    parameters.vPosition = {1.0f, 3.0f, 2.0f};
    parameters.flDopplerFactor = 2.0f;
    ASSERT_EQ(listener->SetAllParameters(&parameters, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(listener->SetDistanceFactor(0.5f, DS3D_IMMEDIATE), DS_OK);
    D3DVALUE factor = 0;
    ASSERT_EQ(listener->GetDistanceFactor(&factor), DS_OK);
    EXPECT_EQ(factor, 0.5f);
    // Reads the same settings through the test hook, which must agree with what the interface was
    // given, including the primary volume set above.
    Platform::SoundListenerState state;
    ASSERT_TRUE(Platform::GetSoundListenerState(device, state));
    EXPECT_EQ(state.listener.vPosition.y, 3.0f);
    EXPECT_EQ(state.primaryVolume, -10000);
    listener->Release();

    // A primary buffer without 3-D control has no listener; one without volume control
    // refuses volumes.
    DSBUFFERDESC plain = SoundTest::Description(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
    IDirectSoundBuffer* other = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&plain, &other, nullptr), DS_OK);
    void* none = nullptr;
    EXPECT_EQ(other->QueryInterface(IID_IDirectSound3DListener, &none), E_NOINTERFACE);
    EXPECT_EQ(other->SetVolume(0), DSERR_CONTROLUNAVAIL);
    other->Release();
}

} // namespace
