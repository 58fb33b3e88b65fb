// Writes the test sounds of the sound subsystem into a folder:
//
//   glimm_sound_generator <folder>
//
// Well-formed sounds are written with libsndfile (WAV and Ogg Vorbis); the malformed
// WAV files, which no writer library makes, are written byte by byte.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Frames of a sine of `hertz` at half scale, the same on every channel.
std::vector<int16_t> Tone(double hertz, int rate, int channels, int frames)
{
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const auto value =
            static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * std::numbers::pi * hertz * i / rate)));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

bool WriteSound(const std::filesystem::path& path, int format, int rate, int channels,
                const std::vector<int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    bool written = false;
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // Debian 12's libsndfile garbles every second granule of MP3 written from
        // 16-bit samples; from floats it encodes them right.
        std::vector<float> floats(samples.begin(), samples.end());
        for (float& value : floats)
            value /= 32768.0f;
        written = sf_writef_float(file, floats.data(), frames) == frames;
    } else {
        written = sf_writef_short(file, samples.data(), frames) == frames;
    }
    sf_close(file);
    return written;
}

void PutLe(std::string& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Chunk(const char* id, const std::string& data)
{
    std::string chunk(id, 4);
    PutLe(chunk, static_cast<uint32_t>(data.size()), 4);
    chunk += data;
    if (data.size() % 2 != 0)
        chunk.push_back('\0');
    return chunk;
}

// The 16 bytes of a PCM format record.
std::string PcmFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::string format;
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    PutLe(format, tag, 2);
    PutLe(format, channels, 2);
    PutLe(format, rate, 4);
    PutLe(format, rate * block, 4);
    PutLe(format, block, 2);
    PutLe(format, bits, 2);
    return format;
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: glimm_sound_generator <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    constexpr int kVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    bool ok = true;
    // 60,000 data bytes: mono 16-bit 22,050 Hz, 30,000 frames.
    ok = ok && WriteSound(folder / "tone_mono.wav", kWav16, 22050, 1, Tone(440, 22050, 1, 30000));
    // 250,000 data bytes: mono 16-bit 44,100 Hz, 125,000 frames (read in three chunks).
    ok = ok && WriteSound(folder / "tone_long.wav", kWav16, 44100, 1, Tone(1000, 44100, 1, 125000));
    // A tenth of a second at 44,100 Hz, mono: short 3-D effects.
    ok = ok && WriteSound(folder / "click_mono.wav", kWav16, 44100, 1, Tone(1000, 44100, 1, 4410));
    // One second of stereo 44,100 Hz Ogg Vorbis.
    ok = ok && WriteSound(folder / "tone_stereo.ogg", kVorbis, 44100, 2, Tone(1000, 44100, 2, 44100));

    // Music files for the filter graph: a 440 Hz tone of one second in MP3 (stereo
    // 44,100 Hz), FLAC (mono 22,050 Hz) and Opus (stereo 48,000 Hz), and half a second
    // of WAV for the end-of-track cases.
    constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    ok = ok && WriteSound(folder / "tone_440.mp3", kMp3, 44100, 2, Tone(440, 44100, 2, 44100));
    ok = ok && WriteSound(folder / "tone_440.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1,
                          Tone(440, 22050, 1, 22050));
    ok = ok && WriteSound(folder / "tone_440.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2,
                          Tone(440, 48000, 2, 48000));
    ok = ok && WriteSound(folder / "music_half.wav", kWav16, 44100, 2, Tone(440, 44100, 2, 22050));
    // Four seconds of mono WAV: a music track long enough for both fades.
    ok = ok && WriteSound(folder / "music_long.wav", kWav16, 22050, 1, Tone(440, 22050, 1, 88200));
    // 0.3 s of stereo Ogg Vorbis: a music stream that fits its two first pieces.
    ok = ok && WriteSound(folder / "short_stereo.ogg", kVorbis, 44100, 2, Tone(1000, 44100, 2, 13230));
    ok = ok && WriteBytes(folder / "not_music.mp3", std::string(4096, '\x5A'));

    const std::string data = Chunk("data", std::string(64, '\x10'));
    ok = ok && WriteBytes(folder / "not_wave.wav",
                          Chunk("RIFF", "WAVX" + Chunk("fmt ", PcmFormat(1, 1, 22050, 16)) + data));
    ok = ok &&
         WriteBytes(folder / "short_fmt.wav",
                    Chunk("RIFF", "WAVE" + Chunk("fmt ", PcmFormat(1, 1, 22050, 16).substr(0, 14)) + data));
    std::string adpcm = PcmFormat(2, 1, 22050, 4);
    PutLe(adpcm, 32, 2);
    adpcm += std::string(32, '\x07');
    ok = ok && WriteBytes(folder / "extra_format.wav", Chunk("RIFF", "WAVE" + Chunk("fmt ", adpcm) + data));
    return ok ? 0 : 1;
}
