// The sound-server sink against a private server started in the sandbox: a null sink
// whose monitor the test records.
#include "Platform/Sound/RecordedTone.h"
#include "Platform/Sound/SoundTestDevice.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this; posix_spawn needs it to pass the environment on.
extern char** environ;

namespace {

using SoundTest::Pcm;
using SoundTest::ScopedEnvironment;

constexpr auto kServerStartCap = std::chrono::seconds(20);

// Returns the full path of the first match in PATH, or an empty string. The full path is needed
// because posix_spawn, unlike posix_spawnp, does not search PATH.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon behind it, so npos is cut to the length. For
        // "/usr/bin:/bin" the ends are 8 and 13; start then becomes 14, and the loop stops.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// A PulseAudio server of the test's own: no configuration of the user, one null sink,
// one socket in the sandbox. Stopped when the object goes.
class PrivateSoundServer {
public:
    PrivateSoundServer(const std::string& program, const TestSupport::TempDir& folder)
        : m_socket(folder / "pulse.sock")
    {
        const std::string home = folder / "home";
        const std::string runtime = folder / "runtime";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        // These have to be set before the spawn, because the child receives the environment as it
        // is at that moment.
        ScopedEnvironment homeVariable("HOME", home);
        ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime);
        ScopedEnvironment pulseRuntime("PULSE_RUNTIME_PATH", runtime);
        const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket;
        // With -n the server loads no startup script, so the two -L modules have to supply both
        // the sink and the socket. Staying in the foreground keeps m_pid the server's own process,
        // and the idle time of -1 stops it from exiting while no client is connected.
        std::vector<std::string> arguments = {program,
                                              "-n",
                                              "--daemonize=no",
                                              "--exit-idle-time=-1",
                                              "--use-pid-file=no",
                                              "--disable-shm=yes",
                                              "--log-target=file:" + folder / "server.log",
                                              "-L",
                                              "module-null-sink sink_name=glimmtest rate=44100",
                                              "-L",
                                              protocol};
        // The pointers refer into `arguments`, which must not change or go away before the spawn.
        // The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // 0 marks a server that never started: Ready then fails at once, and the destructor sends
        // no signal. That matters because kill with pid 0 would hit the test's own process group.
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
    }

    ~PrivateSoundServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Waiting reaps the child and makes sure that the server is gone before the test's
            // folder is, since the folder is declared first and so destroyed last.
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Waits until the server takes connections.
    bool Ready() const
    {
        if (m_pid <= 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + kServerStartCap;
        while (std::chrono::steady_clock::now() < deadline) {
            // The socket file alone is not proof enough. Only a recording stream opened on the
            // monitor shows that the server answers and that the null sink is loaded too. Until
            // then the loop tries again every 50 ms.
            if (std::filesystem::exists(m_socket)) {
                pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, 44100, 2};
                pa_simple* probe =
                    pa_simple_new(Server().c_str(), "probe", PA_STREAM_RECORD, "glimmtest.monitor", "probe",
                                  &sampleFormat, nullptr, nullptr, nullptr);
                if (probe != nullptr) {
                    pa_simple_free(probe);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The address form PulseAudio clients use for a Unix socket. The probe, the recorder and
    // PULSE_SERVER all take it from here, so they reach the same server.
    std::string Server() const { return "unix:" + m_socket; }

private:
    std::string m_socket;
    pid_t m_pid = 0;
};

// Recorded in quarter seconds until the tone has sounded this long without a gap, for
// at most the cap; the measure needs at least the minimum.
constexpr size_t kRecordStepFrames = 44100 / 4;
constexpr size_t kEnoughToneFrames = 44100 / 4;
// 2205 frames or 50 ms, which is 50 periods of the 1000 Hz tone.
constexpr size_t kMinimumToneFrames = 44100 / 20;
// 220500 frames, that is 20 steps of 11025, so a silent sink ends the recording after 20 reads.
constexpr size_t kRecordCapFrames = 44100 * 5;
constexpr int kLeft = 0;
constexpr int kRight = 1;

// Reads the monitor until the left channel holds enough tone without a gap.
std::vector<int16_t> RecordTone(pa_simple* recorder)
{
    std::vector<int16_t> recorded;
    while (SoundTest::FrameCount(recorded) < kRecordCapFrames) {
        const size_t start = recorded.size();
        // Samples are interleaved, so a step needs its frames times the channels. If the read
        // fails, whatever it did not fill stays zero, which counts as silence.
        recorded.resize(start + kRecordStepFrames * SoundTest::kRecordedChannels);
        int error = 0;
        if (pa_simple_read(recorder, recorded.data() + start,
                           kRecordStepFrames * SoundTest::kRecordedChannels * sizeof(int16_t), &error) < 0) {
            ADD_FAILURE() << "reading the monitor failed: " << pa_strerror(error);
            break;
        }
        // The whole recording is measured again after each step, so a tone that begins in the
        // middle of one step and runs on into the next counts as a single stretch.
        if (SoundTest::LongestGapFreeStretch(recorded, kLeft).Frames() >= kEnoughToneFrames)
            break;
    }
    return recorded;
}

// The sink named explicitly, and left to the choice that takes a server when one answers.
class PulseSoundSinkTest : public SoundTest::SoundDeviceFixture,
                           public ::testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(PulseSoundSinkTest, ToneIsRecordedBackFromTheSinksMonitor)
{
    const std::string program = FindProgram("pulseaudio");
    if (program.empty())
        GTEST_SKIP() << "pulseaudio is not installed";
    TestSupport::TempDir folder;
    PrivateSoundServer server(program, folder);
    ASSERT_TRUE(server.Ready()) << TestSupport::ReadFile(folder.Path() / "server.log");
    // Has to be set before OpenDevice, so that the sink connects to the private server and not to
    // one the user is running.
    ScopedEnvironment serverVariable("PULSE_SERVER", server.Server());
    ScopedEnvironment sink("GLIMM_SOUND_SINK", GetParam());

    pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, 44100, 2};
    int error = 0;
    // The recorder is connected before anything plays, so the beginning of the tone cannot be
    // missed.
    pa_simple* recorder =
        pa_simple_new(server.Server().c_str(), "recorder", PA_STREAM_RECORD, "glimmtest.monitor", "monitor",
                      &sampleFormat, nullptr, nullptr, &error);
    ASSERT_NE(recorder, nullptr) << error;

    // Panned to the left, so that a sink that swaps or mixes up the channels fails.
    OpenDevice();
    IDirectSoundBuffer* tone = MakeBuffer(DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPAN, 44100 * 2, Pcm(1));
    Fill(tone, SoundTest::Tone(1000, 44100, 1));
    ASSERT_EQ(tone->SetPan(DSBPAN_LEFT), DS_OK);
    // Looping keeps the tone going for as long as RecordTone needs, whatever the delay before it
    // arrives.
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    const std::vector<int16_t> recorded = RecordTone(recorder);
    pa_simple_free(recorder);
    ReleaseAll();

    const SoundTest::Stretch stretch = SoundTest::LongestGapFreeStretch(recorded, kLeft);
    // The limit is lower than the length at which RecordTone stops early. A recording that ran to
    // its cap with gaps can still be measured if 50 ms of it are unbroken.
    ASSERT_GE(stretch.Frames(), kMinimumToneFrames)
        << "the left channel never sounded 50 ms without a gap in " << SoundTest::FrameCount(recorded)
        << " frames";
    EXPECT_NEAR(SoundTest::ToneFrequency(recorded, kLeft, stretch), 1000.0, 5.0);
    // The right channel is checked over the same frames in which the left one sounds, so silence
    // before or after the tone cannot make this pass.
    EXPECT_LT(SoundTest::PeakLevel(recorded, kRight, stretch), SoundTest::kSoundingLevel)
        << "the right channel is silent while the left one sounds";
}

// Runs the same test twice, once with the sink given by name and once without a name.
INSTANTIATE_TEST_SUITE_P(NamedOrChosen, PulseSoundSinkTest,
                         ::testing::Values(std::optional<std::string>("pulse"), std::nullopt));

} // namespace
