/*
 * Decodes a sound file through libsndfile into one block of 16-bit PCM. The path is checked first,
 * then the file is read in chunks, folded to at most two channels and gathered in a local vector.
 * The caller's sound is written only after the last check, so a failed call leaves it as it was.
 */
#include "Platform/DirectShow/DecodedSound.h"

#include "Platform/DirectShow/DirectShowInterfaces.h"

#include <sndfile.h>

#include <cstring>
#include <memory>

namespace Platform {
namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Frames read at a time.
constexpr sf_count_t kChunkFrames = 16384;
// The highest rate the mixer's buffers take.
constexpr int kMaxRate = 100000;

// Averages every second channel of one frame, starting at first: with six channels, first 0 takes
// channels 0, 2 and 4, and first 1 takes 1, 3 and 5. Dividing by the count keeps the result within
// 16 bits.
int16_t Average(const int16_t* frame, int channels, int first)
{
    int sum = 0;
    int count = 0;
    for (int channel = first; channel < channels; channel += 2) {
        sum += frame[channel];
        ++count;
    }
    return static_cast<int16_t>(count == 0 ? 0 : sum / count);
}

} // namespace

HRESULT DecodeSoundFile(const std::filesystem::path& path, DecodedSound& sound)
{
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as not found instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return VFW_E_NOT_FOUND;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0 || info.samplerate > kMaxRate)
        return VFW_E_UNSUPPORTED_STREAM;

    const int outChannels = info.channels == 1 ? 1 : 2;
    // sf_readf_short counts frames, not samples, so the chunk holds a sample per channel for each
    // frame.
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * info.channels);
    std::vector<int16_t> samples;
    for (;;) {
        const sf_count_t frames = sf_readf_short(file.get(), chunk.data(), kChunkFrames);
        if (frames <= 0)
            break;
        for (sf_count_t frame = 0; frame < frames; ++frame) {
            const int16_t* in = chunk.data() + frame * info.channels;
            if (info.channels <= 2) {
                samples.insert(samples.end(), in, in + info.channels);
            } else {
                samples.push_back(Average(in, info.channels, 0));
                samples.push_back(Average(in, info.channels, 1));
            }
        }
    }
    if (samples.empty())
        return VFW_E_UNSUPPORTED_STREAM;

    sound.format = {};
    sound.format.wFormatTag = WAVE_FORMAT_PCM;
    sound.format.nChannels = static_cast<WORD>(outChannels);
    sound.format.nSamplesPerSec = static_cast<DWORD>(info.samplerate);
    sound.format.wBitsPerSample = 16;
    sound.format.nBlockAlign = static_cast<WORD>(outChannels * 2);
    // Stereo at 44100 Hz has 4 bytes a frame and 176400 bytes a second.
    sound.format.nAvgBytesPerSec = sound.format.nSamplesPerSec * sound.format.nBlockAlign;
    sound.pcm.resize(samples.size() * sizeof(int16_t));
    std::memcpy(sound.pcm.data(), samples.data(), sound.pcm.size());
    return S_OK;
}

} // namespace Platform
