// The scene's generated sounds decode with their channels and lengths, and the loops join
// their end to their start without a click: the step across the seam is no larger than
// the largest step inside.
#include "support/TestData.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Every table row at the end becomes one test run: Decode reads the named file whole through
// libsndfile into interleaved floats, and the channel count and length are checked first. Rows
// marked as loops go on to the seam check, which works channel by channel. Its limit comes from
// the sound's own sample steps, so loud and quiet sounds need no threshold of their own.
struct Decoded {
    int channels = 0;
    double seconds = 0;
    std::vector<float> samples;
};

Decoded Decode(const std::string& name)
{
    const std::string path = (TestSupport::BuildFolder() / ".." / "generated" / "scene" / name).string();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Decoded decoded;
    // The default result has 0 channels, so a file that does not open fails the test's channel
    // check.
    if (file == nullptr)
        return decoded;
    decoded.channels = info.channels;
    decoded.seconds = double(info.frames) / info.samplerate;
    decoded.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, decoded.samples.data(), info.frames);
    sf_close(file);
    return decoded;
}

struct SoundCase {
    const char* name;
    int channels;
    double shortest, longest; // seconds
    bool loops;
};

class SceneSoundsTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SceneSoundsTest, DecodesWithItsChannelsAndLength)
{
    const SoundCase& sound = GetParam();
    const Decoded decoded = Decode(sound.name);
    // This has to be fatal: the frame count below divides by decoded.channels, which is 0 after a
    // failed open.
    ASSERT_EQ(decoded.channels, sound.channels) << sound.name;
    EXPECT_GE(decoded.seconds, sound.shortest);
    EXPECT_LE(decoded.seconds, sound.longest);
    if (!sound.loops)
        return;
    const size_t frames = decoded.samples.size() / size_t(decoded.channels);
    for (int c = 0; c < decoded.channels; ++c) {
        // Samples are interleaved: in a stereo sound, frame 3 of channel 1 is samples[3 * 2 + 1],
        // the eighth value.
        auto at = [&](size_t frame) { return decoded.samples[frame * size_t(decoded.channels) + size_t(c)]; };
        float largest = 0;
        for (size_t i = 1; i < frames; ++i)
            largest = std::max(largest, std::fabs(at(i) - at(i - 1)));
        EXPECT_LE(std::fabs(at(0) - at(frames - 1)), largest) << sound.name << " channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneSoundsTest,
                         ::testing::Values(SoundCase{"ambient01.ogg", 2, 29.9, 30.1, true},
                                           SoundCase{"glimm01.ogg", 1, 0.9, 1.1, true},
                                           SoundCase{"dooropen01.ogg", 1, 0.5, 3, false},
                                           SoundCase{"doorclose01.ogg", 1, 0.5, 3, false},
                                           SoundCase{"GlimmWyldra.ogg", 2, 60, 90, true}));

} // namespace
