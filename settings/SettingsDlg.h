// The settings dialog's object: the settings tree it edits and what the machine
// offers (adapters with their full-screen modes, one monitor per listed adapter),
// from which it fills its monitor and mode lists. Its window owns its message boxes.
#pragma once

#include "Engine/Utils/Settings/Node.h"
#include "Platform/Atl.h"
#include "Platform/D3D9.h"
#include "Platform/Windows/Displays.h"

#include <string>

// One display mode usable on a device.
struct ModeRecord {
    UINT Width;
    UINT Height;
    D3DFORMAT Format;             // D3DFMT_X8R8G8B8 or D3DFMT_R5G6B5
    DWORD Behavior;               // D3DCREATE_HARDWARE_ or D3DCREATE_SOFTWARE_VERTEXPROCESSING
    D3DFORMAT DepthStencilFormat; // found for Format
};

inline constexpr UINT kMaxModesPerDevice = 150;
inline constexpr UINT kMaxDevicesPerAdapter = 5;
inline constexpr UINT kMaxKeptModesPerAdapter = 100;
inline constexpr int kMaxAdapters = 10;
inline constexpr int kMaxMonitors = 9;
inline constexpr size_t kMonitorTextCapacity = 128;

// One Direct3D device type of an adapter; only the HAL device is listed.
struct DeviceRecord {
    D3DDEVTYPE DeviceType;
    D3DCAPS9 Caps;
    const char* Description;
    BOOL CanDoWindowed; // the desktop's format is usable on this device
    UINT ModeCount;
    ModeRecord Modes[kMaxModesPerDevice]; // in CompareDisplayModes order
    UINT CurrentMode;                     // the mode the dialog shows as chosen
    BOOL Windowed;
};

struct AdapterRecord {
    D3DADAPTER_IDENTIFIER9 Identifier;
    D3DDISPLAYMODE DesktopMode;
    UINT DeviceCount; // 0 or 1
    DeviceRecord Devices[kMaxDevicesPerAdapter];
};

struct MonitorRecord {
    char AdapterName[kMonitorTextCapacity];
    // The monitor's friendly name, else its device string, else the GDI display name.
    char MonitorName[kMonitorTextCapacity];
    HMONITOR Monitor;
    RECT MonitorRect; // virtual-desktop coordinates
    int AdapterIndex; // -1 from BuildDeviceList; ListDisplayDevices' adapter position
};

class CSettingsDlg : public ATL::CWindow {
public:
    CSettingsDlg() = default;
    CSettingsDlg(const CSettingsDlg&) = delete;
    CSettingsDlg& operator=(const CSettingsDlg&) = delete;
    virtual ~CSettingsDlg() = default;

    // Whether the enumeration may list a device; this dialog accepts every one.
    virtual HRESULT ConfirmDevice(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format);

    // The settings store: adapter 0's capabilities, the defaults, the stored values
    // over them; and everything written back, a failure shown in a box. Both return 0.
    int LoadSettings();
    void SetDefaultSettings();
    int SaveSettings();

    // The adapters with their HAL modes and one monitor per listed adapter; clamps
    // "CurMonitor" to the listed monitors. E_FAIL when none was listed.
    HRESULT BuildDeviceList();
    // The first depth format of the preference order usable with the display format.
    bool FindDepthStencilFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT format,
                                D3DFORMAT* depthStencilFormat);
    // The index of the first mode of that size and format on the adapter record's
    // devices; 0 when none (or the position is outside the table).
    UINT FindModeIndex(int position, UINT width, UINT height, D3DFORMAT format) const;

    // Monitor records from the GDI display devices instead of Direct3D.
    void ListDisplayDevices();
    // The first adapter record whose device name is that text exactly; -1 when none.
    int FindAdapterByDeviceName(const char* deviceName) const;

private:
    // Fills the record at m_AdapterCount; the adapter is listed when its HAL device
    // got a mode.
    void ListAdapter(IDirect3D9* d3d, UINT ordinal);
    void AddMonitorRecord(HMONITOR monitor, const D3DADAPTER_IDENTIFIER9& identifier);

public:
    Node m_Settings;
    D3DCAPS9 m_Caps{};
    AdapterRecord m_Adapters[kMaxAdapters]{};
    UINT m_AdapterCount = 0;
    MonitorRecord m_Monitors[kMaxMonitors]{};
    UINT m_MonitorCount = 0;
};

// qsort order of display modes: wider first, then taller, then the smaller format.
int CompareDisplayModes(const void* first, const void* second);
// The monitor's friendly name from WMI's WmiMonitorID, or an empty text.
std::string QueryMonitorFriendlyName(const DISPLAY_DEVICEA& monitor);
// The second backslash-separated part of a device id, empty parts skipped.
std::wstring GetDeviceIdToken(const std::wstring& deviceId);
// 32 for the 32-bit display formats, 16 for the 16-bit ones, else 0.
UINT GetFormatBitsPerPixel(D3DFORMAT format);
// Bytes of video memory of the adapter "CurMonitor" names, from WMI, else DirectDraw's
// total; 0 when neither answers.
DWORD GetVideoMemory();
