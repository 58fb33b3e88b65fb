// Cost of the software mixer: one second of 32 looping 3-D voices (mono 22,050 Hz
// tones, resampled to the 44,100 Hz stereo mix, each at its own place around the
// listener). One iteration moves the test clock on by a second, which mixes it into a
// sink that keeps the samples. The figure to read is the time per iteration: the
// share of one CPU that 32 voices cost.
#include "Platform/DirectSound.h"
#include "Platform/Sound/SoundDevice.h"
#include "Platform/Win32/TestClock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kVoices = 32;
constexpr DWORD kVoiceRate = 22050;

// Takes the mix like the WAV sink, without the file.
class CountingSink final : public Platform::SoundSink {
public:
    std::string Description() const override { return "benchmark"; }
    void Write(const int16_t* samples, uint32_t frames) override
    {
        m_checksum += samples[0] + samples[2 * frames - 1];
        benchmark::DoNotOptimize(m_checksum);
    }

private:
    long long m_checksum = 0;
};

IDirectSoundBuffer* MakeVoice(IDirectSound8* device, int index)
{
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kVoiceRate, kVoiceRate * 2, 2, 16, 0};
    DSBUFFERDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    description.dwBufferBytes = kVoiceRate * 2;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    device->CreateSoundBuffer(&description, &buffer, nullptr);
    void* bytes = nullptr;
    DWORD count = 0;
    buffer->Lock(0, 0, &bytes, &count, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    auto* samples = static_cast<int16_t*>(bytes);
    for (DWORD i = 0; i < count / 2; ++i)
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * (index + 1) * i));
    buffer->Unlock(bytes, count, nullptr, 0);
    IDirectSound3DBuffer* placed = nullptr;
    buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&placed));
    const float angle = 6.2831853f * static_cast<float>(index) / kVoices;
    placed->SetPosition(5.0f * std::cos(angle), 0.0f, 5.0f * std::sin(angle), DS3D_IMMEDIATE);
    placed->Release();
    buffer->SetFrequency(kVoiceRate + 100 * index);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    return buffer;
}

void BM_MixOneSecondOf32ThreeDVoices(benchmark::State& state)
{
    Platform::TestClock::Scope clock;
    auto* device = new Platform::SoundDevice(std::make_unique<CountingSink>());
    device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    std::vector<IDirectSoundBuffer*> voices;
    for (int i = 0; i < kVoices; ++i)
        voices.push_back(MakeVoice(device, i));
    for (auto _ : state)
        Platform::TestClock::Advance(1000);
    for (IDirectSoundBuffer* voice : voices)
        voice->Release();
    device->Release();
}
BENCHMARK(BM_MixOneSecondOf32ThreeDVoices)->Unit(benchmark::kMillisecond);

} // namespace
