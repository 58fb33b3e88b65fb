// The tables the application keeps inside its object: adapters with their device
// and display-mode lists, and monitors. Fixed capacities; whoever fills a table
// stops at its capacity and drops what does not fit.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

inline constexpr UINT kMaxAdapters = 10;
inline constexpr UINT kMaxDevicesPerAdapter = 5;
inline constexpr UINT kMaxModesPerDevice = 150;
inline constexpr UINT kMaxMonitors = 9;
inline constexpr UINT kMaxAdditionalSwapChains = 9;

// One full-screen display mode a device can run.
struct D3DModeInfo {
    DWORD Width;
    DWORD Height;
    D3DFORMAT Format;
    // D3DCREATE_HARDWARE_VERTEXPROCESSING or D3DCREATE_SOFTWARE_VERTEXPROCESSING.
    DWORD dwBehavior;
    // D3DFMT_UNKNOWN when no depth buffer is used.
    D3DFORMAT DepthStencilFormat;
};

// A device of an adapter (only HAL devices are listed) with its modes.
struct D3DDeviceInfo {
    D3DDEVTYPE DeviceType;
    D3DCAPS9 d3dCaps;
    const char* strDesc;
    BOOL bCanDoWindowed;
    DWORD dwNumModes;
    D3DModeInfo modes[kMaxModesPerDevice];
    DWORD dwCurrentMode;
    BOOL bWindowed;
    D3DMULTISAMPLE_TYPE MultiSampleType;
};

// An adapter with a usable device. A record's index in the table is not its
// Direct3D ordinal once an adapter without a device was skipped: Direct3D calls
// take AdapterOrdinal.
struct D3DAdapterInfo {
    D3DADAPTER_IDENTIFIER9 d3dAdapterIdentifier;
    D3DDISPLAYMODE d3ddmDesktop;
    DWORD dwNumDevices;
    D3DDeviceInfo devices[kMaxDevicesPerAdapter];
    DWORD dwCurrentDevice;
    UINT AdapterOrdinal;
};

// A monitor of the desktop; an empty record has no monitor handle.
struct D3DMonitorInfo {
    char strAdapter[128]; // the display adapter's description
    char strMonitor[128]; // the description of the adapter's first monitor
    HMONITOR hMonitor;
    RECT rcMonitor; // in virtual-desktop coordinates
    // Index of the adapter record whose device name matches; -1 when none.
    int nAdapter;
    HWND hWnd; // the renderer window on this monitor
    DWORD dwRefreshRate;
};
