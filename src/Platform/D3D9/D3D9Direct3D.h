// The reference IDirect3D9: adapters, modes, capabilities and format checks from a
// copy of the configuration taken when the object is created.
#pragma once

#include "Platform/D3D9/D3D9Config.h"

#include <memory>

namespace Platform {

class ReferenceDirect3D final : public RefCounted<IDirect3D9> {
public:
    explicit ReferenceDirect3D(ReferenceDeviceConfig config);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    HRESULT RegisterSoftwareDevice(void* pInitializeFunction) override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                            D3DFORMAT BackBufferFormat, BOOL bWindowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                       BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                       DWORD* pQualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                        D3DFORMAT TargetFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HMONITOR GetAdapterMonitor(UINT Adapter) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

    const ReferenceDeviceConfig& Config() const { return m_config; }
    const ReferenceAdapterConfig* Adapter(UINT adapter) const;
    // Whether `format` serves `usage` for `type` on the adapter (no display-format check).
    bool FormatSupported(UINT adapter, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) const;
    bool DisplayFormat(UINT adapter, D3DFORMAT format) const;
    bool ModeAvailable(UINT adapter, UINT width, UINT height, D3DFORMAT format) const;

    // The mode the adapter's display runs in: the desktop mode, or the mode of the
    // full-screen device that owns the adapter.
    D3DDISPLAYMODE CurrentMode(UINT adapter) const;
    void EnterFullScreen(UINT adapter, const D3DDISPLAYMODE& mode);
    void LeaveFullScreen(UINT adapter);

private:
    bool DeviceTypeAvailable(UINT adapter, D3DDEVTYPE type) const;

    ReferenceDeviceConfig m_config;
    std::vector<D3DDISPLAYMODE> m_currentModes; // per adapter
};

} // namespace Platform
