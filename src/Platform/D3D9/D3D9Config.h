// What the reference device reports about the machine: adapters, their monitors,
// display modes, capabilities and format support.
//
// Direct3DCreate9 takes a copy of the process-wide configuration, so a test sets
// the configuration first and then creates the Direct3D object. The default has
// one adapter per monitor of the default monitor layout (DisplayLayout.h: one
// 1280x720 monitor at 60 Hz unless GLIMM_MONITORS or a display says otherwise)
// with shader model 3 capabilities.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9RenderBackend.h"
#include "Platform/Windows/DisplayLayout.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// What one format may be used for (IDirect3D9::CheckDeviceFormat).
struct ReferenceFormatSupport {
    bool texture = false;      // D3DRTYPE_TEXTURE and D3DRTYPE_CUBETEXTURE, no special usage
    bool renderTarget = false; // D3DUSAGE_RENDERTARGET
    bool depthStencil = false; // D3DUSAGE_DEPTHSTENCIL
    bool vertexTexture = false;
    bool filter = true;        // D3DUSAGE_QUERY_FILTER
    bool autoGenMipMap = true; // D3DUSAGE_AUTOGENMIPMAP
    bool postPixelShaderBlending = true;
};

struct ReferenceAdapterConfig {
    D3DADAPTER_IDENTIFIER9 identifier{};
    // The monitor on this adapter: its handle (MonitorFromRect's answer), the
    // top-left corner of its desktop on the virtual screen, the display device's
    // and the monitor's descriptions (EnumDisplayDevicesA's DeviceString) and the
    // device's state. The desktop mode gives its size and refresh rate.
    HMONITOR monitor = nullptr;
    LONG monitorLeft = 0;
    LONG monitorTop = 0;
    std::string deviceString;
    std::string monitorString;
    // The monitor's plug-and-play hardware id (the second part of its DeviceID,
    // "MONITOR\<id>\{...}\<n>", and of WMI's WmiMonitorID InstanceName) and the
    // friendly name WMI reads from it; empty: WMI has no name for it (VT_NULL).
    std::string monitorHardwareId;
    std::string monitorFriendlyName;
    bool attachedToDesktop = true;
    bool primary = false;
    bool mirroring = false;
    D3DDISPLAYMODE desktopMode{};
    std::vector<D3DDISPLAYMODE> modes; // full-screen modes of every display format
    D3DCAPS9 caps{};                   // the HAL device's capabilities
    bool referenceDeviceAvailable = true;
    std::map<D3DFORMAT, ReferenceFormatSupport> formats;
    // Quality levels per multisample type; a type that is missing is not supported.
    std::map<D3DMULTISAMPLE_TYPE, DWORD> multiSampleQualityLevels;
    UINT availableTextureMemory = 512u * 1024u * 1024u;
    // The plug-and-play id of the adapter (EnumDisplayDevicesA's DeviceID, WMI's
    // PNPDeviceID); empty: "PCI\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X" of the
    // identifier.
    std::string pnpDeviceId;
    // Bytes of memory on the adapter as WMI, DxDiag and DirectDraw report it (each
    // within its own range); unset: availableTextureMemory.
    std::optional<ULONGLONG> videoMemory;
};

// The two figures above with their defaults applied.
std::string PnpDeviceIdOf(const ReferenceAdapterConfig& adapter);
ULONGLONG VideoMemoryOf(const ReferenceAdapterConfig& adapter);

struct ReferenceDeviceConfig {
    std::vector<ReferenceAdapterConfig> adapters;
    // Size of a window's client area, used for a windowed back buffer of width or
    // height 0; by default GetClientRect's. Unset or failing: the adapter's desktop
    // size.
    std::function<bool(HWND window, UINT& width, UINT& height)> windowClientSize;
    // What executes the draws of devices made from now on; the default comes from
    // GLIMM_RENDER_BACKEND ("null", "gl"), else gl. Without a GL context a hardware
    // device cannot be created (D3DERR_NOTAVAILABLE); only "null" draws nothing.
    RenderBackendKind renderBackend = RenderBackendKind::Automatic;
    // Rows of system-memory surfaces start at multiples of this many bytes, as some
    // drivers lay them out, so LockRect's pitch exceeds the row; 0: rows packed.
    UINT systemMemoryRowAlignment = 0;

    static ReferenceDeviceConfig Default();
    // One adapter per monitor of the layout; the first is the primary one.
    static ReferenceDeviceConfig WithMonitors(const std::vector<MonitorPlacement>& monitors);
    // One adapter as the default configuration describes it, for tests that add heads.
    static ReferenceAdapterConfig DefaultAdapter(UINT ordinal);
};

// The process-wide configuration that Direct3DCreate9 copies.
ReferenceDeviceConfig& GetReferenceDeviceConfig();
void SetReferenceDeviceConfig(ReferenceDeviceConfig config);
void ResetReferenceDeviceConfig();

// Capabilities of a shader-model-3 card with the usual fixed-function features.
D3DCAPS9 DefaultReferenceCaps(UINT adapterOrdinal);

} // namespace Platform
