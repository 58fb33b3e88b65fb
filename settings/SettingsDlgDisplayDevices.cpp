// Monitor records from the GDI display devices, and the lookups beside them. The
// dialog lists its monitors from Direct3D (SettingsDlgDeviceList.cpp); these stay for
// a list that follows the desktop's own devices.
#include "settings/SettingsDlg.h"

#include <cstring>

namespace {

template <size_t N> void CopyText(char (&target)[N], const char* text)
{
    std::strncpy(target, text, N - 1);
    target[N - 1] = 0;
}

// The rectangle of an attached device's current mode; the primary one sits at the origin.
RECT DesktopRectOf(const DISPLAY_DEVICEA& device)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode))
        return RECT{};
    const bool primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
    const LONG left = primary ? 0 : mode.dmPosition.x;
    const LONG top = primary ? 0 : mode.dmPosition.y;
    return RECT{left, top, left + static_cast<LONG>(mode.dmPelsWidth),
                top + static_cast<LONG>(mode.dmPelsHeight)};
}

} // namespace

UINT GetFormatBitsPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        return 16;
    default:
        return 0;
    }
}

int CSettingsDlg::FindAdapterByDeviceName(const char* deviceName) const
{
    for (int i = 0; i < kMaxAdapters; ++i) {
        if (std::strcmp(m_Adapters[i].Identifier.DeviceName, deviceName) == 0)
            return i;
    }
    return -1;
}

void CSettingsDlg::ListDisplayDevices()
{
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    for (DWORD i = 0;
         m_MonitorCount < static_cast<UINT>(kMaxMonitors) && EnumDisplayDevicesA(nullptr, i, &device, 0);
         ++i) {
        if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0)
            continue;
        DISPLAY_DEVICEA monitor{};
        monitor.cb = sizeof(monitor);
        EnumDisplayDevicesA(device.DeviceName, 0, &monitor, 0);
        MonitorRecord& record = m_Monitors[m_MonitorCount];
        record = MonitorRecord{};
        CopyText(record.AdapterName, device.DeviceString);
        CopyText(record.MonitorName, monitor.DeviceString);
        record.AdapterIndex = FindAdapterByDeviceName(device.DeviceName);
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0)
            continue;
        record.MonitorRect = DesktopRectOf(device);
        record.Monitor = MonitorFromRect(&record.MonitorRect, MONITOR_DEFAULTTONULL);
        ++m_MonitorCount;
    }
}
