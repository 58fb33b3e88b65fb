/*
 * Checks DirectSound secondary buffers through their public interface: cursors, locks, controls,
 * loss and restore, 3-D settings and test hooks. Time is a test clock that a test moves by hand,
 * so cursor positions come out as exact byte counts. Buffers come from the fixture's MakeBuffer,
 * which keeps them for release when the test ends. Interfaces got by QueryInterface, and buffers
 * created directly on the device, are not kept that way: the test releases them or hands them to
 * the fixture itself.
 */
#include "Platform/Sound/SoundTestDevice.h"
#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

namespace {

using SoundTest::Pcm;

// One second of sound in bytes: 44,100 frames of 4 bytes. A millisecond is therefore 176.4 bytes,
// which the cursor checks below build on.
constexpr DWORD kOneSecond = 176400; // 44,100 Hz 16-bit stereo

// The clock is a member, so it is in place before SetUp opens the device and outlives the release
// of the buffers in TearDown.
class SoundBufferTest : public SoundTest::SoundDeviceFixture {
protected:
    void SetUp() override { OpenDevice(); }
    Platform::TestClock::Scope clock;
};

DWORD PlayCursor(IDirectSoundBuffer* buffer)
{
    // Starts at a value that is no position in these buffers, so a call that answers DS_OK without
    // writing the cursor fails the comparison.
    DWORD play = 0xFFFFFFFF;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    return play;
}

DWORD Status(IDirectSoundBuffer* buffer)
{
    DWORD status = 0xFFFFFFFF;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
}

// Two buffers of one second start together, one looping and one not, and are read before and after
// the end of the data.
TEST_F(SoundBufferTest, CursorsFollowTheClockAndAOneShotStopsAtItsEndAtZero)
{
    IDirectSoundBuffer* looping = MakeBuffer(DSBCAPS_GETCURRENTPOSITION2, kOneSecond, Pcm(2));
    IDirectSoundBuffer* once =
        MakeBuffer(DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS, kOneSecond, Pcm(2));
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(looping), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    Platform::TestClock::Advance(500);
    // Half a second: 500 x 176.4 = 88,200 bytes.
    EXPECT_EQ(PlayCursor(once), 88200u);
    Platform::TestClock::Advance(750);
    // 1,250 ms in all is 220,500 bytes; less one turn of 176,400 that leaves 44,100.
    EXPECT_EQ(PlayCursor(looping), 44100u);
    EXPECT_EQ(Status(looping), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // The one-shot ran out at 1,000 ms, 250 ms before this reading, and its cursor is back at the
    // start.
    EXPECT_EQ(PlayCursor(once), 0u);
    EXPECT_EQ(Status(once), 0u) << "stopped at its end";

    // Stop keeps the cursor; Play goes on from there.
    ASSERT_EQ(looping->Stop(), DS_OK);
    // 100 ms would be 17,640 bytes if the stopped buffer still moved.
    Platform::TestClock::Advance(100);
    EXPECT_EQ(PlayCursor(looping), 44100u);
    DWORD play = 0, write = 0;
    ASSERT_EQ(looping->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(write, play) << "a stopped buffer writes where it plays";
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(looping->GetCurrentPosition(&play, &write), DS_OK);
    // 10 ms x 176.4 = 1,764 bytes. The clock has not moved since Play, so the play cursor is still
    // where Stop left it.
    EXPECT_EQ(write, play + 1764u) << "10 ms ahead while playing";
}

TEST_F(SoundBufferTest, FrequencyScalesTheCursorAndPositionsStayOnWholeFrames)
{
    IDirectSoundBuffer* buffer = MakeBuffer(DSBCAPS_CTRLFREQUENCY, kOneSecond, Pcm(2));
    ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
    // A 16-bit stereo frame is 4 bytes: 1003 lies inside the frame that starts at 1000.
    ASSERT_EQ(buffer->SetCurrentPosition(1003), DS_OK);
    EXPECT_EQ(PlayCursor(buffer), 1000u) << "rounded down to a frame";
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Platform::TestClock::Advance(1000);
    // 22,050 frames of 4 bytes pass in a second; 89,200 is still short of the end, so no wrap
    // comes into it.
    EXPECT_EQ(PlayCursor(buffer), 1000u + 88200u) << "half speed";
    DWORD frequency = 0;
    // The special value brings back the rate of the format the buffer was made with.
    ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
    // The buffer's size is the first offset past its end, so it is already out of range.
    EXPECT_EQ(buffer->SetCurrentPosition(kOneSecond), DSERR_INVALIDPARAM);
}

// The ring is 529,200 bytes. A lock that runs past the end comes back as a tail region and a
// region at offset 0, and the sizes must add up to the bytes asked for, with no rounding.
TEST_F(SoundBufferTest, LockAtTheWrapGivesTwoRegionsOfExactlyTheLockedBytes)
{
    const DWORD ringBytes = 3 * kOneSecond;
    IDirectSoundBuffer* ring =
        MakeBuffer(DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME, ringBytes, Pcm(2));
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // 520,000 + 20,000 passes the end by 10,800 bytes, which leaves 9,200 for the first region.
    ASSERT_EQ(ring->Lock(520000, 20000, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 9200u);
    EXPECT_EQ(secondBytes, 10800u);
    std::memset(first, 0x11, firstBytes);
    std::memset(second, 0x22, secondBytes);
    ASSERT_EQ(ring->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // Locks across the same seam again, two bytes on either side: the first region starts at the
    // next to last byte of the ring, and index 1 of the second is the ring's byte 1. Both were
    // filled above with different values, so swapped regions would show.
    ASSERT_EQ(ring->Lock(ringBytes - 2, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(static_cast<unsigned char*>(first)[0], 0x11) << "the written bytes are in the buffer";
    EXPECT_EQ(static_cast<unsigned char*>(second)[1], 0x22);
    ASSERT_EQ(ring->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // A lock that fits gives no second region; FROMWRITECURSOR starts at the write cursor.
    ASSERT_EQ(ring->Lock(999, 8, &first, &firstBytes, &second, &secondBytes, DSBLOCK_FROMWRITECURSOR), DS_OK);
    EXPECT_EQ(firstBytes, 8u);
    // The pointer and the count still hold values from the lock before, so these checks also prove
    // that the call clears them.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    ASSERT_EQ(ring->Unlock(first, 8, nullptr, 0), DS_OK);

    // In order: an offset at the end of the ring, a lock of no bytes, one longer than the ring,
    // and one that wraps while the caller gives nowhere to put the second region.
    const struct {
        DWORD offset, bytes;
        bool withSecond;
    } refused[] = {{ringBytes, 4, true}, {0, 0, true}, {0, ringBytes + 4, true}, {ringBytes - 4, 8, false}};
    for (const auto& c : refused) {
        EXPECT_EQ(ring->Lock(c.offset, c.bytes, &first, &firstBytes, c.withSecond ? &second : nullptr,
                             c.withSecond ? &secondBytes : nullptr, 0),
                  DSERR_INVALIDPARAM)
            << c.offset << " " << c.bytes;
    }
    // Unlock takes only a pointer that Lock gave out; the address of a local variable is none.
    int notLocked = 0;
    EXPECT_EQ(ring->Unlock(&notLocked, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

// A control works only if its flag was given at creation. The plain buffer has no flags, so
// volume, pan, frequency and the 3-D interface are refused; the second one has volume alone.
TEST_F(SoundBufferTest, ControlsNotCreatedAreUnavailable)
{
    IDirectSoundBuffer* plain = MakeBuffer(0, 4096, Pcm(1));
    LONG volume = 0;
    DWORD frequency = 0;
    EXPECT_EQ(plain->SetVolume(-600), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&volume), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    void* threeD = nullptr;
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, &threeD), E_NOINTERFACE);

    IDirectSoundBuffer* controlled = MakeBuffer(DSBCAPS_CTRLVOLUME, 4096, Pcm(1));
    EXPECT_EQ(controlled->SetVolume(-600), DS_OK);
    EXPECT_EQ(controlled->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -600);
    // Volumes are attenuations from DSBVOLUME_MIN up to 0, so one step beyond either end is
    // refused.
    EXPECT_EQ(controlled->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(controlled->SetVolume(DSBVOLUME_MIN - 1), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, LostBufferRefusesLockAndPlayUntilRestored)
{
    IDirectSoundBuffer* buffer = MakeBuffer(DSBCAPS_CTRLVOLUME, 8192, Pcm(2));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Platform::LoseAllSoundBuffers();
    // The comparison is exact: the playing and looping bits must be gone too, not just the lost
    // bit added.
    EXPECT_EQ(Status(buffer), DSBSTATUS_BUFFERLOST) << "a lost buffer stops";
    void* bytes = nullptr;
    DWORD count = 0;
    EXPECT_EQ(buffer->Lock(0, 16, &bytes, &count, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    ASSERT_EQ(buffer->Restore(), DS_OK);
    // Restore makes the buffer usable again but does not resume the looping play it was in when it
    // was lost.
    EXPECT_EQ(Status(buffer), 0u);
    ASSERT_EQ(buffer->Lock(0, 16, &bytes, &count, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(buffer->Unlock(bytes, count, nullptr, 0), DS_OK);
}

// Follows one mono buffer through immediate, refused and deferred positions, then shows that a
// stereo buffer with 3-D control cannot be created.
TEST_F(SoundBufferTest, ThreeDControlNeedsMonoAndFiniteValues)
{
    IDirectSoundBuffer* mono = MakeBuffer(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 4096, Pcm(1));
    IDirectSound3DBuffer* threeD = nullptr;
    ASSERT_EQ(mono->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&threeD)), S_OK);
    EXPECT_EQ(threeD->SetPosition(1.0f, 2.0f, 3.0f, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(threeD->SetPosition(NAN, 0.0f, 0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(threeD->SetVelocity(0.0f, INFINITY, 0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    // A full circle of 360 degrees is the widest cone, so 361 is refused even though the inside
    // angle is valid.
    EXPECT_EQ(threeD->SetConeAngles(90, 361, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    D3DVECTOR position{};
    ASSERT_EQ(threeD->GetPosition(&position), DS_OK);
    EXPECT_EQ(position.z, 3.0f) << "refused values change nothing";

    // Deferred changes wait for the listener's commit.
    ASSERT_EQ(threeD->SetPosition(5.0f, 0.0f, 0.0f, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(threeD->GetPosition(&position), DS_OK);
    // Until the commit the getter answers the position in force, x = 1 from the first call, and
    // not the waiting 5.
    EXPECT_EQ(position.x, 1.0f);
    DSBUFFERDESC primaryDescription =
        SoundTest::Description(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr);
    // The listener is reached through a primary buffer with 3-D control. This one is made without
    // MakeBuffer, so it is released by hand below.
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDescription, &primary, nullptr), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), S_OK);
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    ASSERT_EQ(threeD->GetPosition(&position), DS_OK);
    EXPECT_EQ(position.x, 5.0f);
    listener->Release();
    primary->Release();
    threeD->Release();

    WAVEFORMATEX stereo = Pcm(2);
    DSBUFFERDESC description = SoundTest::Description(DSBCAPS_CTRL3D, 4096, &stereo);
    IDirectSoundBuffer* refused = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&description, &refused, nullptr), DSERR_INVALIDPARAM);
    // A refused creation leaves the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(refused, nullptr);
}

TEST_F(SoundBufferTest, InjectedResultsAndTheCallLog)
{
    auto& hooks = Platform::GetSoundTestHooks();
    // Logging is switched on before the first call that is counted below.
    hooks.EnableCallLog();
    IDirectSoundBuffer* buffer = MakeBuffer(DSBCAPS_CTRLVOLUME, 4096, Pcm(2));
    // Sets the result of the next SetVolume alone; the call after it works as usual.
    hooks.FailNext(Platform::SoundCall::SetVolume, DSERR_GENERIC);
    EXPECT_EQ(buffer->SetVolume(-100), DSERR_GENERIC);
    // Starts at a value other than the expected 0, so the getter has to write it.
    LONG volume = 1;
    ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, 0) << "a failed call does nothing";
    EXPECT_EQ(buffer->SetVolume(-100), DS_OK) << "one failure only";

    // A success code: the buffer is made and the call answers the code.
    hooks.FailNext(Platform::SoundCall::CreateSoundBuffer, DS_NO_VIRTUALIZATION);
    WAVEFORMATEX mono = Pcm(1);
    DSBUFFERDESC description = SoundTest::Description(DSBCAPS_CTRL3D, 4096, &mono);
    IDirectSoundBuffer* threeD = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&description, &threeD, nullptr), DS_NO_VIRTUALIZATION);
    ASSERT_NE(threeD, nullptr);
    // Created directly on the device, so it is handed to the fixture for release.
    buffers.push_back(threeD);

    // The call that was made to fail counts as well: one failure and one success.
    EXPECT_EQ(hooks.CountCalls(Platform::SoundCall::SetVolume), 2u);
    bool found = false;
    for (const auto& record : hooks.CallLog())
        found = found || record.ToString() == "SetVolume(-100)";
    EXPECT_TRUE(found);
    Platform::SoundBufferState state;
    ASSERT_TRUE(Platform::GetSoundBufferState(buffer, state));
    EXPECT_EQ(state.volume, -100);
    EXPECT_EQ(state.bufferBytes, 4096u);
    EXPECT_EQ(state.openLocks, 0u);
}

} // namespace
