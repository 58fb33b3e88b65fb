// The software mixer behind one DirectSound device: its voices (one per secondary
// buffer), the primary buffer's state, the 3-D listener and the sink.
//
// One lock guards all of it; every buffer call takes it and first lets the mix catch
// up with the clock, so a change (a new volume, a stop) takes effect at the moment of
// the call. Clock-driven sinks are also fed after each step of the test clock, so
// worker threads that sleep on the test clock see the cursors move between their
// wake-ups. A device sink pulls the mix on its own thread instead.
#pragma once

#include "Platform/Sound/SoundSink.h"
#include "Platform/Sound/SoundVoice.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class SoundMixer {
public:
    explicit SoundMixer(std::unique_ptr<SoundSink> sink);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // The device was released: the mix catches up a last time and the sink closes.
    // Buffers still held keep their state; their cursors stand still from then on.
    void ShutDown();

    // Takes the lock after mixing up to the clock.
    std::unique_lock<std::mutex> LockCaughtUp();

    // With the lock held:
    void AddVoice(SoundVoice* voice);
    void RemoveVoice(SoundVoice* voice);
    void LoseAllVoices();
    // Applies the DS3D_DEFERRED changes of the listener and of every voice.
    void CommitDeferred();
    std::string SinkDescription() const;

    // The state of the primary buffer, the listener and the device, under the lock.
    DS3DLISTENER listener{};
    DS3DLISTENER deferredListener{};
    bool hasDeferredListener = false;
    LONG primaryVolume = DSBVOLUME_MAX;
    LONG primaryPan = DSBPAN_CENTER;
    WAVEFORMATEX primaryFormat{};
    bool primaryPlaying = false;
    DWORD cooperativeLevel = 0; // 0 until SetCooperativeLevel
    DWORD speakerConfig = 0;

    // Renders `frames` frames of the mix (the device sink's thread calls this).
    void Pull(int16_t* samples, uint32_t frames);

private:
    void CatchUpLocked();
    void RenderLocked(int16_t* samples, uint32_t frames);
    StereoGain GainOf(const SoundVoice& voice) const;

    mutable std::mutex m_mutex;
    std::vector<SoundVoice*> m_voices;
    std::unique_ptr<SoundSink> m_sink;
    std::vector<float> m_mix;      // one block, interleaved stereo
    std::vector<int16_t> m_output; // the same block for a clock-driven sink
    // The clock: nanoseconds of the layer's clock since the mixer started (switching
    // between the system and the test clock starts a new reading without a jump).
    bool m_clockIsTest = false;
    LONGLONG m_lastCounter = 0;
    unsigned long long m_clockNs = 0;
    unsigned long long m_mixedFrames = 0;
    int m_stepListener = 0;
};

} // namespace Platform
