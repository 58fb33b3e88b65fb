// Testing mode: the scene in fixed steps of 0.04 s, whatever the real clock does,
// with numbered JPEG shots at chosen scene times, so that two runs give pictures
// that can be compared.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/D3DApplication/Screenshot.h"
#include "Engine/D3DApplication/TestingModeResult.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Windows/Messages.h"

#include <cstdio>
#include <exception>

namespace {

// 25 frames a second of scene time.
constexpr float kTestingFrameStep = 0.04f;
constexpr int kFramesPerSecond = 25;

// Dispatches every waiting message; false once WM_QUIT was taken.
bool DispatchWaitingMessages()
{
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

} // namespace

void ReportTestingModeEnd(const char* reason)
{
    std::fprintf(stderr, "Testing mode: %s\n", reason);
    std::fflush(stderr);
}

int StartUpFailureExitCode(bool testingMode, const char* reason)
{
    if (!testingMode)
        return 0;
    ReportTestingModeEnd(FormatString("%s; no shot was taken", reason).c_str());
    return kTestingModeShotMissing;
}

// Returns 0 after the last shot, 1 when the window was closed, and 2 when a shot
// could not be saved: a capture script must see that a picture is missing, while
// the other shots are still taken.
int CD3DApplication::RunTestingMode()
{
    m_pFrameTimer->SetSpeed(kTestingFrameStep);
    bool shotMissing = false;
    for (int shot = 1; shot <= m_nShotCount; ++shot) {
        const int seconds = shot == 1 ? m_nSecondsBeforeFirstShot : m_nSecondsBetweenShots;
        const long long frames = static_cast<long long>(seconds) * kFramesPerSecond;
        for (long long frame = 0; frame < frames; ++frame) {
            if (!DispatchWaitingMessages()) {
                ReportTestingModeEnd(
                    FormatString("the window was closed before shot %i of %i", shot, m_nShotCount).c_str());
                return kTestingModeWindowClosed;
            }
            RenderFrame();
            PresentFrame();
        }
        // Two more presents, so that the front buffer shows the last frame.
        PresentFrame();
        PresentFrame();
        const std::string fileName = FormatString("%s%.2i.jpg", GetAppName().c_str(), shot);
        try {
            Screenshot(m_dwCurrentMonitor, m_bMultiHead != FALSE, m_pd3dDevice, nullptr, fileName.c_str());
        } catch (const std::exception& error) {
            LogPrintf("%s\n", error.what());
            ReportTestingModeEnd(
                FormatString("shot %s is missing: %s", fileName.c_str(), error.what()).c_str());
            shotMissing = true;
        }
    }
    FinalCleanup();
    return shotMissing ? kTestingModeShotMissing : kTestingModeDone;
}
