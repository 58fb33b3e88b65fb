// The settings dialog's object: the settings tree it edits and what the machine
// offers (adapters with their full-screen modes, one monitor per listed adapter),
// from which it fills its monitor and mode lists. Its window owns its message boxes.
// Every control change goes into the tree at once; only OK writes the tree back.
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
    // The Direct3D adapter this record describes: an adapter without modes leaves no
    // record, so record n need not be adapter n.
    UINT AdapterOrdinal;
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

class CSettingsDlg : public ATL::CDialogImpl<CSettingsDlg, ATL::CWindow> {
public:
    static constexpr int IDD = 2003;

    // The process's one dialog object, made on first use.
    static CSettingsDlg& GetInstance();

    CSettingsDlg() = default;
    CSettingsDlg(const CSettingsDlg&) = delete;
    CSettingsDlg& operator=(const CSettingsDlg&) = delete;
    ~CSettingsDlg() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // Whether the enumeration may list a device; this dialog accepts every one.
    virtual HRESULT ConfirmDevice(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format);

    // The language, the settings, the device list, then every control from them.
    LRESULT OnInitDialog();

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

    // The display selection: the monitor list with the blank-screens box, the mode
    // list of "CurMonitor" with the desktop box, the aspect-ratio list.
    void FillMonitorCombo();
    void FillVideoModeCombo();
    void FillAspectRatioCombo(HWND comboBox);
    LRESULT OnMonitorSelected();
    LRESULT OnVideoModeSelected();
    LRESULT OnUseDesktopSettings();
    LRESULT OnShowBlankScreens();
    LRESULT OnAspectRatioSelected();
    LRESULT OnAspectRatioChanged();
    LRESULT OnWidescreenEmulation();

    // The label texts of the sliders, from the settings.
    void UpdateGammaLabel();
    void UpdateSoundsVolumeLabel();
    void UpdateMusicVolumeLabel();
    void UpdateQualityLabel();

private:
    // Fills the record at m_AdapterCount; the adapter is listed when its HAL device
    // got a mode.
    void ListAdapter(IDirect3D9* d3d, UINT ordinal);
    void AddMonitorRecord(HMONITOR monitor, const D3DADAPTER_IDENTIFIER9& identifier);

    void GetControlHandles();
    void InitOptionControls();
    void InitSoundControls();
    void InitMusicControls();
    void InitRunAtStartup();
    void SetCaptionAndIcon();
    void OnOk();
    void OnEnd();
    void OnDestroy();

    // The listed adapter of "CurMonitor"; null when that names none.
    AdapterRecord* CurrentAdapter();
    // Whether "Widescreen emulation" applies to the aspect ratio on that adapter.
    bool WidescreenApplies(int aspectRatio, const AdapterRecord* adapter) const;
    int Setting(const char* name);
    void SetSetting(const std::string& name, int value);

public:
    Node m_Settings;
    D3DCAPS9 m_Caps{};
    AdapterRecord m_Adapters[kMaxAdapters]{};
    UINT m_AdapterCount = 0;
    MonitorRecord m_Monitors[kMaxMonitors]{};
    UINT m_MonitorCount = 0;

    // The controls, fetched once when the dialog opens.
    ATL::CWindow m_UseDesktopSettings;
    ATL::CWindow m_VideoModeCombo;
    ATL::CWindow m_ShowBlankScreens;
    ATL::CWindow m_MonitorCombo;
    ATL::CWindow m_ExitOnMouseMove;
    ATL::CWindow m_GammaLabel;
    ATL::CWindow m_GammaSlider;
    ATL::CWindow m_WidescreenEmulation;
    ATL::CWindow m_AspectRatioCombo;
    ATL::CWindow m_QualitySlider;
    ATL::CWindow m_QualityLabel;
    ATL::CWindow m_RunAtStartup;
    ATL::CWindow m_EnableSounds;
    ATL::CWindow m_SoundsVolumeLabel;
    ATL::CWindow m_SoundsVolumeSlider;
    ATL::CWindow m_EnableMusic;
    ATL::CWindow m_MusicVolumeLabel;
    ATL::CWindow m_MusicVolumeSlider;
    ATL::CWindow m_PlayMyMusic;
    ATL::CWindow m_EditPlaylist;
    HICON m_Icon = nullptr;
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
