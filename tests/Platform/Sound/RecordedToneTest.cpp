// The measure the real-time recording tests rely on, on recordings made up here: gaps
// of silence and jumps of the wave leave the tone's frequency as it is, and a wrong
// tone, silence or a wrong channel still show.
#include "Platform/Sound/RecordedTone.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

using SoundTest::kRecordedRate;

// A part of a made-up stereo recording: a full-scale sine, or silence at 0 Hz.
struct Part {
    double hertz;
    size_t frames;
    bool left;
    bool right;
};

std::vector<int16_t> Recording(const std::vector<Part>& parts)
{
    std::vector<int16_t> samples;
    double phase = 0.3; // not on a sample: crossings fall between samples
    for (const Part& part : parts) {
        for (size_t frame = 0; frame < part.frames; ++frame) {
            const auto value = static_cast<int16_t>(std::lround(32767.0 * std::sin(phase)));
            samples.push_back(part.left ? value : 0);
            samples.push_back(part.right ? value : 0);
            phase += 2.0 * std::numbers::pi * part.hertz / kRecordedRate;
        }
        phase += 1.0; // each part starts out of phase with the one before
    }
    return samples;
}

struct Case {
    std::string name;
    std::vector<Part> parts;
    size_t stretchFrames; // of the left channel's longest gap-free stretch
    double leftHertz;
};

TEST(RecordedTone, MeasuresTheLongestGapFreeStretchOfAChannel)
{
    const std::vector<Case> cases = {
        {"a tone cut by gaps",
         {{0, 3000, false, false},
          {1000, 5000, true, true},
          {0, 900, false, false},
          {1000, 9000, true, true},
          {0, 40, false, false},
          {1000, 2000, true, true}},
         9000,
         1000.0},
        {"a jump of the wave without a silence",
         {{1000, 1000, true, true}, {1000, 1000, true, true}},
         2000,
         1000.0},
        {"a wrong tone", {{0, 500, false, false}, {880, 20000, true, true}}, 20000, 880.0},
        {"silence", {{0, 44100, false, false}}, 0, 0.0},
        {"the tone on the right channel only", {{1000, 44100, false, true}}, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> samples = Recording(c.parts);
        const SoundTest::Stretch stretch = SoundTest::LongestGapFreeStretch(samples, 0);
        // The sine's own quiet samples at its ends may shorten a stretch by one.
        EXPECT_NEAR(static_cast<double>(stretch.Frames()), static_cast<double>(c.stretchFrames), 1.0);
        EXPECT_NEAR(SoundTest::ToneFrequency(samples, 0, stretch), c.leftHertz, 0.5);
    }
}

} // namespace
