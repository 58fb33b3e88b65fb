/*
 * Picks the output from an environment variable and supplies the silent sink, which stays
 * clock-driven but asks for no samples. Falling back to silence is reserved for the unset
 * variable.
 */
#include "Platform/Sound/SoundSink.h"

#include <cstdlib>
#include <string_view>

namespace Platform {
namespace {

class NullSoundSink final : public SoundSink {
public:
    std::string Description() const override { return "Silent output"; }
    bool WantsSamples() const override { return false; }
};

constexpr std::string_view kWavPrefix = "wav:";

} // namespace

std::unique_ptr<SoundSink> MakeNullSoundSink()
{
    return std::make_unique<NullSoundSink>();
}

std::unique_ptr<SoundSink> OpenSoundSinkFromEnvironment()
{
    const char* variable = std::getenv("GLIMM_SOUND_SINK");
    if (variable == nullptr) {
        if (SoundServerAnswers()) {
            // A server may answer the probe and still not open; control then falls through to the
            // silent sink.
            if (auto pulse = OpenPulseSoundSink())
                return pulse;
        }
        return MakeNullSoundSink();
    }
    const std::string_view name = variable;
    if (name == "null")
        return MakeNullSoundSink();
    if (name == "pulse")
        return OpenPulseSoundSink();
    // A bare "wav:" without a path fails the size test and ends in null.
    if (name.starts_with(kWavPrefix) && name.size() > kWavPrefix.size())
        return OpenWavSoundSink(std::string(name.substr(kWavPrefix.size())));
    return nullptr;
}

} // namespace Platform
