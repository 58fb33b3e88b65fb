// The monitor table: one record per display device attached to the desktop.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Windows/Displays.h"

#include <cstring>

namespace {

// Rebuilds the monitor table from the display devices that Windows reports. Every device except a
// mirroring driver is written into the record at index m_dwNumMonitors, but the count moves on
// only for one attached to the desktop, so just the records below the count are valid. Names
// longer than 127 characters are cut to fit their fields.
void CopyText(char (&to)[128], const char* from)
{
    std::strncpy(to, from, sizeof(to) - 1);
    to[sizeof(to) - 1] = 0;
}

} // namespace

void CD3DApplication::EnumerateMonitors()
{
    m_dwNumMonitors = 0;
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    for (DWORD number = 0; EnumDisplayDevicesA(nullptr, number, &device, 0); ++number) {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        D3DMonitorInfo& monitor = m_Monitors[m_dwNumMonitors];
        // The slot can still hold a skipped device or an earlier enumeration, and strMonitor is
        // written only when a monitor answers below.
        monitor = D3DMonitorInfo{};
        CopyText(monitor.strAdapter, device.DeviceString);
        DISPLAY_DEVICEA monitorDevice{};
        monitorDevice.cb = sizeof(monitorDevice);
        if (EnumDisplayDevicesA(device.DeviceName, 0, &monitorDevice, 0))
            CopyText(monitor.strMonitor, monitorDevice.DeviceString);
        monitor.nAdapter = FindAdapterByDeviceName(device.DeviceName);
        // A device off the desktop leaves its record to the next one.
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0)
            continue;

        DEVMODEA mode{};
        mode.dmSize = sizeof(mode);
        EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode);
        const bool primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        RECT& rect = monitor.rcMonitor;
        // The primary device defines the desktop origin. A second one at x = 1920 that is 1280
        // wide gets left 1920 and right 3200.
        rect.left = primary ? 0 : mode.dmPosition.x;
        rect.top = primary ? 0 : mode.dmPosition.y;
        rect.right = rect.left + static_cast<LONG>(mode.dmPelsWidth);
        rect.bottom = rect.top + static_cast<LONG>(mode.dmPelsHeight);
        monitor.hMonitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
        monitor.dwRefreshRate = mode.dmDisplayFrequency;
        LogPrintf("Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", number, rect.left, rect.right,
                  rect.top, rect.bottom, monitor.dwRefreshRate);
        // Leaving at the full table keeps the index at the loop's top below kMaxMonitors.
        if (++m_dwNumMonitors == kMaxMonitors)
            break;
    }
}
