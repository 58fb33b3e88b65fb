// The monitors of the machine. The default layout is what the reference configuration
// first describes: environment variable GLIMM_MONITORS, a comma-separated list of
// "<width>x<height>@<hertz>[+<left>+<top>]" ("1920x1080@60,1280x1024@75+1920+0");
// else the X screen's size at 60 Hz when the process has a display; else one
// 1280x720 monitor at 60 Hz. The first monitor is the primary one. A monitor
// without a position stands right of the one before it.
//
// The desktop monitors are what windows, metrics and the cursor read. The adapter
// configuration above this folder (D3D9Config.h) may describe another machine and
// is changed by tests in place, so it installs itself as their source when it is
// made; the window layer never reads it directly.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace Platform {

struct MonitorPlacement {
    UINT width = 0;
    UINT height = 0;
    UINT refreshRate = 0;
    LONG left = 0;
    LONG top = 0;
};

// Nothing for text that is not such a list.
std::optional<std::vector<MonitorPlacement>> ParseMonitorLayout(std::string_view text);
std::vector<MonitorPlacement> DefaultMonitorLayout();
// The handle of the monitor at this place in the default layout.
HMONITOR DefaultMonitorHandle(UINT ordinal);

// One monitor of the desktop as the window layer sees it.
struct DesktopMonitor {
    HMONITOR handle = nullptr;
    RECT rect{}; // its desktop on the virtual screen
    bool primary = false;
    bool attachedToDesktop = true;
    bool mirroring = false;
};

// Where the desktop monitors come from, read afresh at every question.
class IDesktopMonitorSource {
public:
    virtual size_t DesktopMonitorCount() const = 0;
    virtual DesktopMonitor DesktopMonitorAt(size_t index) const = 0;

protected:
    ~IDesktopMonitorSource() = default;
};

namespace Windowing {
// Until a source is installed, the default layout's monitors (read once) stand. Gives
// the source installed before.
const IDesktopMonitorSource* SetDesktopMonitorSource(const IDesktopMonitorSource* source);
size_t DesktopMonitorCount();
DesktopMonitor DesktopMonitorAt(size_t index);

// The desktop rectangle of the primary desktop monitor.
RECT PrimaryMonitorRect();
// The rectangle around every monitor attached to the desktop.
RECT VirtualScreenRect();
} // namespace Windowing

} // namespace Platform
