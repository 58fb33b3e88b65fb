// Measures a tone recorded in real time from a sound server. On a busy machine the
// player or the server falls behind now and then, and the recording holds stretches
// of silence where the stream ran dry: the tone is measured in the longest stretch
// that sounds without a gap, never across one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace SoundTest {

constexpr int kRecordedChannels = 2;
constexpr double kRecordedRate = 44100.0;
// Louder than this counts as sound; a full-scale tone stays below it only for a
// fraction of a sample around each zero crossing.
constexpr int kSoundingLevel = 1000;
// This many quiet frames in a row are a gap: a tone of 100 Hz and above is never
// quiet that long.
constexpr size_t kGapFrames = 16;

// Frames [first, end) of a recording.
struct Stretch {
    size_t first = 0;
    size_t end = 0;
    size_t Frames() const { return end - first; }
};

inline int16_t Sample(const std::vector<int16_t>& interleaved, int channel, size_t frame)
{
    return interleaved[frame * kRecordedChannels + channel];
}

inline size_t FrameCount(const std::vector<int16_t>& interleaved)
{
    return interleaved.size() / kRecordedChannels;
}

// The longest run of frames where the channel sounds with no gap inside; empty when
// the channel is silent throughout.
inline Stretch LongestGapFreeStretch(const std::vector<int16_t>& interleaved, int channel)
{
    Stretch longest;
    Stretch current;
    size_t quietRun = 0;
    bool sounding = false;
    const size_t frames = FrameCount(interleaved);
    for (size_t frame = 0; frame < frames; ++frame) {
        if (std::abs(Sample(interleaved, channel, frame)) >= kSoundingLevel) {
            if (!sounding)
                current.first = frame;
            sounding = true;
            quietRun = 0;
            current.end = frame + 1;
        } else if (sounding && ++quietRun >= kGapFrames) {
            sounding = false;
        }
        if (current.Frames() > longest.Frames())
            longest = current;
    }
    return longest;
}

// Cycles per second over the stretch: the sample rate over the median time between
// rising zero crossings, each placed between its two samples, so that a jump of the
// wave (samples lost without a silence) changes one period and not the measure; 0
// with fewer than two crossings.
inline double ToneFrequency(const std::vector<int16_t>& interleaved, int channel, Stretch stretch)
{
    std::vector<double> periods;
    double lastCrossing = -1.0;
    for (size_t frame = stretch.first + 1; frame < stretch.end; ++frame) {
        const double before = Sample(interleaved, channel, frame - 1);
        const double after = Sample(interleaved, channel, frame);
        if (before < 0.0 && after >= 0.0) {
            const double crossing = static_cast<double>(frame - 1) + before / (before - after);
            if (lastCrossing >= 0.0)
                periods.push_back(crossing - lastCrossing);
            lastCrossing = crossing;
        }
    }
    if (periods.empty())
        return 0.0;
    const auto middle = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    std::nth_element(periods.begin(), middle, periods.end());
    return kRecordedRate / *middle;
}

// The largest magnitude of the channel over the stretch.
inline int PeakLevel(const std::vector<int16_t>& interleaved, int channel, Stretch stretch)
{
    int peak = 0;
    for (size_t frame = stretch.first; frame < stretch.end; ++frame)
        peak = std::max(peak, std::abs(static_cast<int>(Sample(interleaved, channel, frame))));
    return peak;
}

} // namespace SoundTest
