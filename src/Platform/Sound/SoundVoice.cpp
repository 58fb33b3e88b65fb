/*
 * Plays a voice's PCM data at the mixer's rate. The position is fixed-point, with the frame index
 * in the upper 32 bits and the fraction in the lower 32. MixInto interpolates and adds to the mix,
 * while Skip moves the same position without reading samples; at the end of the data both wrap a
 * looping voice and stop and rewind any other.
 */
#include "Platform/Sound/SoundVoice.h"

#include <cmath>

namespace Platform {

namespace {
constexpr uint64_t kOneFrame = uint64_t{1} << 32;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
} // namespace

float VolumeToAmplitude(LONG hundredthsOfDecibel)
{
    // The minimum means true silence, which the power below would not reach. There, -600 gives
    // about 0.501.
    if (hundredthsOfDecibel <= DSBVOLUME_MIN)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

float SoundVoice::Sample(uint32_t frame, int channel) const
{
    const int source = format.nChannels == 1 ? 0 : channel;
    const size_t offset = static_cast<size_t>(frame) * format.nBlockAlign;
    // 8-bit samples are unsigned around 128, so 0 gives -1 and 128 gives 0.
    if (format.wBitsPerSample == 8)
        return (static_cast<float>(data[offset + source]) - 128.0f) / 128.0f;
    const size_t at = offset + static_cast<size_t>(source) * 2;
    // The low byte comes first, and the cast restores the sign: bytes 0x00, 0x80 give -32768.
    const auto value = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
    return static_cast<float>(value) / 32768.0f;
}

bool SoundVoice::WrapOrEnd()
{
    const uint64_t end = static_cast<uint64_t>(FrameCount()) << 32;
    if (position < end)
        return true;
    if (looping && end != 0) {
        // The remainder keeps the overshoot, so a 100-frame loop goes from 100.25 to 0.25 without
        // drifting. The test for zero guards the division.
        position %= end;
        return true;
    }
    playing = false;
    position = 0;
    return false;
}

void SoundVoice::Skip(uint64_t outputFrames, DWORD mixRate)
{
    if (!playing)
        return;
    const uint64_t end = static_cast<uint64_t>(FrameCount()) << 32;
    const uint64_t step = Step(mixRate);
    // Kept below the 64-bit range: a skip is at most the clock's catch-up.
    const unsigned __int128 moved = static_cast<unsigned __int128>(step) * outputFrames + position;
    if (moved < end) {
        position = static_cast<uint64_t>(moved);
        return;
    }
    if (!looping || end == 0) {
        playing = false;
        position = 0;
        return;
    }
    // Covers several loops at once: in 100 frames, moving 250 on from 90 ends at 40.
    position = static_cast<uint64_t>(moved % end);
}

void SoundVoice::MixInto(float* mix, uint32_t outputFrames, DWORD mixRate, StereoGain gain)
{
    const uint32_t frames = FrameCount();
    const uint64_t step = Step(mixRate);
    // Once WrapOrEnd clears `playing`, the rest of the block is left as the other voices made it.
    for (uint32_t i = 0; i < outputFrames && playing; ++i) {
        const auto frame = static_cast<uint32_t>(position >> 32);
        const float fraction = static_cast<float>(position & (kOneFrame - 1)) * kFractionScale;
        // The last frame blends into frame 0 when looping; otherwise it holds its own value, so
        // nothing past the data is read.
        const bool hasNext = frame + 1 < frames || looping;
        const uint32_t next = frame + 1 < frames ? frame + 1 : 0;
        for (int channel = 0; channel < 2; ++channel) {
            const float here = Sample(frame, channel);
            const float there = hasNext ? Sample(next, channel) : here;
            const float value = here + (there - here) * fraction;
            mix[2 * i + channel] += value * (channel == 0 ? gain.left : gain.right);
        }
        position += step;
        WrapOrEnd();
    }
}

} // namespace Platform
