// The mixing state of one secondary sound buffer, and how one voice is mixed.
//
// A voice's cursor is a fixed-point frame position (32 fraction bits) in the buffer's
// own format; the mix steps it by the buffer's frequency over the mix rate and reads
// between frames linearly. Everything here is guarded by the mixer's lock.
#pragma once

#include "Platform/Sound/DirectSoundTypes.h"

#include <cstdint>
#include <vector>

namespace Platform {

// Left and right gains of one voice for one mixing pass.
struct StereoGain {
    float left = 1.0f;
    float right = 1.0f;
};

struct SoundVoice {
    DWORD flags = 0;
    WAVEFORMATEX format{};
    std::vector<uint8_t> data; // dwBufferBytes bytes
    bool playing = false;
    bool looping = false;
    bool lost = false;
    uint64_t position = 0; // frames << 32
    LONG volume = DSBVOLUME_MAX;
    LONG pan = DSBPAN_CENTER;
    DWORD frequency = 0;
    DS3DBUFFER params{};   // applied 3-D parameters
    DS3DBUFFER deferred{}; // DS3D_DEFERRED changes, applied by CommitDeferredSettings
    bool hasDeferred = false;

    // Whole frames the buffer holds; the cursor wraps there.
    uint32_t FrameCount() const { return static_cast<uint32_t>(data.size() / format.nBlockAlign); }
    DWORD PlayCursorBytes() const { return static_cast<DWORD>(position >> 32) * format.nBlockAlign; }
    // Moves the cursor on by `outputFrames` frames of the mix without producing sound.
    void Skip(uint64_t outputFrames, DWORD mixRate);
    // Adds `outputFrames` frames of this voice, scaled by `gain`, to `mix` (interleaved
    // stereo) and moves the cursor on. A one-shot voice stops at its end with its
    // cursor at 0.
    void MixInto(float* mix, uint32_t outputFrames, DWORD mixRate, StereoGain gain);

private:
    uint64_t Step(DWORD mixRate) const { return (static_cast<uint64_t>(frequency) << 32) / mixRate; }
    float Sample(uint32_t frame, int channel) const;
    // Wraps or ends the cursor once it has passed the last frame; false when it ended.
    bool WrapOrEnd();
};

// Amplitude of a volume in hundredths of a decibel; DSBVOLUME_MIN and below are silence.
float VolumeToAmplitude(LONG hundredthsOfDecibel);

} // namespace Platform
