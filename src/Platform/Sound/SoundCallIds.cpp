/*
 * Turns a SoundCall into the bare method name, without saying which interface it belongs to.
 */
#include "Platform/Sound/SoundCallIds.h"

#include <array>
#include <cstddef>

namespace Platform {
namespace {

// Indexed by the enum's value, so the order must be that of SoundCall. A name left out would shift
// the later ones and leave a null pointer at the end, which still compiles.
constexpr std::array<const char*, static_cast<size_t>(SoundCall::Count)> kCallNames{
    "DirectSoundCreate8",
    "GetCaps",
    "SetCooperativeLevel",
    "CreateSoundBuffer",
    "GetSpeakerConfig",
    "SetSpeakerConfig",
    "QueryInterface",
    "GetCaps",
    "GetCurrentPosition",
    "GetFormat",
    "SetFormat",
    "GetVolume",
    "SetVolume",
    "GetPan",
    "SetPan",
    "GetFrequency",
    "SetFrequency",
    "GetStatus",
    "Lock",
    "Unlock",
    "Play",
    "Stop",
    "SetCurrentPosition",
    "Restore",
    "GetAllParameters",
    "SetAllParameters",
    "SetRolloffFactor",
    "SetDistanceFactor",
    "GetDistanceFactor",
    "CommitDeferredSettings",
    "GetAllParameters",
    "SetAllParameters",
    "GetPosition",
    "SetPosition",
    "GetVelocity",
    "SetVelocity",
    "SetConeAngles",
};

} // namespace

const char* SoundCallName(SoundCall call)
{
    const auto index = static_cast<size_t>(call);
    // Count itself and anything above it give "Unknown".
    return index < kCallNames.size() ? kCallNames[index] : "Unknown";
}

} // namespace Platform
