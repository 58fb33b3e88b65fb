#include "Platform/Sound/SoundSink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Platform {
namespace {

// 10 ms of the mix per write; the server's target latency is a few of those.
constexpr uint32_t kFramesPerWrite = kMixRate / 100;
constexpr uint32_t kTargetLatencyBytes = kMixRate / 20 * kMixChannels * 2;

// One blocking playback stream fed by a thread of its own: the thread takes 10 ms of
// the mix, then waits in the write until the server has room for it.
class PulseSoundSink final : public SoundSink {
public:
    explicit PulseSoundSink(pa_simple* stream) : m_stream(stream) {}
    ~PulseSoundSink() override
    {
        Stop();
        pa_simple_free(m_stream);
    }

    std::string Description() const override { return "Sound server output"; }
    bool ClockDriven() const override { return false; }

    void Start(MixSource source) override
    {
        Stop();
        m_stop = false;
        m_thread = std::thread([this, source = std::move(source)] { Run(source); });
    }

    void Stop() override
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run(const MixSource& source)
    {
        std::vector<int16_t> samples(kFramesPerWrite * kMixChannels);
        while (!m_stop) {
            source(samples.data(), kFramesPerWrite);
            int error = 0;
            if (pa_simple_write(m_stream, samples.data(), samples.size() * sizeof(int16_t), &error) < 0)
                return; // the server went away: the mix stops where it is
        }
    }

    pa_simple* m_stream;
    std::atomic<bool> m_stop{true};
    std::thread m_thread;
};

// How long the probe waits for a server to answer.
constexpr int kProbeSteps = 2000;
constexpr auto kProbeStep = std::chrono::milliseconds(1);

} // namespace

bool SoundServerAnswers()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Glimm Wyldra");
    bool answered = false;
    // Never starts a server of its own: only one that runs already counts.
    if (context != nullptr && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (int step = 0; step < kProbeSteps; ++step) {
            if (pa_mainloop_iterate(loop, 0, nullptr) < 0)
                break;
            const pa_context_state_t state = pa_context_get_state(context);
            answered = state == PA_CONTEXT_READY;
            if (answered || !PA_CONTEXT_IS_GOOD(state))
                break;
            std::this_thread::sleep_for(kProbeStep);
        }
        pa_context_disconnect(context);
    }
    if (context != nullptr)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return answered;
}

std::unique_ptr<SoundSink> OpenPulseSoundSink()
{
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = kMixRate;
    sampleFormat.channels = kMixChannels;
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = kTargetLatencyBytes;
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Glimm Wyldra", PA_STREAM_PLAYBACK, nullptr,
                                      "Sound effects and music", &sampleFormat, nullptr, &attributes, &error);
    if (stream == nullptr)
        return nullptr;
    return std::make_unique<PulseSoundSink>(stream);
}

} // namespace Platform
