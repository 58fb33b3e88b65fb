/*
 * Finds the desktop monitor that a rectangle, point or window belongs to. Points and windows are
 * reduced to a rectangle for MonitorFromRect, which tries the largest overlap first and then the
 * fallback the flags ask for. Each search walks the current desktop monitors and passes over
 * detached and mirroring ones.
 */
#include "Platform/Windows/Displays.h"

#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/Window.h"

#include <algorithm>
#include <limits>

namespace {

using Platform::DesktopMonitor;
using Platform::Windowing::DesktopMonitorAt;
using Platform::Windowing::DesktopMonitorCount;

bool OnDesktop(const DesktopMonitor& monitor)
{
    return monitor.attachedToDesktop && !monitor.mirroring;
}

LONG Overlap(const RECT& a, const RECT& b)
{
    // Right and bottom edges are exclusive, so rectangles that merely touch share nothing. A
    // window from x 1900 to 2000, 100 high, shares 20 * 100 = 2000 with a monitor ending at 1920.
    const LONG width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONG height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

LONGLONG DistanceSquared(const RECT& a, const RECT& b)
{
    // Per axis the gap between the rectangles, 0 where their spans meet or overlap. Gaps of 3 and
    // 4 give 25; the square orders distances as the root would.
    const LONGLONG dx = std::max<LONGLONG>({0, b.left - a.right, a.left - b.right});
    const LONGLONG dy = std::max<LONGLONG>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

// The monitor on the desktop sharing the largest area with the rectangle.
HMONITOR MostOverlapping(const RECT& rect)
{
    HMONITOR best = nullptr;
    LONG bestOverlap = 0;
    for (size_t i = 0; i < DesktopMonitorCount(); ++i) {
        const DesktopMonitor monitor = DesktopMonitorAt(i);
        if (!OnDesktop(monitor))
            continue;
        const LONG overlap = Overlap(rect, monitor.rect);
        // Strictly greater from 0: no overlap leaves null, and a tie stays with the earlier
        // monitor.
        if (overlap > bestOverlap) {
            best = monitor.handle;
            bestOverlap = overlap;
        }
    }
    return best;
}

HMONITOR PrimaryOnDesktop()
{
    for (size_t i = 0; i < DesktopMonitorCount(); ++i) {
        const DesktopMonitor monitor = DesktopMonitorAt(i);
        if (monitor.primary && OnDesktop(monitor))
            return monitor.handle;
    }
    return nullptr;
}

HMONITOR Nearest(const RECT& rect)
{
    HMONITOR best = nullptr;
    // The largest start value lets the first monitor on the desktop win, so null means there was
    // none.
    LONGLONG bestDistance = std::numeric_limits<LONGLONG>::max();
    for (size_t i = 0; i < DesktopMonitorCount(); ++i) {
        const DesktopMonitor monitor = DesktopMonitorAt(i);
        if (!OnDesktop(monitor))
            continue;
        const LONGLONG distance = DistanceSquared(rect, monitor.rect);
        if (distance < bestDistance) {
            best = monitor.handle;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

namespace Platform::Windowing {

bool MonitorRect(HMONITOR monitor, RECT& rect)
{
    for (size_t i = 0; i < DesktopMonitorCount(); ++i) {
        const DesktopMonitor desktop = DesktopMonitorAt(i);
        if (desktop.handle == monitor && OnDesktop(desktop)) {
            // Written on success alone; an unknown handle leaves the caller's rectangle as it was.
            rect = desktop.rect;
            return true;
        }
    }
    return false;
}

} // namespace Platform::Windowing

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags)
{
    if (!lprc)
        return nullptr;
    if (HMONITOR best = MostOverlapping(*lprc))
        return best;
    if (dwFlags == MONITOR_DEFAULTTOPRIMARY) {
        if (HMONITOR primary = PrimaryOnDesktop())
            return primary;
    }
    // The primary choice also ends here when no primary is on the desktop. Flags other than these
    // two give null.
    if (dwFlags == MONITOR_DEFAULTTONEAREST || dwFlags == MONITOR_DEFAULTTOPRIMARY)
        return Nearest(*lprc);
    return nullptr;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    // One pixel wide and high, since an empty rectangle would overlap nothing. A point at x 1920
    // thus belongs to the monitor starting there, not to the one ending there.
    const RECT pixel{pt.x, pt.y, pt.x + 1, pt.y + 1};
    return MonitorFromRect(&pixel, dwFlags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    RECT rect{};
    // Without a rectangle there is nothing to be near, so nearest is treated like primary: the
    // monitor covering the origin, else the primary.
    if (!GetWindowRect(hwnd, &rect))
        return dwFlags == MONITOR_DEFAULTTONULL ? nullptr
                                                : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // An empty window still lies on the monitor of its corner.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return MonitorFromPoint({rect.left, rect.top}, dwFlags);
    return MonitorFromRect(&rect, dwFlags);
}
