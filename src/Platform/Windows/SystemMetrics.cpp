/*
 * Answers each metric from the display rectangles, the monitor list, FrameInsets or a constant.
 * Border and bar sizes are found by asking FrameInsets about one style at a time and reading one
 * side, so they follow any change made to the insets there.
 */
#include "Platform/Windows/SystemMetrics.h"

#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowFrame.h"

namespace {

constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;
constexpr int kScrollBarSize = 17;

int AttachedMonitors()
{
    using namespace Platform::Windowing;
    int attached = 0;
    for (size_t i = 0; i < DesktopMonitorCount(); ++i) {
        const Platform::DesktopMonitor monitor = DesktopMonitorAt(i);
        // Detached and mirroring monitors are listed too but not counted, so the result can be
        // lower than DesktopMonitorCount().
        if (monitor.attachedToDesktop && !monitor.mirroring)
            ++attached;
    }
    return attached;
}

} // namespace

int GetSystemMetrics(int nIndex)
{
    using Platform::Windowing::FrameInsets;
    const RECT screen = Platform::Windowing::PrimaryMonitorRect();
    const RECT virtualScreen = Platform::Windowing::VirtualScreenRect();
    const RECT thinFrame = FrameInsets(WS_BORDER, 0, false);
    const RECT dialogFrame = FrameInsets(WS_DLGFRAME, 0, false);
    const RECT thickFrame = FrameInsets(WS_THICKFRAME, 0, false);
    switch (nIndex) {
    case SM_CXSCREEN:
        return screen.right - screen.left;
    case SM_CYSCREEN:
        return screen.bottom - screen.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return kScrollBarSize;
    case SM_CYCAPTION:
        // WS_CAPTION includes the WS_DLGFRAME bit, so its top inset holds the frame as well as the
        // bar. If the insets were 26 and 3, the caption alone would be 23.
        return FrameInsets(WS_CAPTION, 0, false).top - dialogFrame.top;
    case SM_CXBORDER:
    case SM_CYBORDER:
        // The left inset answers for both directions, here and for the two frames below.
        return thinFrame.left;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return dialogFrame.left;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return thickFrame.left;
    case SM_CYMENU:
        // With no style bits set, the top inset is what the menu flag alone adds.
        return FrameInsets(0, 0, true).top;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return kIconSize;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return kSmallIconSize;
    case SM_XVIRTUALSCREEN:
        return virtualScreen.left;
    case SM_YVIRTUALSCREEN:
        return virtualScreen.top;
    case SM_CXVIRTUALSCREEN:
        // Taken as a difference because the left edge need not be 0: from -1920 to 1920 the width
        // is 3840.
        return virtualScreen.right - virtualScreen.left;
    case SM_CYVIRTUALSCREEN:
        return virtualScreen.bottom - virtualScreen.top;
    case SM_CMONITORS:
        return AttachedMonitors();
    case SM_SAMEDISPLAYFORMAT:
        return TRUE;
    default:
        return 0;
    }
}
