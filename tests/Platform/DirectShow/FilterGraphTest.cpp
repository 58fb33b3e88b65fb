/*
 * Renders small audio files through a DirectShow filter graph and checks playback position,
 * completion, volume and error codes. One graph object is reached through five interfaces, so what
 * one changes, such as running or seeking, is visible through the others. Time-dependent checks
 * use a test clock, which lets waits finish at exact positions without real delays. Hooks can log
 * calls and make one fail.
 */
#include "Platform/DirectShow/FilterGraph.h"

#include "Platform/DirectShow.h"
#include "Platform/DirectShow/DirectShowTestHooks.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/Com.h"
#include "Platform/Win32/TestClock.h"

#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Widens byte by byte, which is right only for ASCII paths.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class FilterGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM has to be ready before CoCreateInstance. S_OK also means that this thread had not
        // initialised it already, which would give S_FALSE.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        for (const char* name :
             {"TONE_440.MP3", "TONE_440.FLAC", "TONE_440.OPUS", "MUSIC_HALF.WAV", "NOT_MUSIC.MP3"})
            ASSERT_TRUE(TestSupport::WriteResourceToFile(name, folder.Path() / name)) << name;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        // Each successful query adds a reference to the same graph, so each needs its own Release.
        ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
    }
    void TearDown() override
    {
        // Interfaces are released before CoUninitialize. Any of them is null if SetUp stopped
        // early.
        for (IUnknown* object : std::initializer_list<IUnknown*>{audio, position, events, control, graph}) {
            if (object != nullptr)
                object->Release();
        }
        Platform::DirectShowTestHooks::Reset();
        CoUninitialize();
    }
    HRESULT Render(const std::string& name)
    {
        return graph->RenderFile(Wide(folder / name).c_str(), nullptr);
    }
    double Position()
    {
        // The impossible start value makes a call that wrote nothing stand out.
        REFTIME time = -1;
        EXPECT_EQ(position->get_CurrentPosition(&time), S_OK);
        return time;
    }

    // Destroyed with the fixture, after TearDown, so the graph is gone before its files are
    // deleted.
    TestSupport::TempDir folder;
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    IMediaPosition* position = nullptr;
    IBasicAudio* audio = nullptr;
};

TEST_F(FilterGraphTest, AnAudioGraphHasNoVideoWindow)
{
    // A non-null start proves that the refused query clears the pointer.
    void* window = reinterpret_cast<void*>(1);
    EXPECT_EQ(graph->QueryInterface(IID_IVideoWindow, &window), E_NOINTERFACE);
    EXPECT_EQ(window, nullptr);
    // Passing the graph as outer object asks for aggregation, which the class refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, graph, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &window),
              CLASS_E_NOAGGREGATION);
}

TEST_F(FilterGraphTest, RendersTheFormatsLibsndfileDecodes)
{
    // The duration matters only for rows that succeed. All rows use the same graph, so files are
    // rendered into it one after another, the failing ones last.
    const struct {
        const char* name;
        HRESULT result;
        double duration;
    } cases[] = {
        {"TONE_440.MP3", S_OK, 1.0},
        {"TONE_440.FLAC", S_OK, 1.0},
        {"TONE_440.OPUS", S_OK, 1.0},
        {"MUSIC_HALF.WAV", S_OK, 0.5},
        {"NOT_MUSIC.MP3", VFW_E_UNSUPPORTED_STREAM, 0},
        {"missing.mp3", VFW_E_NOT_FOUND, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Render(c.name), c.result) << c.name;
        if (c.result != S_OK)
            continue;
        REFTIME duration = 0;
        ASSERT_EQ(position->get_Duration(&duration), S_OK);
        EXPECT_NEAR(duration, c.duration, 0.06) << c.name << ": an encoder may pad a frame";
    }
}

TEST_F(FilterGraphTest, WaitForCompletionFollowsTheClockAndTheState)
{
    // Replaces real time for this test. Waiting moves the clock on: a 200 ms wait leaves the
    // position near 0.2 s.
    Platform::TestClock::Scope clock;
    ASSERT_EQ(Render("MUSIC_HALF.WAV"), S_OK);
    LONG code = -1;
    EXPECT_EQ(events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE) << "not running";

    ASSERT_EQ(control->Run(), S_OK);
    // A timeout gives E_ABORT and sets the code to 0, while the graph keeps running.
    EXPECT_EQ(events->WaitForCompletion(200, &code), E_ABORT);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(Position(), 0.2, 0.011);

    EXPECT_EQ(events->WaitForCompletion(INFINITE, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // The first wait used 200 ms and the second needed only the remaining 300 ms of the
    // half-second file, even with an infinite timeout.
    EXPECT_NEAR(timeGetTime(), 500, 10);
    EXPECT_DOUBLE_EQ(Position(), 0.5) << "a completed graph stands at its end";

    // Seeking a completed running graph plays it again.
    ASSERT_EQ(position->put_CurrentPosition(0.25), S_OK);
    Platform::TestClock::Advance(100);
    // 0.25 s plus 100 ms of running gives 0.35 s.
    EXPECT_NEAR(Position(), 0.35, 0.011);
    ASSERT_EQ(control->Pause(), S_OK);
    Platform::TestClock::Advance(100);
    EXPECT_NEAR(Position(), 0.35, 0.011) << "paused";
    // A paused graph can't complete, so the wait is refused rather than left to time out.
    EXPECT_EQ(events->WaitForCompletion(100, &code), VFW_E_WRONG_STATE);
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_NEAR(Position(), 0.35, 0.011) << "Stop keeps the position";
}

TEST_F(FilterGraphTest, VolumeIsHundredthsOfADecibelUpToZero)
{
    ASSERT_EQ(Render("TONE_440.FLAC"), S_OK);
    // Both values lie one step outside the valid range of -10000 to 0.
    for (LONG wrong : {-10001L, 1L})
        EXPECT_EQ(audio->put_Volume(wrong), E_INVALIDARG) << wrong;
    // -1505 is 15.05 dB of attenuation. An uneven value would expose rounding when it is read
    // back.
    ASSERT_EQ(audio->put_Volume(-1505), S_OK);
    LONG volume = 0;
    ASSERT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -1505);
}

TEST_F(FilterGraphTest, CallLogAndInjectedFailures)
{
    Platform::DirectShowTestHooks::EnableCallLog();
    // The failure waits for the named call, so RenderFile goes through first. It is used up by one
    // Run, and the next succeeds.
    Platform::DirectShowTestHooks::FailNext("Run", E_FAIL);
    ASSERT_EQ(Render("TONE_440.FLAC"), S_OK);
    EXPECT_EQ(control->Run(), E_FAIL);
    EXPECT_EQ(control->Run(), S_OK);
    EXPECT_EQ(audio->put_Volume(-600), S_OK);
    const auto log = Platform::DirectShowTestHooks::CallLog();
    // RenderFile, two Runs and put_Volume make four entries: the call that failed is logged as
    // well.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "RenderFile(" + (folder / "TONE_440.FLAC") + ")");
    EXPECT_EQ(log[3], "put_Volume(-600)");
}

} // namespace
