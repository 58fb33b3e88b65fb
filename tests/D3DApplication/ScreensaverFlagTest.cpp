// Once start-up has told the system a screensaver runs, every way out of the
// process tells it the screensaver stopped.
#include "Platform/ChildProcessHelper.h"
#include "StartupTestSupport.h"

namespace {

using D3DAppTest::StartupApp;

constexpr UINT kFlagNotSet = 3;

bool ScreensaverRunning()
{
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

// The child starts the screensaver and leaves through ExitProcess, as testing mode
// and a failed start do.
void StartScreensaverThenExitProcess()
{
    auto application = std::make_unique<StartupApp>();
    if (application->Create(nullptr) != 0)
        ExitProcess(kFlagNotSet + 1);
    ExitProcess(ScreensaverRunning() ? 0 : kFlagNotSet);
}

const TestSupport::ChildProcessBody kStartScreensaverChild("StartScreensaverThenExitProcess",
                                                           StartScreensaverThenExitProcess);

TEST(ScreensaverFlagTest, AProcessThatEndsThroughExitProcessClearsTheFlag)
{
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("StartScreensaverThenExitProcess");
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u) << "the child saw the flag set";
    EXPECT_FALSE(ScreensaverRunning());
}

} // namespace
