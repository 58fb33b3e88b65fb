// Test hooks of the DirectSound mixer: the device's caps and speaker configuration, a
// call log, fault injection, loss of every buffer and read-back of a buffer's state.
//
// The hooks are process-wide and safe to use from any thread. An injected failure
// makes the call answer it and do nothing; an injected success code (such as
// DS_NO_VIRTUALIZATION) lets the call do its work and, when it succeeds, answer the
// injected code instead of DS_OK.
//
//     auto& hooks = Platform::GetSoundTestHooks();
//     hooks.FailNext(Platform::SoundCall::CreateSoundBuffer, DSERR_CONTROLUNAVAIL);
//     ...
//     hooks.Reset();
#pragma once

#include "Platform/Sound/DirectSoundInterfaces.h"
#include "Platform/Sound/SoundCallIds.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace Platform {

struct SoundCallRecord {
    SoundCall call = SoundCall::Count;
    const void* object = nullptr; // the device, buffer or listener called
    std::string arguments;        // "-600", "0, 0, 1", ...

    // "SetVolume(-600)"
    std::string ToString() const;
};

class SoundTestHooks {
public:
    void EnableCallLog();
    void DisableCallLog();
    void ClearCallLog();
    std::vector<SoundCallRecord> CallLog() const;
    size_t CountCalls(SoundCall call) const;

    // The next `count` calls of that kind answer `result` (see above).
    void FailNext(SoundCall call, HRESULT result, UINT count = 1);
    void ClearFaults();

    // What devices created from now on report.
    void SetDeviceCaps(const DSCAPS& caps);
    DSCAPS DeviceCaps() const;
    void SetSpeakerConfig(DWORD config);
    DWORD SpeakerConfig() const;

    // Log off and emptied, no faults, default caps and speaker configuration.
    void Reset();

    // Called at the start of each hooked call: records it and returns the injected
    // result, or S_OK to go on.
    template <typename... Args> HRESULT Enter(SoundCall call, const void* object, const Args&... args)
    {
        if (m_logging.load(std::memory_order_relaxed)) [[unlikely]]
            Record(call, object, FormatArguments(args...));
        if (m_faultsPending.load(std::memory_order_relaxed)) [[unlikely]]
            return TakeFault(call);
        return S_OK;
    }

private:
    static std::string FormatArgument(double value);
    static std::string FormatArgument(const void* value);
    template <typename T> static std::string FormatArgument(const T& value)
    {
        if constexpr (std::is_pointer_v<T>)
            return FormatArgument(static_cast<const void*>(value));
        else
            return FormatArgument(static_cast<double>(value));
    }
    template <typename... Args> static std::string FormatArguments(const Args&... args)
    {
        std::string text;
        ((text += (text.empty() ? "" : ", ") + FormatArgument(args)), ...);
        return text;
    }
    void Record(SoundCall call, const void* object, std::string arguments);
    HRESULT TakeFault(SoundCall call);

    mutable std::mutex m_mutex;
    std::atomic<bool> m_logging{false};
    std::atomic<bool> m_faultsPending{false};
    std::vector<SoundCallRecord> m_log;
    struct Fault {
        HRESULT result = S_OK;
        UINT remaining = 0;
    };
    std::array<Fault, static_cast<size_t>(SoundCall::Count)> m_faults{};
    DSCAPS m_caps = DefaultCaps();
    DWORD m_speakerConfig = DefaultSpeakerConfig();

    static DSCAPS DefaultCaps();
    static DWORD DefaultSpeakerConfig()
    {
        return DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE);
    }
};

SoundTestHooks& GetSoundTestHooks();

// Every secondary buffer of every device is lost, as when another program takes the
// sound card: it stops, and Lock and Play answer DSERR_BUFFERLOST until Restore.
void LoseAllSoundBuffers();

// What a buffer made by the layer holds now.
struct SoundBufferState {
    DWORD flags = 0;
    DWORD bufferBytes = 0;
    WAVEFORMATEX format{};
    bool playing = false;
    bool looping = false;
    bool lost = false;
    DWORD playCursor = 0;
    LONG volume = 0;
    LONG pan = 0;
    DWORD frequency = 0;
    DS3DBUFFER params{}; // applied 3-D parameters
    size_t openLocks = 0;
};
// False for a buffer the layer did not make or the primary buffer.
bool GetSoundBufferState(IDirectSoundBuffer* buffer, SoundBufferState& state);

// The applied listener parameters and the primary volume of a device.
struct SoundListenerState {
    DS3DLISTENER listener{};
    LONG primaryVolume = 0;
    WAVEFORMATEX primaryFormat{};
    DWORD cooperativeLevel = 0;
};
bool GetSoundListenerState(IDirectSound8* device, SoundListenerState& state);

} // namespace Platform

namespace Platform {

// Runs `body` as the hooked call `call`: an injected failure answers at once, an
// injected success code replaces the body's success.
template <typename Body, typename... Args>
HRESULT RunHooked(SoundCall call, const void* object, Body&& body, const Args&... args)
{
    const HRESULT injected = GetSoundTestHooks().Enter(call, object, args...);
    if (FAILED(injected))
        return injected;
    const HRESULT result = body();
    return injected != S_OK && SUCCEEDED(result) ? injected : result;
}

} // namespace Platform
