// The display devices of the Win32 interface (Displays.h) are the reference
// configuration's adapters: names, descriptions, states, plug-and-play ids and modes.
// Their enumeration lives beside the configuration, so the window layer below it never
// reads the configuration.
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Displays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Platform::ReferenceAdapterConfig;

// Appended to the adapter's device name to name its monitor, so "\\.\DISPLAY1" yields
// "\\.\DISPLAY1\Monitor0". The 0 is fixed because one monitor is reported per adapter.
constexpr const char* kMonitorSuffix = "\\Monitor0";
// The device class of monitors, the third part of a monitor's DeviceID.
constexpr const char* kMonitorClassGuid = "{4d36e96e-e325-11ce-bfc1-08002be10318}";
// Shorter positions are padded with zeros to this width, so position 2 becomes "0002"; a longer
// one is kept whole.
constexpr size_t kMonitorInstanceDigits = 4;
// Depth reported when a format has no usable size per pixel, such as D3DFMT_UNKNOWN or a DXT
// format.
constexpr DWORD kBitsOfDesktop = 32;

// A null name selects the adapter marked primary; any other name must match exactly, case
// included. The result points into the shared configuration's adapter list, so it lasts only as
// long as that list is unchanged.
const ReferenceAdapterConfig* AdapterNamed(LPCSTR name)
{
    for (const ReferenceAdapterConfig& adapter : Platform::GetReferenceDeviceConfig().adapters) {
        if (!name ? adapter.primary : std::strcmp(adapter.identifier.DeviceName, name) == 0)
            return &adapter;
    }
    return nullptr;
}

// Text longer than the field is cut to N - 1 characters and still gets its terminator. N is
// deduced from the array, so a plain pointer does not compile here.
template <size_t N> void CopyText(CHAR (&target)[N], const std::string& text)
{
    std::snprintf(target, N, "%s", text.c_str());
}

// "MONITOR\<hardware id>\<class>\<instance>", the instance being the adapter's position.
std::string MonitorDeviceId(const ReferenceAdapterConfig& adapter)
{
    const auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    // The subtraction gives a position only when the adapter is an element of this very list. Pass
    // a reference obtained from the configuration, not a copy of an adapter.
    const size_t position = static_cast<size_t>(&adapter - adapters.data());
    std::string instance = std::to_string(position);
    // The min keeps the unsigned subtraction from wrapping once the number has more than four
    // digits. One digit gets three zeros, five digits get none.
    instance.insert(0, kMonitorInstanceDigits - std::min(kMonitorInstanceDigits, instance.size()), '0');
    return "MONITOR\\" + adapter.monitorHardwareId + "\\" + kMonitorClassGuid + "\\" + instance;
}

// Detached and mirroring adapters are passed over even if they hold a handle, so GetMonitorInfoA
// rejects their monitors.
const ReferenceAdapterConfig* AdapterOfMonitor(HMONITOR monitor)
{
    for (const ReferenceAdapterConfig& adapter : Platform::GetReferenceDeviceConfig().adapters) {
        // Without the null check, a null handle would match an attached adapter whose own handle
        // is null.
        if (monitor != nullptr && adapter.monitor == monitor && adapter.attachedToDesktop &&
            !adapter.mirroring)
            return &adapter;
    }
    return nullptr;
}

DWORD BitsPerPixel(D3DFORMAT format)
{
    const Platform::FormatInfo info = Platform::GetFormatInfo(format);
    if (!info.Known() || info.compressed)
        return kBitsOfDesktop;
    // Counts storage bits, unused ones included: X8R8G8B8 gives 4 * 8 / 1 = 32, X1R5G5B5 gives 16,
    // and YUY2 gives 4 * 8 / 2 = 16.
    return info.blockBytes * 8 / (info.blockWidth * info.blockHeight);
}

// The field flags are added with OR, so the record must come in with dmFields zeroed or holding
// only flags that are meant to stay.
void FillMode(DEVMODEA& mode, const D3DDISPLAYMODE& display, DWORD frequency)
{
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmBitsPerPel = BitsPerPixel(display.Format);
    mode.dmPelsWidth = display.Width;
    mode.dmPelsHeight = display.Height;
    mode.dmDisplayFrequency = frequency;
}

} // namespace

// A null lpDevice lists the adapters by index; an adapter's name lists its monitor. Callers raise
// iDevNum until FALSE comes back, and running past the end leaves the last error alone, unlike a
// null record.
BOOL EnumDisplayDevicesA(LPCSTR lpDevice, DWORD iDevNum, PDISPLAY_DEVICEA lpDisplayDevice, DWORD)
{
    if (!lpDisplayDevice) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    if (!lpDevice) {
        if (iDevNum >= adapters.size())
            return FALSE;
        const ReferenceAdapterConfig& adapter = adapters[iDevNum];
        CopyText(device.DeviceName, adapter.identifier.DeviceName);
        CopyText(device.DeviceString, adapter.deviceString);
        device.StateFlags = (adapter.attachedToDesktop ? DISPLAY_DEVICE_ATTACHED_TO_DESKTOP : 0) |
                            (adapter.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0) |
                            (adapter.mirroring ? DISPLAY_DEVICE_MIRRORING_DRIVER : 0);
        CopyText(device.DeviceID, Platform::PnpDeviceIdOf(adapter));
    } else {
        const ReferenceAdapterConfig* adapter = AdapterNamed(lpDevice);
        // With a single monitor per adapter, index 1 already ends the enumeration; an unknown name
        // ends it the same way.
        if (!adapter || iDevNum != 0)
            return FALSE;
        CopyText(device.DeviceName, std::string(adapter->identifier.DeviceName) + kMonitorSuffix);
        CopyText(device.DeviceString, adapter->monitorString);
        // A detached adapter still lists its monitor, but with no state flags.
        device.StateFlags = adapter->attachedToDesktop ? DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED : 0;
        CopyText(device.DeviceID, MonitorDeviceId(*adapter));
    }
    // Callers size the record with cb; an older, shorter one gets what fits.
    const DWORD size = lpDisplayDevice->cb != 0 ? std::min<DWORD>(lpDisplayDevice->cb, sizeof(device))
                                                : static_cast<DWORD>(sizeof(device));
    std::memcpy(lpDisplayDevice, &device, size);
    // The copy above also wrote cb when it fits, with the full size; this replaces it with the
    // number of bytes actually delivered.
    lpDisplayDevice->cb = size;
    return TRUE;
}

// The caller's cbSize chooses between the plain and the extended record, so it must be set
// beforehand. Any other size fails before the record is written.
BOOL GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    const ReferenceAdapterConfig* adapter = AdapterOfMonitor(hMonitor);
    if (!adapter || !lpmi ||
        (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT rect{};
    Platform::Windowing::MonitorRect(hMonitor, rect);
    // The desktop has no task bar, so all of the monitor is work area.
    lpmi->rcMonitor = rect;
    lpmi->rcWork = rect;
    lpmi->dwFlags = adapter->primary ? MONITORINFOF_PRIMARY : 0;
    // Only this size proves that the caller's memory has room for szDevice, which makes the
    // downcast valid.
    if (lpmi->cbSize == sizeof(MONITORINFOEXA))
        CopyText(static_cast<MONITORINFOEXA*>(lpmi)->szDevice, adapter->identifier.DeviceName);
    return TRUE;
}

BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, LPDEVMODEA lpDevMode)
{
    const ReferenceAdapterConfig* adapter = AdapterNamed(lpszDeviceName);
    if (!adapter || !lpDevMode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Built locally and copied out at the end, so a failed call leaves the caller's record
    // untouched. On success the whole DEVMODEA is overwritten, whatever dmSize the caller had set.
    DEVMODEA mode{};
    std::snprintf(reinterpret_cast<char*>(mode.dmDeviceName), sizeof mode.dmDeviceName, "%s",
                  adapter->identifier.DeviceName);
    // Both special indices give the configured desktop mode. They are tested first because as
    // plain numbers they would lie beyond the mode list.
    if (iModeNum == ENUM_CURRENT_SETTINGS || iModeNum == ENUM_REGISTRY_SETTINGS) {
        // A detached adapter has no current mode, yet its supported modes can still be listed by
        // index.
        if (!adapter->attachedToDesktop)
            return FALSE;
        FillMode(mode, adapter->desktopMode, adapter->desktopMode.RefreshRate);
        mode.dmFields |= DM_POSITION;
        mode.dmPosition = {adapter->monitorLeft, adapter->monitorTop};
    } else {
        if (iModeNum >= adapter->modes.size())
            return FALSE;
        const D3DDISPLAYMODE& display = adapter->modes[iModeNum];
        FillMode(mode, display, display.RefreshRate);
    }
    *lpDevMode = mode;
    return TRUE;
}
