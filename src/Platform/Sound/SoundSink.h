// Where the mix goes. Clock-driven sinks (null, WAV file) take the mix as the layer's
// clock runs; a device sink (the sound server) pulls it on a thread of its own at the
// pace of the output.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

// Every sink takes the mix in this format: 44,100 Hz, 16-bit, stereo.
inline constexpr DWORD kMixRate = 44100;
inline constexpr int kMixChannels = 2;

// Fills `frames` frames of interleaved stereo samples with the next part of the mix.
using MixSource = std::function<void(int16_t* samples, uint32_t frames)>;

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // The text DirectSoundEnumerate gives for the device.
    virtual std::string Description() const = 0;
    // True for the sinks that follow the layer's clock.
    virtual bool ClockDriven() const { return true; }
    // False when nobody hears the mix: the mixer then only moves the cursors.
    virtual bool WantsSamples() const { return true; }
    // Clock-driven sinks: the next `frames` frames of the mix.
    virtual void Write(const int16_t* /*samples*/, uint32_t /*frames*/) {}
    // Device sinks: start pulling the mix from `source` / stop before the mixer goes.
    virtual void Start(MixSource /*source*/) {}
    virtual void Stop() {}
};

// The sink GLIMM_SOUND_SINK names ("null", "wav:<file>", "pulse"; unset: "pulse"
// when a sound server answers, else "null"); null when the named sink cannot be
// opened or the name is unknown.
std::unique_ptr<SoundSink> OpenSoundSinkFromEnvironment();

std::unique_ptr<SoundSink> MakeNullSoundSink();
// Null when the file cannot be created.
std::unique_ptr<SoundSink> OpenWavSoundSink(const std::string& path);
// Null when no sound server answers.
std::unique_ptr<SoundSink> OpenPulseSoundSink();
// Whether a sound server runs and takes a connection (none is started for the asking).
bool SoundServerAnswers();

} // namespace Platform
