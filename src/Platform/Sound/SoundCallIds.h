// The DirectSound calls the mixer logs and can be told to fail (SoundTestHooks.h).
#pragma once

#include <cstdint>

namespace Platform {

// The values run from 0 without gaps and index the name table in SoundCallIds.cpp, so a new call
// needs its name at the same position there. DeviceGetCaps (1) and BufferGetCaps (7) are separate
// calls, though both are named "GetCaps".
enum class SoundCall : uint16_t {
    DirectSoundCreate8,
    DeviceGetCaps,
    SetCooperativeLevel,
    CreateSoundBuffer,
    GetSpeakerConfig,
    SetSpeakerConfig,
    BufferQueryInterface,
    BufferGetCaps,
    GetCurrentPosition,
    GetFormat,
    SetFormat,
    GetVolume,
    SetVolume,
    GetPan,
    SetPan,
    GetFrequency,
    SetFrequency,
    GetStatus,
    Lock,
    Unlock,
    Play,
    Stop,
    SetCurrentPosition,
    Restore,
    ListenerGetAllParameters,
    ListenerSetAllParameters,
    SetRolloffFactor,
    SetDistanceFactor,
    GetDistanceFactor,
    CommitDeferredSettings,
    Buffer3DGetAllParameters,
    Buffer3DSetAllParameters,
    Buffer3DGetPosition,
    Buffer3DSetPosition,
    Buffer3DGetVelocity,
    Buffer3DSetVelocity,
    SetConeAngles,
    // Stays last: its value is the number of calls and sizes the name table.
    Count
};

// "SetVolume", ...
const char* SoundCallName(SoundCall call);

} // namespace Platform
