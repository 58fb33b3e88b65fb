// The hot-key list, on the loading screen and as fading help over the scene, and
// the monitor's aspect ratio.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Utils/System/SaturatingCast.h"

namespace {

// Two uses: the first line's display time, and the timer value past which a press of the help key
// shows the list again.
constexpr float kHelpDuration = 7.0f;
constexpr float kHelpLineDelay = 0.1f;
// A later line starts 0.1 later but lasts 0.25 less, so delay plus duration falls by 0.15 per
// line: 7.0 for the first line, 0.1 + 6.75 = 6.85 for the second.
constexpr float kHelpLineShortening = 0.25f;

// "MonitorAspectRatio" choices; kAspectFromDisplayMode reads the monitor's mode.
constexpr float kAspectRatios[] = {1.25f, 4.0f / 3.0f, 16.0f / 9.0f, 1.6f, 0.0f, 7.0f / 3.0f};
// Index of the 0.0f entry in kAspectRatios. GetMonitorAspectRatio branches on it before it indexes
// the table, so the constant and the position of that entry must stay in step.
constexpr int kAspectFromDisplayMode = 4;

// Keeps the low eight bits instead of clamping, so 300 becomes 44 and 256 becomes 0. A missing
// tuning value gives 0.
int ColorChannel(const float* value)
{
    return value != nullptr ? SaturatingCast<int>(*value) & 255 : 0;
}

} // namespace

// Takes x, y and step in unscaled layout units and returns the scaled line step. The lines are
// just queued in m_Text; the caller has to call m_Text.Draw, as DrawLoadingFrame does.
int CScreensaverApp::DrawHotKeyList(D3DCOLOR color, int x, int y, int step)
{
    const int keyX = static_cast<int>(static_cast<float>(x) * m_fWidthScale);
    // The help column starts 20 layout units right of the key column. With x = 37 and a width
    // scale of 1.5, keyX is 55 (55.5 cut off) and helpX is 30 + 55 = 85.
    const int helpX = static_cast<int>(20.0f * m_fWidthScale + static_cast<float>(keyX));
    int lineY = static_cast<int>(static_cast<float>(y) * m_fHeightScale);
    const int lineStep = static_cast<int>(static_cast<float>(step) * m_fHeightScale + 2.0f * GetTextScale());
    const D3DXCOLOR textColor(color);
    for (const HotKeyEntry& entry : m_HotKeys) {
        // A hot key registered without a name or a help text still works but takes no line, and
        // lineY does not advance for it.
        if (entry.keyName.empty() || entry.helpText.empty())
            continue;
        m_Text.AddTextAligned(entry.keyName.c_str(), static_cast<float>(keyX), static_cast<float>(lineY),
                              0.0f, 1.0f, textColor, m_fDefaultTextScale);
        m_Text.AddTextAligned(entry.helpText.c_str(), static_cast<float>(helpX), static_cast<float>(lineY),
                              0.0f, 1.0f, textColor, m_fDefaultTextScale);
        lineY += lineStep;
    }
    return lineStep;
}

void CScreensaverApp::ShowHotKeyHelp()
{
    CMessageList& messages = CMessageList::GetInstance();
    const auto t = static_cast<float>(m_HelpTimer.GetTime());
    // Past kHelpDuration the earlier lines have run out, so a press starts a new list;
    // m_bShowHelpNow forces that regardless of the timer.
    if (m_bShowHelpNow || t > kHelpDuration) {
        m_bShowHelpNow = false;
        const int keyX = static_cast<int>(37.0f * m_fWidthScale);
        const int helpX = static_cast<int>(20.0f * m_fWidthScale + static_cast<float>(keyX));
        int lineY = static_cast<int>(100.0f * m_fHeightScale);
        const int lineStep = static_cast<int>(15.0f * m_fHeightScale + 2.0f * GetTextScale());
        const D3DXCOLOR color(D3DCOLOR_ARGB(255, ColorChannel(m_Tuning.GetValuePtr("LogoColorR")),
                                            ColorChannel(m_Tuning.GetValuePtr("LogoColorG")),
                                            ColorChannel(m_Tuning.GetValuePtr("LogoColorB"))));
        float delay = 0.0f;
        float duration = kHelpDuration;
        for (const HotKeyEntry& entry : m_HotKeys) {
            if (entry.keyName.empty() || entry.helpText.empty())
                continue;
            messages.Add(entry.keyName, static_cast<float>(keyX), static_cast<float>(lineY), color,
                         m_fDefaultTextScale, delay, duration);
            messages.Add(entry.helpText, static_cast<float>(helpX), static_cast<float>(lineY), color,
                         m_fDefaultTextScale, delay, duration);
            lineY += lineStep;
            delay += kHelpLineDelay;
            duration -= kHelpLineShortening;
        }
        // Both values are one step past the last line: after three lines they hold 0.3 and 6.25,
        // while the third line was added with 0.2 and 6.5.
        m_fLastHelpDelay = delay;
        m_fLastHelpDuration = duration;
        m_HelpTimer.SetTime(0.0f);
        return;
    }
    // Still on screen: every line goes straight into its fade-out.
    const float fadeIn = messages.m_fFadeIn;
    const float fadeOut = messages.m_fFadeOut;
    // Acts between the end of the last fade-in and the start of the fade-out; a press outside that
    // span changes nothing. With three lines and both fades at 0.5, the span is 0.8 < t < 6.05.
    if (t > fadeIn + m_fLastHelpDelay && t < m_fLastHelpDuration + m_fLastHelpDelay - fadeOut) {
        // The display time left before the fade-out. Continuing that example, t = 2 gives 6.25 -
        // 1.2 - 0.5 = 4.55.
        const float c = m_fLastHelpDuration - (t - (fadeIn + m_fLastHelpDelay)) - fadeOut;
        messages.MoveStartsEarlier(c);
        // Moving the timer by the same amount keeps it in step with the messages. In the example
        // it lands on 6.55, beyond the span tested above, so another press does nothing until
        // kHelpDuration has passed.
        m_HelpTimer.SetTime(t + c);
    }
}

int CScreensaverApp::GetFirstMessageAlpha()
{
    return CMessageList::GetInstance().GetFirstAlpha();
}

float CScreensaverApp::GetMonitorAspectRatio()
{
    // A missing setting, or one that is not an integer, counts as choice 0, which is 1.25.
    const int choice = m_Settings.Has("MonitorAspectRatio", NodeValue::KIND_INT)
                           ? m_Settings.Get("MonitorAspectRatio").GetInt()
                           : 0;
    if (choice == kAspectFromDisplayMode) {
        const D3DMonitorInfo& monitor =
            m_Monitors[m_dwCurrentMonitor < kMaxMonitors ? m_dwCurrentMonitor : 0];
        const LONG width = monitor.rcMonitor.right - monitor.rcMonitor.left;
        const LONG height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
        // An empty monitor rectangle would divide by zero, so the aspect ratio already in use is
        // kept.
        return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : m_fMonitorAspect;
    }
    if (choice < 0 || choice >= static_cast<int>(std::size(kAspectRatios)))
        return m_fMonitorAspect;
    return kAspectRatios[choice];
}
