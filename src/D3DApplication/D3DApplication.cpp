#include "Engine/D3DApplication/D3DApplication.h"

#include "RenderToDesktop.h"

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/Power.h"
#include "Platform/Windows/Window.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

CD3DApplication* g_pD3DApp = nullptr;
HINSTANCE g_hInstance = nullptr;

namespace {

constexpr std::string_view kTestingModeSwitch = "/TESTINGMODE=";

// Names of the events an outside screensaver manager may create.
constexpr const char* kStopTimerEventName = "Tarnwick screensaver manager event stop timer";
constexpr const char* kStartTimerEventName = "Tarnwick screensaver manager event start timer";
constexpr const char* kRestartTimerEventName = "Tarnwick screensaver manager event restart timer";
constexpr const char* kMonitorPowerOffEventName = "Tarnwick screensaver manager event monitor power off";

struct TestingModeNumbers {
    int shots = 0;
    int secondsBeforeFirst = 0;
    int secondsBetween = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits at text; false when there is none. A number too
// large for 32 bits is reported through outOfRange.
bool ReadNumber(std::string_view& text, int& value, bool& outOfRange)
{
    if (text.empty() || !IsDigit(text.front()))
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        outOfRange = true;
    text.remove_prefix(static_cast<size_t>(result.ptr - text.data()));
    return true;
}

bool ReadSeparator(std::string_view& text)
{
    if (text.empty() || text.front() != ',')
        return false;
    text.remove_prefix(1);
    return true;
}

// "<digits>,<digits>,<digits>" at the start of text. outOfRange is set when the
// pattern is there but a number does not fit.
bool ReadTestingModeNumbers(std::string_view text, TestingModeNumbers& numbers, bool& outOfRange)
{
    return ReadNumber(text, numbers.shots, outOfRange) && ReadSeparator(text) &&
           ReadNumber(text, numbers.secondsBeforeFirst, outOfRange) && ReadSeparator(text) &&
           ReadNumber(text, numbers.secondsBetween, outOfRange);
}

// The numbers of the first "/TESTINGMODE=<n>,<n>,<n>" in the command line; nothing
// when there is none or one of its numbers does not fit 32 bits.
std::optional<TestingModeNumbers> FindTestingMode(std::string_view commandLine)
{
    for (size_t at = commandLine.find(kTestingModeSwitch); at != std::string_view::npos;
         at = commandLine.find(kTestingModeSwitch, at + 1)) {
        TestingModeNumbers numbers;
        bool outOfRange = false;
        if (!ReadTestingModeNumbers(commandLine.substr(at + kTestingModeSwitch.size()), numbers, outOfRange))
            continue;
        if (outOfRange)
            return std::nullopt;
        return numbers;
    }
    return std::nullopt;
}

void CloseIfOpen(HANDLE& handle)
{
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

} // namespace

CD3DApplication::CD3DApplication(const char* commandLine)
{
    g_pD3DApp = this;
    ParseTestingMode(commandLine != nullptr ? commandLine : "");
    // The frame timer of testing mode advances by fixed steps, so it must be chosen
    // before anything asks for the frame timer.
    if (m_bTestingMode)
        SetDebugTimerMode();
    m_pFrameTimer = GetGlobalTimer();
    OpenManagerEvents();
}

CD3DApplication::~CD3DApplication()
{
    CloseIfOpen(m_hMonitorPowerTimerStopEvent);
    CloseIfOpen(m_hMonitorPowerTimerStartEvent);
    CloseIfOpen(m_hMonitorPowerTimerRestartEvent);
    CloseIfOpen(m_hMonitorPowerOffEvent);
    if (m_hPowerNotify != nullptr) {
        UnregisterPowerSettingNotification(m_hPowerNotify);
        m_hPowerNotify = nullptr;
    }
    if (m_hMonitorDevice != nullptr && m_hMonitorDevice != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hMonitorDevice);
        m_hMonitorDevice = INVALID_HANDLE_VALUE;
    }
    m_pWallpaperFrameTarget.Reset();
    m_pRenderToDesktop.reset();
    m_pWallpaperYuvTarget.Reset();
    if (g_pD3DApp == this)
        g_pD3DApp = nullptr;
}

void CD3DApplication::ParseTestingMode(const char* commandLine)
{
    const std::optional<TestingModeNumbers> numbers = FindTestingMode(commandLine);
    if (!numbers)
        return;
    m_bTestingMode = true;
    m_nShotCount = numbers->shots;
    m_nSecondsBeforeFirstShot = numbers->secondsBeforeFirst;
    m_nSecondsBetweenShots = numbers->secondsBetween;
}

void CD3DApplication::OpenManagerEvents()
{
    // The program sets the timer events and waits on the power-off event.
    m_hMonitorPowerTimerStopEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, kStopTimerEventName);
    m_hMonitorPowerTimerStartEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, kStartTimerEventName);
    m_hMonitorPowerTimerRestartEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, kRestartTimerEventName);
    m_hMonitorPowerOffEvent = OpenEventA(SYNCHRONIZE, FALSE, kMonitorPowerOffEventName);
}

HRESULT CD3DApplication::ConfirmDevice(D3DCAPS9* /*caps*/, DWORD /*behavior*/, D3DFORMAT /*adapterFormat*/)
{
    return 0;
}

void CD3DApplication::Sleep(DWORD milliseconds)
{
    timeBeginPeriod(m_uTimerResolution);
    ::Sleep(milliseconds);
    timeEndPeriod(m_uTimerResolution);
}

LRESULT D3DApplicationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_pD3DApp == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return g_pD3DApp->MsgProc(window, message, wParam, lParam);
}
