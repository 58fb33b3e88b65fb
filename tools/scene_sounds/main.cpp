// The built-in scene's sounds, synthesised and written as Ogg Vorbis with libsndfile:
//
//   glimm_scene_sound_generator <folder>
//
// Loops are mixed into a circular buffer of exactly the loop's length: every sound that
// runs past the end continues at the start, and noise is cross-faded over its seam, so a
// loop plays on without a click. Random numbers and sines are the scene generator's own.
#include "Maths.h"
#include "Random.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using SceneGen::kPi;
using SceneGen::Sin;

constexpr int kRate = 22050;
constexpr uint64_t kSeed = 1297;

// Interleaved samples of a loop, `channels` per frame.
struct Sound {
    int channels = 1;
    std::vector<double> samples;
    Sound(int c, double seconds) : channels(c), samples(size_t(seconds * kRate) * size_t(c), 0.0) {}
    size_t Frames() const { return samples.size() / size_t(channels); }
    // Adds at frame `at` (wrapping round the loop) on one channel.
    void Add(size_t at, int channel, double value)
    {
        samples[(at % Frames()) * size_t(channels) + size_t(channel)] += value;
    }
};

// Low-passed noise that loops: made a little longer and its tail cross-faded into its head.
std::vector<double> LoopedNoise(size_t frames, double smoothing, uint64_t seed)
{
    const size_t fade = std::min<size_t>(frames / 4, kRate / 2);
    SceneGen::Random random(seed);
    std::vector<double> raw(frames + fade);
    double state = 0;
    for (double& v : raw) {
        state += (random.Range(-1, 1) - state) * smoothing;
        v = state;
    }
    std::vector<double> loop(raw.begin(), raw.begin() + long(frames));
    for (size_t i = 0; i < fade; ++i) {
        const double t = double(i) / double(fade);
        loop[i] = raw[i] * t + raw[frames + i] * (1 - t);
    }
    return loop;
}

// Ambient night: a breeze in the trees rising and falling twice a loop, and crickets.
Sound Ambient()
{
    Sound sound(2, 30);
    const size_t frames = sound.Frames();
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<double> wind =
            LoopedNoise(frames, 0.02, SceneGen::SeedOf("wind" + std::to_string(channel), kSeed));
        for (size_t i = 0; i < frames; ++i) {
            const double swell = 0.6 + 0.4 * Sin(2 * kPi * 2 * double(i) / double(frames) + channel);
            sound.Add(i, channel, 2.5 * wind[i] * swell);
        }
    }
    SceneGen::Random random(SceneGen::SeedOf("crickets", kSeed));
    for (int chirp = 0; chirp < 90; ++chirp) {
        const auto start = size_t(random.Range(0, double(frames)));
        const int channel = chirp % 2;
        const double pitch = random.Range(3800, 4600), gain = random.Range(0.03, 0.08);
        // A chirp: three pulses of 25 ms.
        for (int pulse = 0; pulse < 3; ++pulse)
            for (int i = 0; i < kRate / 40; ++i) {
                const double envelope = Sin(kPi * i / (kRate / 40.0));
                sound.Add(start + size_t(pulse * kRate / 20 + i), channel,
                          gain * envelope * Sin(2 * kPi * pitch * i / kRate));
            }
    }
    return sound;
}

// The winged characters' flutter: noise beaten at 20 wing strokes a second, one second.
Sound Flutter()
{
    Sound sound(1, 1);
    const std::vector<double> noise = LoopedNoise(sound.Frames(), 0.3, SceneGen::SeedOf("flutter", kSeed));
    for (size_t i = 0; i < sound.Frames(); ++i) {
        const double beat = std::fabs(Sin(kPi * 20 * double(i) / kRate));
        sound.Add(i, 0, 1.2 * noise[i] * beat * beat);
    }
    return sound;
}

double Fade(size_t i, size_t frames, size_t in, size_t out)
{
    const double a = i < in ? double(i) / double(in) : 1.0;
    const double b = i + out > frames ? double(frames - i) / double(out) : 1.0;
    return a * b;
}

// A door's creak: a rasping tone gliding up as the door turns.
Sound Creak(double seconds, double from, double to, uint64_t seed)
{
    Sound sound(1, seconds);
    const size_t frames = sound.Frames();
    SceneGen::Random random(seed);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / double(frames);
        phase += (from + (to - from) * t) / kRate;
        const double saw = 2 * (phase - std::floor(phase)) - 1;
        const double grain = 0.7 + 0.3 * random.Unit();
        sound.Add(i, 0, 0.35 * saw * grain * Fade(i, frames, kRate / 50, kRate / 10));
    }
    return sound;
}

// The door shutting: a creak, then a knock of two damped thumps.
Sound Close()
{
    Sound sound = Creak(0.8, 180, 120, SceneGen::SeedOf("doorclose", kSeed));
    Sound knock(1, 0.6);
    for (size_t at : {size_t(0), size_t(kRate / 12)})
        for (size_t i = 0; i + at < knock.Frames(); ++i) {
            const double t = double(i) / kRate;
            knock.Add(at + i, 0, 0.8 * std::exp(-t * 30) * Sin(2 * kPi * 95 * t));
        }
    sound.samples.insert(sound.samples.end(), knock.samples.begin(), knock.samples.end());
    return sound;
}

// Frequency of a note (semitones from A 220 Hz), rounded to whole cycles in the loop.
double Note(int semitone, double loopSeconds)
{
    const double hertz = 220.0 * std::pow(2.0, semitone / 12.0);
    return std::round(hertz * loopSeconds) / loopSeconds;
}

// The music: soft pad chords changing every 8 seconds and a bell melody over them.
Sound Music()
{
    constexpr double kSeconds = 64;
    Sound sound(2, kSeconds);
    const size_t frames = sound.Frames();
    const int chords[8][3] = {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-2, 2, 5},
                              {0, 3, 7}, {-4, 0, 3}, {-5, -2, 2}, {-2, 2, 5}};
    const size_t chordFrames = frames / 8;
    for (int c = 0; c < 8; ++c)
        for (size_t i = 0; i < chordFrames + kRate * 2; ++i) {
            // Each chord swells in over 2 s and hands over to the next one.
            const double envelope = Fade(i, chordFrames + kRate * 2, kRate * 2, kRate * 2);
            const size_t at = size_t(c) * chordFrames + i;
            for (int voice = 0; voice < 3; ++voice) {
                const double f = Note(chords[c][voice] - 12, kSeconds);
                const double v = 0.07 * envelope * Sin(2 * kPi * f * double(at % frames) / kRate);
                sound.Add(at, voice % 2, v);
                sound.Add(at, 1 - voice % 2, v * 0.6);
            }
        }
    SceneGen::Random random(SceneGen::SeedOf("melody", kSeed));
    const int scale[] = {0, 3, 5, 7, 10, 12, 15};
    for (int beat = 0; beat < 64; ++beat) {
        if (random.Unit() < 0.35)
            continue;
        const double f = Note(scale[int(random.Range(0, 7))] + 12, kSeconds);
        const double pan = random.Unit();
        const size_t start = size_t(beat) * frames / 64;
        for (size_t i = 0; i < size_t(kRate * 3); ++i) {
            const double t = double(i) / kRate;
            const double bell = 0.12 * std::exp(-t * 2.5) *
                                (Sin(2 * kPi * f * t) + 0.3 * Sin(2 * kPi * f * 2.76 * t)) *
                                std::fmin(1.0, double(i) / 40.0);
            sound.Add(start + i, 0, bell * (1 - pan));
            sound.Add(start + i, 1, bell * pan);
        }
    }
    return sound;
}

// The Ogg page checksum: CRC-32 of polynomial 0x04C11DB7, no reflection, start 0.
uint32_t OggCrc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// libsndfile gives each Ogg stream a random serial number; a fixed one per file keeps the
// bytes the same from build to build. Every page gets it and its checksum again.
bool FixSerialNumber(const std::filesystem::path& path, uint32_t serial)
{
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr size_t kHeader = 27, kSerialAt = 14, kCrcAt = 22, kSegmentsAt = 26;
    size_t page = 0;
    while (page + kHeader <= bytes.size()) {
        if (bytes[page] != 'O' || bytes[page + 1] != 'g' || bytes[page + 2] != 'g' || bytes[page + 3] != 'S')
            return false;
        const size_t segments = bytes[page + kSegmentsAt];
        if (page + kHeader + segments > bytes.size())
            return false;
        size_t size = kHeader + segments;
        for (size_t i = 0; i < segments; ++i)
            size += bytes[page + kHeader + i];
        if (page + size > bytes.size())
            return false;
        for (size_t i = 0; i < 4; ++i) {
            bytes[page + kSerialAt + i] = uint8_t(serial >> (8 * i));
            bytes[page + kCrcAt + i] = 0;
        }
        const uint32_t crc = OggCrc(&bytes[page], size);
        for (size_t i = 0; i < 4; ++i)
            bytes[page + kCrcAt + i] = uint8_t(crc >> (8 * i));
        page += size;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return page == bytes.size() && bool(out);
}

bool Write(const std::filesystem::path& path, const Sound& sound)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    double quality = 0.3;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    std::vector<float> samples;
    for (double v : sound.samples)
        samples.push_back(float(std::fmin(std::fmax(v, -1.0), 1.0)));
    const auto frames = sf_count_t(sound.Frames());
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written &&
           FixSerialNumber(path, uint32_t(SceneGen::SeedOf(path.filename().string(), kSeed)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: glimm_scene_sound_generator <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        Sound sound;
    } sounds[] = {{"ambient01.ogg", Ambient()},
                  {"glimm01.ogg", Flutter()},
                  {"dooropen01.ogg", Creak(1.2, 110, 260, SceneGen::SeedOf("dooropen", kSeed))},
                  {"doorclose01.ogg", Close()},
                  {"GlimmWyldra.ogg", Music()}};
    for (const auto& entry : sounds)
        if (!Write(folder / entry.name, entry.sound)) {
            std::fprintf(stderr, "scene sound generator: cannot write %s\n", (folder / entry.name).c_str());
            return 1;
        }
    return 0;
}
