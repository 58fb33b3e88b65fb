// The monitors of the machine as the reference configuration first describes
// them: environment variable GLIMM_MONITORS, a comma-separated list of
// "<width>x<height>@<hertz>[+<left>+<top>]" ("1920x1080@60,1280x1024@75+1920+0");
// else the X screen's size at 60 Hz when the process has a display; else one
// 1280x720 monitor at 60 Hz. The first monitor is the primary one. A monitor
// without a position stands right of the one before it.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Platform {

struct MonitorSpec {
    UINT width = 0;
    UINT height = 0;
    UINT refreshRate = 0;
    LONG left = 0;
    LONG top = 0;
};

// Nothing for text that is not such a list.
std::optional<std::vector<MonitorSpec>> ParseMonitorLayout(std::string_view text);
std::vector<MonitorSpec> DefaultMonitorLayout();

namespace Windowing {
// The desktop rectangle of the primary monitor of the reference configuration.
RECT PrimaryMonitorRect();
// The rectangle around every monitor attached to the desktop.
RECT VirtualScreenRect();
} // namespace Windowing

} // namespace Platform
