/*
 * Builds the list of desktop monitors from a text setting, the X screen or a fixed size, and
 * answers monitor questions from it. ParseMonitorLayout feeds DefaultMonitorLayout, whose result
 * is turned once into a static list. DesktopMonitorCount and DesktopMonitorAt choose on each call
 * between that list and the source in g_monitorSource. The primary and virtual screen rectangles
 * are worked out through those two calls, so they follow a change of source at once.
 */
#include "Platform/Windows/DisplayLayout.h"

#include "Platform/Windows/X11Display.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace Platform {

namespace {

constexpr UINT kDefaultWidth = 1280;
constexpr UINT kDefaultHeight = 720;
constexpr UINT kDefaultRefreshRate = 60;
// Monitor handles are small numbers no other handle uses.
constexpr uintptr_t kFirstMonitorHandle = 0x10001;

// Reads a decimal number at the front of text and moves past it.
template <typename Number> bool TakeNumber(std::string_view& text, Number& value)
{
    // from_chars skips no blanks and takes no plus sign; a minus is read for signed fields alone,
    // so a width of "-5" fails while a left of "-1280" is fine. A number too large for its type
    // fails too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

bool TakeChar(std::string_view& text, char expected)
{
    if (text.empty() || text.front() != expected)
        return false;
    text.remove_prefix(1);
    return true;
}

// "<width>x<height>@<hertz>[+<left>+<top>]"; `placed` tells whether a position was given.
bool ParseMonitor(std::string_view text, MonitorPlacement& monitor, bool& placed)
{
    if (!TakeNumber(text, monitor.width) || !TakeChar(text, 'x') || !TakeNumber(text, monitor.height) ||
        !TakeChar(text, '@') || !TakeNumber(text, monitor.refreshRate))
        return false;
    placed = false;
    // A position is all or nothing: "+1920" without a top is refused. A monitor left of the origin
    // is written with both signs, as in "1280x1024@75+-1280+0".
    if (!text.empty()) {
        if (!TakeChar(text, '+') || !TakeNumber(text, monitor.left) || !TakeChar(text, '+') ||
            !TakeNumber(text, monitor.top))
            return false;
        placed = true;
    }
    // Text left after the last number refuses the item, as does a zero size or rate.
    return text.empty() && monitor.width > 0 && monitor.height > 0 && monitor.refreshRate > 0;
}

} // namespace

std::optional<std::vector<MonitorPlacement>> ParseMonitorLayout(std::string_view text)
{
    std::vector<MonitorPlacement> monitors;
    // The rightmost edge so far, at least 0. In "1920x1080@60,1280x1024@75" the second monitor
    // gets left 1920 and this becomes 3200.
    LONG nextLeft = 0;
    for (bool more = !text.empty(); more;) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Remembers the comma rather than testing the remaining text, so a trailing comma yields
        // one more, empty item and the list is refused.
        more = comma != std::string_view::npos;
        text = more ? text.substr(comma + 1) : std::string_view();
        MonitorPlacement monitor;
        bool placed = false;
        if (!ParseMonitor(item, monitor, placed))
            return std::nullopt;
        if (!placed)
            monitor.left = monitors.empty() ? 0 : nextLeft;
        nextLeft = std::max(nextLeft, monitor.left + static_cast<LONG>(monitor.width));
        monitors.push_back(monitor);
    }
    if (monitors.empty())
        return std::nullopt;
    return monitors;
}

std::vector<MonitorPlacement> DefaultMonitorLayout()
{
    if (const char* configured = std::getenv("GLIMM_MONITORS");
        configured != nullptr && *configured != '\0') {
        // One bad item discards the whole list, and the choice falls through to the X screen.
        if (auto monitors = ParseMonitorLayout(configured))
            return *monitors;
    }
    if (auto screen = Windowing::X11ScreenSize())
        return {MonitorPlacement{screen->width, screen->height, kDefaultRefreshRate, 0, 0}};
    return {MonitorPlacement{kDefaultWidth, kDefaultHeight, kDefaultRefreshRate, 0, 0}};
}

HMONITOR DefaultMonitorHandle(UINT ordinal)
{
    return reinterpret_cast<HMONITOR>(kFirstMonitorHandle + ordinal);
}

namespace Windowing {

namespace {

// Null means the default list. The source is not owned, so it must outlive its time here.
std::atomic<const IDesktopMonitorSource*> g_monitorSource{nullptr};

const std::vector<DesktopMonitor>& DefaultDesktopMonitors()
{
    // Built at the first question and kept; later changes of the environment do not reach it.
    static const std::vector<DesktopMonitor> monitors = [] {
        std::vector<DesktopMonitor> result;
        for (const MonitorPlacement& placement : DefaultMonitorLayout()) {
            DesktopMonitor monitor;
            // The size before the push is the ordinal: the first monitor gets 0x10001 and is
            // primary, the second 0x10002.
            monitor.handle = DefaultMonitorHandle(static_cast<UINT>(result.size()));
            monitor.rect =
                RECT{placement.left, placement.top, placement.left + static_cast<LONG>(placement.width),
                     placement.top + static_cast<LONG>(placement.height)};
            monitor.primary = result.empty();
            result.push_back(monitor);
        }
        return result;
    }();
    return monitors;
}

} // namespace

const IDesktopMonitorSource* SetDesktopMonitorSource(const IDesktopMonitorSource* source)
{
    return g_monitorSource.exchange(source);
}

size_t DesktopMonitorCount()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the source.
    if (const IDesktopMonitorSource* source = g_monitorSource)
        return source->DesktopMonitorCount();
    return DefaultDesktopMonitors().size();
}

DesktopMonitor DesktopMonitorAt(size_t index)
{
    if (const IDesktopMonitorSource* source = g_monitorSource)
        return source->DesktopMonitorAt(index);
    // An index past the default list throws std::out_of_range.
    return DefaultDesktopMonitors().at(index);
}

RECT PrimaryMonitorRect()
{
    const size_t count = DesktopMonitorCount();
    for (size_t i = 0; i < count; ++i) {
        const DesktopMonitor monitor = DesktopMonitorAt(i);
        if (monitor.primary && monitor.attachedToDesktop)
            return monitor.rect;
    }
    // Without an attached primary the first monitor stands in, attached or not.
    if (count > 0)
        return DesktopMonitorAt(0).rect;
    return RECT{0, 0, static_cast<LONG>(kDefaultWidth), static_cast<LONG>(kDefaultHeight)};
}

RECT VirtualScreenRect()
{
    // Starting from a real monitor keeps the origin out of the bounds unless a monitor covers it.
    // 1920x1080 at 0,0 and 1280x1024 at 1920,0 give 0,0,3200,1080.
    RECT bounds = PrimaryMonitorRect();
    const size_t count = DesktopMonitorCount();
    for (size_t i = 0; i < count; ++i) {
        const DesktopMonitor monitor = DesktopMonitorAt(i);
        if (!monitor.attachedToDesktop || monitor.mirroring)
            continue;
        bounds.left = std::min(bounds.left, monitor.rect.left);
        bounds.top = std::min(bounds.top, monitor.rect.top);
        bounds.right = std::max(bounds.right, monitor.rect.right);
        bounds.bottom = std::max(bounds.bottom, monitor.rect.bottom);
    }
    return bounds;
}

} // namespace Windowing

} // namespace Platform
