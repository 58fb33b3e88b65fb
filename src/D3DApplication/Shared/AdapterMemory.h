// The amount of memory on the graphics adapter that drives a monitor. Direct3D 9
// does not tell it, so the renderer asks Windows Management Instrumentation for the
// video controller of the monitor's display device; the DirectX diagnostic provider
// is a second way. The settings program uses the same queries.
#pragma once

#include "Platform/Types.h"

// What the DirectDraw enumeration looks for: the driver of one monitor.
struct MonitorDriverSearch {
    GUID guid;
    HMONITOR hMonitor;
    char driverName[512];
    BOOL found;
};

// The adapter RAM of WMI's video controller whose PNPDeviceID contains the
// monitor's device id (bytes; WMI gives 0xFFFFFFFF for 4 GB or more). S_OK, or
// E_FAIL with 0.
HRESULT QueryAdapterRamWmi(HMONITOR monitor, DWORD& adapterRam);
// The same through the DirectX diagnostic provider's display memory text
// ("<megabytes> MB"); more than 32 bits hold gives 0xFFFFFFFF.
HRESULT QueryAdapterRamDxDiag(HMONITOR monitor, DWORD& adapterRam);
// The DeviceID of the display device that drives the monitor (at most 512
// characters with the zero), or E_FAIL.
HRESULT GetDeviceIdFromMonitor(HMONITOR monitor, wchar_t (&deviceId)[512]);
// The DirectDrawEnumerateExA callback over a MonitorDriverSearch; always TRUE.
BOOL DDrawEnumMonitorCallback(GUID* guid, LPSTR driverDescription, LPSTR driverName, LPVOID context,
                              HMONITOR monitor);
