/*
 * Turns the playing voices into one 16-bit stereo stream and decides when each stretch of it is
 * made. For a clock-driven sink, LockCaughtUp converts elapsed counter time into a frame total and
 * renders or skips whatever is still owed; otherwise Pull renders on request. Both paths meet in
 * RenderLocked, which sums the voices as floats and clamps only at the end. A registry with a lock
 * of its own lets LoseAllSoundBuffers reach the live mixers; its lock is taken before a mixer's,
 * not after.
 */
#include "Platform/Sound/SoundMixer.h"

#include "Platform/Sound/SoundSpatial.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Win32/Time.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Platform {
namespace {

constexpr uint32_t kBlockFrames = 1024;
constexpr unsigned long long kNanosecondsPerCount = 100; // the performance counter runs at 10 MHz
constexpr unsigned long long kNanosecondsPerSecond = 1'000'000'000;

// Every live mixer, for LoseAllSoundBuffers.
struct MixerRegistry {
    std::mutex mutex;
    std::set<SoundMixer*> mixers;
};

MixerRegistry& GetMixerRegistry()
{
    static MixerRegistry registry;
    return registry;
}

LONGLONG ReadCounter()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Whole seconds are split off first so that the product with the rate cannot overflow as the
// running time grows: 1,500,000,000 ns gives 44,100 + 22,050 = 66,150 frames.
unsigned long long FramesIn(unsigned long long nanoseconds)
{
    return nanoseconds / kNanosecondsPerSecond * kMixRate +
           nanoseconds % kNanosecondsPerSecond * kMixRate / kNanosecondsPerSecond;
}

int16_t ToSample(float value)
{
    return static_cast<int16_t>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

DS3DLISTENER DefaultListener()
{
    DS3DLISTENER listener{};
    listener.dwSize = sizeof(DS3DLISTENER);
    // Facing +z with +y up makes the right axis +x; position and velocity stay at zero.
    listener.vOrientFront = {0.0f, 0.0f, 1.0f};
    listener.vOrientTop = {0.0f, 1.0f, 0.0f};
    listener.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    listener.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    listener.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return listener;
}

} // namespace

SoundMixer::SoundMixer(std::unique_ptr<SoundSink> sink) : m_sink(std::move(sink))
{
    listener = DefaultListener();
    // The documented start-up format of a primary buffer.
    primaryFormat = {WAVE_FORMAT_PCM, 2, 22050, 22050 * 2, 2, 8, 0};
    m_mix.resize(kBlockFrames * kMixChannels);
    m_output.resize(kBlockFrames * kMixChannels);
    m_clockIsTest = TestClock::IsEnabled();
    m_lastCounter = ReadCounter();
    {
        MixerRegistry& registry = GetMixerRegistry();
        std::lock_guard lock(registry.mutex);
        registry.mixers.insert(this);
    }
    // Hooked up last, so that a callback finds the block buffers sized and the counter baseline
    // set.
    if (m_sink->ClockDriven())
        m_stepListener = TestClock::AddStepListener([this] { LockCaughtUp(); });
    else
        m_sink->Start([this](int16_t* samples, uint32_t frames) { Pull(samples, frames); });
}

SoundMixer::~SoundMixer()
{
    // Both callbacks hold a raw `this`, so they must be detached before the members go. After an
    // earlier ShutDown this finds no listener and no sink and does nothing.
    ShutDown();
    MixerRegistry& registry = GetMixerRegistry();
    std::lock_guard lock(registry.mutex);
    registry.mixers.erase(this);
}

void SoundMixer::ShutDown()
{
    // Neither of these may run under the mixer's lock: both wait for a call that takes it.
    if (m_stepListener != 0) {
        TestClock::RemoveStepListener(m_stepListener);
        m_stepListener = 0;
    }
    // Moving the sink out under the lock makes later catch-ups return early, while the local keeps
    // it alive until Stop has returned.
    std::unique_ptr<SoundSink> sink;
    {
        auto lock = LockCaughtUp();
        sink = std::move(m_sink);
    }
    if (sink != nullptr)
        sink->Stop();
}

std::unique_lock<std::mutex> SoundMixer::LockCaughtUp()
{
    // The mutex is not recursive: a thread still holding the returned lock must not call this or
    // Pull on the same mixer.
    std::unique_lock lock(m_mutex);
    CatchUpLocked();
    return lock;
}

void SoundMixer::CatchUpLocked()
{
    if (m_sink == nullptr || !m_sink->ClockDriven())
        return;
    const bool isTest = TestClock::IsEnabled();
    const LONGLONG counter = ReadCounter();
    // Readings of two clocks cannot be subtracted, and a backward step would become a huge
    // unsigned difference. The frame totals stay as they are, so the mix goes on from where it
    // was.
    if (isTest != m_clockIsTest || counter < m_lastCounter) {
        m_clockIsTest = isTest; // another clock: go on from its reading
        m_lastCounter = counter;
        return;
    }
    m_clockNs += static_cast<unsigned long long>(counter - m_lastCounter) * kNanosecondsPerCount;
    m_lastCounter = counter;
    // Derived from the total time, not from this step alone, so that rounding does not add up: ten
    // steps of 1 ms reach 441 frames, where ten separate roundings would give 440.
    const unsigned long long due = FramesIn(m_clockNs);
    if (due <= m_mixedFrames)
        return;
    unsigned long long frames = due - m_mixedFrames;
    m_mixedFrames = due;
    // Without a listener for the samples, the whole span is skipped in one go per voice. The loop
    // below needs blocks because the buffers hold 1,024 frames: 2,500 frames go out as 1,024,
    // 1,024 and 452.
    if (!m_sink->WantsSamples()) {
        for (SoundVoice* voice : m_voices)
            voice->Skip(frames, kMixRate);
        return;
    }
    while (frames > 0) {
        const auto block = static_cast<uint32_t>(std::min<unsigned long long>(frames, kBlockFrames));
        RenderLocked(m_output.data(), block);
        m_sink->Write(m_output.data(), block);
        frames -= block;
    }
}

void SoundMixer::Pull(int16_t* samples, uint32_t frames)
{
    // The sink's own requests set the pace here, so the plain lock is taken without a catch-up.
    std::lock_guard lock(m_mutex);
    while (frames > 0) {
        const uint32_t block = std::min(frames, kBlockFrames);
        RenderLocked(samples, block);
        samples += block * kMixChannels;
        frames -= block;
    }
}

StereoGain SoundMixer::GainOf(const SoundVoice& voice) const
{
    // Multiplying amplitudes adds the decibels: -600 on both the voice and the primary buffer
    // gives about 0.501 x 0.501 = 0.251.
    const float level = VolumeToAmplitude(voice.volume) * VolumeToAmplitude(primaryVolume);
    StereoGain gain{level, level};
    if ((voice.flags & DSBCAPS_CTRL3D) != 0) {
        const StereoGain placed =
            SpatialGain(voice.params, listener, (voice.flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0);
        gain.left *= placed.left;
        // Pan only lowers the opposite side: 1000 leaves the right alone and scales the left by
        // about 0.316. A 3-D voice ignores its own pan, but the primary pan below still applies to
        // it.
        gain.right *= placed.right;
    } else if (voice.pan > 0) {
        gain.left *= VolumeToAmplitude(-voice.pan);
    } else if (voice.pan < 0) {
        gain.right *= VolumeToAmplitude(voice.pan);
    }
    if (primaryPan > 0)
        gain.left *= VolumeToAmplitude(-primaryPan);
    else if (primaryPan < 0)
        gain.right *= VolumeToAmplitude(primaryPan);
    return gain;
}

// Needs the lock held and at most kBlockFrames frames, the size of m_mix.
void SoundMixer::RenderLocked(int16_t* samples, uint32_t frames)
{
    std::fill_n(m_mix.begin(), frames * kMixChannels, 0.0f);
    for (SoundVoice* voice : m_voices) {
        if (voice->playing)
            voice->MixInto(m_mix.data(), frames, kMixRate, GainOf(*voice));
    }
    for (uint32_t i = 0; i < frames * kMixChannels; ++i)
        samples[i] = ToSample(m_mix[i]);
}

void SoundMixer::AddVoice(SoundVoice* voice)
{
    m_voices.push_back(voice);
}

void SoundMixer::RemoveVoice(SoundVoice* voice)
{
    // The list holds raw pointers that every render follows, so a voice must be taken out before
    // it is destroyed.
    std::erase(m_voices, voice);
}

void SoundMixer::LoseAllVoices()
{
    for (SoundVoice* voice : m_voices) {
        voice->lost = true;
        voice->playing = false;
    }
}

void SoundMixer::CommitDeferred()
{
    // The whole structure is replaced, so a deferred copy must hold complete parameters and not
    // just the changed ones.
    if (hasDeferredListener)
        listener = deferredListener;
    hasDeferredListener = false;
    for (SoundVoice* voice : m_voices) {
        if (voice->hasDeferred)
            voice->params = voice->deferred;
        voice->hasDeferred = false;
    }
}

std::string SoundMixer::SinkDescription() const
{
    return m_sink != nullptr ? m_sink->Description() : "Closed output";
}

void LoseAllSoundBuffers()
{
    MixerRegistry& registry = GetMixerRegistry();
    // Held through the loop, this keeps a mixer from finishing its destructor, which needs the
    // same lock to leave the set.
    std::lock_guard lock(registry.mutex);
    for (SoundMixer* mixer : registry.mixers) {
        auto mixerLock = mixer->LockCaughtUp();
        mixer->LoseAllVoices();
    }
}

} // namespace Platform
