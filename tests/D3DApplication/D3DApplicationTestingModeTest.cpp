// Testing mode: frames in fixed steps, numbered shots in the working folder, the
// end through the window, and a shot that cannot be saved.
#include "Platform/ChildProcessHelper.h"
#include "StartupTestSupport.h"

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Windows/Messages.h"
#include "support/TestSandbox.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;
using Platform::D3D9Call;

// A D3DCOLOR is laid out as alpha, red, green, blue from the top byte down: red 0x33, green 0x66,
// blue 0xCC. Three different channel values make a swapped channel order visible in the saved
// picture.
constexpr D3DCOLOR kClearColor = 0xFF3366CC;

// Clears every frame to one colour and writes down the frame timer's time.
class TestingApp : public StartupApp {
public:
    using StartupApp::StartupApp;

    // One entry is added per call, so the size of frameTimes is also the number of frames
    // rendered. Presenting is left to the caller, which is why frames and presents can be counted
    // separately.
    HRESULT Render() override
    {
        frameTimes.push_back(m_pFrameTimer->GetTime());
        m_pd3dDevice->BeginScene();
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColor, 1.0f, 0);
        m_pd3dDevice->EndScene();
        return 0;
    }
    // Counted and not just flagged, so that a second cleanup shows up as 2.
    HRESULT OnFinalCleanup() override
    {
        ++finalCleanups;
        return 0;
    }

    std::vector<double> frameTimes;
    int finalCleanups = 0;
};

// The current folder belongs to the whole process. It is changed for the lifetime of this object
// and put back by the destructor; copying is deleted because a copy would put the folder back a
// second time, at some other moment.
class ScopedWorkingFolder {
public:
    // m_Old is initialised before the body runs, so it holds the folder that was current before
    // the change.
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) : m_Old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(m_Old); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path m_Old;
};

class TestingModeTest : public StartupFixture {
protected:
    // Started full screen on one monitor (1280x720 unless a test makes it smaller),
    // ready for Run.
    TestingApp& StartedApp(const char* commandLine)
    {
        auto created = std::make_unique<TestingApp>(commandLine);
        TestingApp& result = *created;
        // Ownership goes to the fixture, but the object itself does not move, so the reference
        // taken above stays valid for the test.
        app = std::move(created);
        result.windowed = FALSE;
        EXPECT_EQ(result.Create(nullptr), 0);
        // Logging starts after Create and from an empty log, so the counts in the tests cover Run
        // and not the start-up calls.
        Platform::GetD3D9TestHooks().EnableCallLog();
        Platform::GetD3D9TestHooks().ClearCallLog();
        return result;
    }

    // How many presents came before each front-buffer read.
    static std::vector<size_t> PresentsBeforeEachShot()
    {
        // The count runs on across shots and is not reset, so each entry is a total since the log
        // was cleared. Presents after the last shot do not appear in the result.
        std::vector<size_t> result;
        size_t presents = 0;
        for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog()) {
            if (record.call == D3D9Call::Present)
                ++presents;
            if (record.call == D3D9Call::GetFrontBufferData)
                result.push_back(presents);
        }
        return result;
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder.Path() / name); }

    // The order of these two members matters. The working folder is built from this path, and
    // since members are destroyed in reverse, the process leaves the folder before the folder
    // object goes away.
    TestSupport::TempDir folder;
    ScopedWorkingFolder working{folder.Path()};
};

TEST_F(TestingModeTest, ShotsComeAtTheirSceneTimesAndTheRunEndsCleanedUp)
{
    UseMonitors({D3DAppTest::Monitor(0, 60, 160, 120)});
    TestingApp& application = StartedApp("/TESTINGMODE=2,4,3");
    EXPECT_EQ(application.Run(), 0);

    // The times are scene time: (4 + 3) * 25 = 175 frames of 1 / 25 = 0.04 s each, however long
    // the run really takes.
    ASSERT_EQ(application.frameTimes.size(), 175u) << "4 s and 3 s at 25 frames a second";
    for (size_t frame = 1; frame < application.frameTimes.size(); ++frame)
        ASSERT_NEAR(application.frameTimes[frame] - application.frameTimes[frame - 1], 0.04, 1e-6) << frame;
    // The first shot comes after 4 * 25 = 100 frames plus 2 extra presents, 102 in total. The
    // second adds 3 * 25 = 75 frames and again 2 presents: 102 + 75 + 2 = 179.
    EXPECT_EQ(PresentsBeforeEachShot(), (std::vector<size_t>{102, 179}))
        << "each shot after its frames and two more presents";
    EXPECT_EQ(application.finalCleanups, 1);
    // Run itself released the device; the application object is still alive at this point.
    EXPECT_EQ(application.m_pd3dDevice, nullptr);
    EXPECT_FALSE(application.m_bReady);
    EXPECT_TRUE(Exists("Undefined01.jpg"));
    EXPECT_TRUE(Exists("Undefined02.jpg"));
    EXPECT_FALSE(Exists("Undefined03.jpg"));
}

TEST_F(TestingModeTest, AShotIsAJpegOfTheDisplayModeShowingTheLastFrame)
{
    TestingApp& application = StartedApp("/TESTINGMODE=1,1,0");
    ASSERT_EQ(application.Run(), 0);
    const std::string file = TestSupport::ReadFile(folder.Path() / "Undefined01.jpg");
    Platform::DecodedImage image;
    std::string error;
    ASSERT_TRUE(Platform::DecodeJpeg(reinterpret_cast<const BYTE*>(file.data()), file.size(), image, error))
        << error;
    EXPECT_EQ(image.width, 1280u);
    EXPECT_EQ(image.height, 720u);
    const std::vector<BYTE>& pixels = image.Surface(0, 0).bytes; // B, G, R, A
    int worst = 0;
    // Channel 0 is blue in the decoded bytes and also the low byte of the colour, so shifting by 8
    // * channel pairs them: 0 gives 0xCC, 1 gives 0x66, 2 gives 0x33. Alpha is left out because
    // JPEG does not store it. The bound i + 3 keeps the last pixel read whole.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel)
            worst = std::max(worst,
                             std::abs(int(pixels[i + channel]) - int((kClearColor >> (8 * channel)) & 0xFF)));
    EXPECT_LE(worst, 4) << "the clear colour within JPEG error";
}

// A shot count of 0 is still a valid testing mode. Run has nothing to present but must go through
// the same cleanup and report success.
TEST_F(TestingModeTest, NoShotsRenderNothing)
{
    TestingApp& application = StartedApp("/TESTINGMODE=0,5,5");
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.frameTimes.empty());
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Present), 0u);
    EXPECT_EQ(application.finalCleanups, 1);
}

// With 0 seconds no frame is rendered, yet the two presents before the front-buffer read still
// happen. The 9 seconds between shots have no effect, as there is no second shot.
TEST_F(TestingModeTest, NoSecondsBeforeTheFirstShotTakeItAfterTheTwoPresents)
{
    TestingApp& application = StartedApp("/TESTINGMODE=1,0,9");
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.frameTimes.empty());
    EXPECT_EQ(PresentsBeforeEachShot(), std::vector<size_t>{2});
    EXPECT_TRUE(Exists("Undefined01.jpg"));
}

TEST_F(TestingModeTest, ClosingTheWindowEndsWithOneAtTheNextMessageCheck)
{
    TestingApp& application = StartedApp("/TESTINGMODE=2,4,3");
    // Posted, not sent: the message waits in the queue until Run looks for messages, which has to
    // happen before the first frame for frameTimes to stay empty.
    PostMessageA(application.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(application.Run(), 1);
    EXPECT_TRUE(application.frameTimes.empty());
    EXPECT_EQ(application.finalCleanups, 1) << "the close sequence cleaned up";
    EXPECT_FALSE(Exists("Undefined01.jpg"));
    // The close sequence has already dealt with the window, so both copies of its handle are
    // cleared before the fixture tears the application down.
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(TestingModeTest, AShotThatCannotBeSavedIsLoggedAndTheOthersAreStillTaken)
{
    // A folder where the first shot's file should go.
    std::filesystem::create_directory(folder.Path() / "Undefined01.jpg");
    UseMonitors({D3DAppTest::Monitor(0, 60, 160, 120)});
    // The first shot is due at once and fails on the folder's name. The run then goes on for 1 s,
    // which is 25 frames, to the second shot. Stopping at the failure would leave frameTimes
    // empty.
    TestingApp& application = StartedApp("/TESTINGMODE=2,0,1");
    // Constructed before Run, so that NewText covers what the run writes.
    LogWatch log;
    EXPECT_EQ(application.Run(), 2) << "a capture script sees that a shot is missing";
    EXPECT_NE(
        log.NewText().find("Function \"Screenshot\": The file \"Undefined01.jpg\" could not be created.\n"),
        std::string::npos)
        << log.NewText();
    EXPECT_TRUE(Exists("Undefined02.jpg"));
    EXPECT_EQ(application.frameTimes.size(), 25u);
    EXPECT_EQ(application.finalCleanups, 1);
}

// The child starts the screensaver in testing mode, runs it and leaves the way the
// program entry does.
void RunTestingModeAndExit()
{
    // Zero shots let Run return without rendering. ExitProcess does not unwind the stack, so this
    // unique_ptr never destroys the application, and the flag has to be cleared without help from
    // its destructor.
    auto application = std::make_unique<StartupApp>("/TESTINGMODE=0,0,0");
    if (application->Create(nullptr) != 0)
        ExitProcess(3);
    // Starts as FALSE so that a query that writes nothing ends in exit code 4 and does not pass as
    // a running screensaver.
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    if (!running)
        ExitProcess(4);
    ExitProcess(static_cast<UINT>(application->Run()));
}

// The name given here must match the one passed to StartChild below; it is how the child process
// finds the body to run.
const TestSupport::ChildProcessBody kTestingModeChild("RunTestingModeAndExit", RunTestingModeAndExit);

TEST(TestingModeProcessTest, AScreensaverInTestingModeLeavesTheFlagClearedWhenItEnds)
{
    // Cleared first, so that a flag left set earlier cannot be mistaken for one the child set.
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("RunTestingModeAndExit");
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u) << "3: no start, 4: the flag was never set";
    // Starts as TRUE, the failing value, so that the query has to write FALSE for the test to
    // pass.
    BOOL running = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running);
}

} // namespace
