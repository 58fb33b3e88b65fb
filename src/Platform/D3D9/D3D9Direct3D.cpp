/*
 * Answers Direct3D 9 adapter, mode and format queries from a configuration held in memory instead
 * of real hardware, and creates devices from that same configuration. Most queries run a test hook
 * first, then look up the adapter, then check the device type and display format. Usage and
 * resource-type questions end in FormatSupported, so the different checks agree with each other.
 * The one state that changes is the current display mode of each adapter, which EnterFullScreen
 * replaces and LeaveFullScreen resets to the desktop mode.
 */
#include "Platform/D3D9/D3D9Direct3D.h"

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include <algorithm>

namespace Platform {

namespace {

// The back-buffer format that goes with a display format, alpha or not.
bool BackBufferMatches(D3DFORMAT display, D3DFORMAT backBuffer)
{
    if (backBuffer == display)
        return true;
    // The match works one way: an X8R8G8B8 display takes an A8R8G8B8 back buffer, but not the
    // reverse.
    return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

// Consulted for windowed back buffers whose format doesn't go with the display. Being listed isn't
// enough, as CheckDeviceType also asks FormatSupported.
bool IsBackBufferFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_R5G6B5:
        return true;
    default:
        return false;
    }
}

} // namespace

ReferenceDirect3D::ReferenceDirect3D(ReferenceDeviceConfig config) : m_config(std::move(config))
{
    // Gives m_currentModes one entry per adapter in the same order, so one index serves both
    // lists. It reads m_config because the parameter has been moved from.
    for (const ReferenceAdapterConfig& adapter : m_config.adapters)
        m_currentModes.push_back(adapter.desktopMode);
}

D3DDISPLAYMODE ReferenceDirect3D::CurrentMode(UINT adapter) const
{
    // An unknown adapter yields a zeroed mode rather than an error, so callers that must tell the
    // two apart check the adapter first.
    return adapter < m_currentModes.size() ? m_currentModes[adapter] : D3DDISPLAYMODE{};
}

void ReferenceDirect3D::EnterFullScreen(UINT adapter, const D3DDISPLAYMODE& mode)
{
    if (adapter < m_currentModes.size())
        m_currentModes[adapter] = mode;
}

void ReferenceDirect3D::LeaveFullScreen(UINT adapter)
{
    // One bound test covers both lists because the constructor gave them equal length.
    if (adapter < m_currentModes.size())
        m_currentModes[adapter] = m_config.adapters[adapter].desktopMode;
}

HRESULT ReferenceDirect3D::QueryInterface(REFIID riid, void** ppvObject)
{
    return QueryInterfaceFor(riid, IID_IUnknown, ppvObject);
}

HRESULT ReferenceDirect3D::RegisterSoftwareDevice(void*)
{
    return D3DERR_NOTAVAILABLE;
}

UINT ReferenceDirect3D::GetAdapterCount()
{
    return static_cast<UINT>(m_config.adapters.size());
}

// The common range check for the queries: null means that no such adapter exists. The pointer
// refers into m_config, so it must not outlive this object.
const ReferenceAdapterConfig* ReferenceDirect3D::Adapter(UINT adapter) const
{
    return adapter < m_config.adapters.size() ? &m_config.adapters[adapter] : nullptr;
}

HRESULT ReferenceDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    // The parameter hides the method of the same name, hence the explicit this.
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    if (adapter == nullptr || pIdentifier == nullptr)
        return D3DERR_INVALIDCALL;
    *pIdentifier = adapter->identifier;
    return D3D_OK;
}

UINT ReferenceDirect3D::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    if (adapter == nullptr)
        return 0;
    // Counts exact format matches only. The result is the limit for the Mode argument of
    // EnumAdapterModes with the same format.
    return static_cast<UINT>(
        std::count_if(adapter->modes.begin(), adapter->modes.end(),
                      [Format](const D3DDISPLAYMODE& mode) { return mode.Format == Format; }));
}

HRESULT ReferenceDirect3D::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    if (adapter == nullptr || pMode == nullptr)
        return D3DERR_INVALIDCALL;
    // Counts only modes of the requested format. With modes X8R8G8B8, R5G6B5, X8R8G8B8 and a
    // request for X8R8G8B8, Mode 1 returns the third entry.
    UINT index = 0;
    for (const D3DDISPLAYMODE& mode : adapter->modes) {
        if (mode.Format != Format)
            continue;
        // Compares before advancing, so the first matching mode has index 0.
        if (index++ == Mode) {
            *pMode = mode;
            return D3D_OK;
        }
    }
    // Reached when Mode is at or beyond the number of matching modes, which lets a caller
    // enumerate until failure.
    return D3DERR_INVALIDCALL;
}

HRESULT ReferenceDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetAdapterDisplayMode, this, Adapter))
        return hr;
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    // The adapter is tested here because CurrentMode would return a zeroed mode for a bad index
    // instead of failing.
    if (adapter == nullptr || pMode == nullptr)
        return D3DERR_INVALIDCALL;
    *pMode = CurrentMode(Adapter);
    return D3D_OK;
}

bool ReferenceDirect3D::DeviceTypeAvailable(UINT adapter, D3DDEVTYPE type) const
{
    const ReferenceAdapterConfig* config = Adapter(adapter);
    if (config == nullptr)
        return false;
    // Hardware devices exist on every configured adapter, and the reference type only where the
    // configuration says so. Other device types are refused.
    return type == D3DDEVTYPE_HAL || (type == D3DDEVTYPE_REF && config->referenceDeviceAvailable);
}

bool ReferenceDirect3D::DisplayFormat(UINT adapter, D3DFORMAT format) const
{
    const ReferenceAdapterConfig* config = Adapter(adapter);
    if (config == nullptr)
        return false;
    // The desktop format counts even when the mode list doesn't contain it.
    return format == config->desktopMode.Format ||
           std::any_of(config->modes.begin(), config->modes.end(),
                       [format](const D3DDISPLAYMODE& mode) { return mode.Format == format; });
}

bool ReferenceDirect3D::ModeAvailable(UINT adapter, UINT width, UINT height, D3DFORMAT format) const
{
    const ReferenceAdapterConfig* config = Adapter(adapter);
    return config != nullptr &&
           std::any_of(config->modes.begin(), config->modes.end(), [&](const D3DDISPLAYMODE& mode) {
               // The refresh rate is not compared, so a size and format match at any rate is
               // enough.
               return mode.Width == width && mode.Height == height && mode.Format == format;
           });
}

HRESULT ReferenceDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CheckDeviceType, this, Adapter, DevType,
                                                    AdapterFormat, BackBufferFormat, bWindowed))
        return hr;
    // The order of the checks decides the error: a bad adapter index is an invalid call, while an
    // unsupported type or format is merely not available.
    if (Adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (!DeviceTypeAvailable(Adapter, DevType))
        return D3DERR_NOTAVAILABLE;
    if (!DisplayFormat(Adapter, AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    // In windowed mode an unknown format stands for the display's own format, so no further check
    // is needed. In full screen it falls through and is compared like the others.
    if (BackBufferFormat == D3DFMT_UNKNOWN && bWindowed)
        return D3D_OK;
    // A matching pair is accepted for windowed and full-screen use alike, without looking at the
    // format table.
    if (BackBufferMatches(AdapterFormat, BackBufferFormat))
        return D3D_OK;
    // A windowed back buffer is converted to the display's format when presented.
    return bWindowed && IsBackBufferFormat(BackBufferFormat) &&
                   FormatSupported(Adapter, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, BackBufferFormat)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

// Each requested usage bit must be supported, and after that the resource type must fit. A format
// absent from the adapter's table is refused whatever the usage.
bool ReferenceDirect3D::FormatSupported(UINT adapter, DWORD usage, D3DRESOURCETYPE type,
                                        D3DFORMAT format) const
{
    const ReferenceAdapterConfig* config = Adapter(adapter);
    if (config == nullptr)
        return false;
    const auto found = config->formats.find(format);
    if (found == config->formats.end())
        return false;
    const ReferenceFormatSupport& support = found->second;
    // The bits are tested one by one, so a combined request fails on the first one that is
    // missing. A usage of 0 skips these tests and leaves the decision to the resource type.
    if ((usage & D3DUSAGE_RENDERTARGET) && !support.renderTarget)
        return false;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !support.depthStencil)
        return false;
    if ((usage & D3DUSAGE_QUERY_VERTEXTEXTURE) && !support.vertexTexture)
        return false;
    if ((usage & D3DUSAGE_QUERY_FILTER) && !support.filter)
        return false;
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && !support.autoGenMipMap)
        return false;
    if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !support.postPixelShaderBlending)
        return false;
    // sRGB reading and writing depend on the format alone and not on the adapter's configuration.
    if ((usage & D3DUSAGE_QUERY_SRGBREAD) && !SrgbReadFormat(format))
        return false;
    if ((usage & D3DUSAGE_QUERY_SRGBWRITE) && !SrgbWriteFormat(format))
        return false;
    // Legacy bump mapping is refused for every format.
    if ((usage & D3DUSAGE_QUERY_LEGACYBUMPMAP) != 0)
        return false;
    switch (type) {
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
        // A depth format without texture support can still be a texture, but only when
        // depth-stencil usage is requested and the format isn't a lockable one. The same format
        // asked for with usage 0 is refused.
        return support.texture || (support.depthStencil && !GetFormatInfo(format).lockableDepth &&
                                   (usage & D3DUSAGE_DEPTHSTENCIL));
    case D3DRTYPE_SURFACE:
        // One of the three abilities is enough, since a specific usage has already been checked
        // above. A plain query with usage 0 therefore accepts depth formats as surfaces.
        return support.texture || support.renderTarget || support.depthStencil;
    case D3DRTYPE_VOLUMETEXTURE:
    case D3DRTYPE_VOLUME:
        // Depth formats are excluded from volumes even when they support textures.
        return support.texture && !GetFormatInfo(format).depth;
    default:
        return false;
    }
}

HRESULT ReferenceDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                             DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CheckDeviceFormat, this, Adapter, DeviceType,
                                                    AdapterFormat, Usage, RType, CheckFormat))
        return hr;
    if (Adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    // AdapterFormat serves just as a gate here and doesn't influence the answer about CheckFormat.
    if (!DeviceTypeAvailable(Adapter, DeviceType) || !DisplayFormat(Adapter, AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    return FormatSupported(Adapter, Usage, RType, CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ReferenceDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                                      D3DFORMAT SurfaceFormat, BOOL Windowed,
                                                      D3DMULTISAMPLE_TYPE MultiSampleType,
                                                      DWORD* pQualityLevels)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CheckDeviceMultiSampleType, this, Adapter,
                                                    DeviceType, SurfaceFormat, Windowed, MultiSampleType))
        return hr;
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    // An invalid call returns without writing pQualityLevels, unlike the not-available case below,
    // which sets it to 0.
    if (adapter == nullptr || MultiSampleType > D3DMULTISAMPLE_16_SAMPLES)
        return D3DERR_INVALIDCALL;
    // Quality levels are stored per sample type for the whole adapter. The surface format affects
    // only whether the call succeeds, not the number returned.
    const auto found = adapter->multiSampleQualityLevels.find(MultiSampleType);
    // Multisampling applies to colour targets and depth surfaces, so support for either usage is
    // enough.
    const bool formatUsable =
        FormatSupported(Adapter, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, SurfaceFormat) ||
        FormatSupported(Adapter, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, SurfaceFormat);
    if (!DeviceTypeAvailable(Adapter, DeviceType) || found == adapter->multiSampleQualityLevels.end() ||
        !formatUsable) {
        // Writes a defined value on failure, so a caller that reads the count without testing the
        // result sees no levels.
        if (pQualityLevels != nullptr)
            *pQualityLevels = 0;
        return D3DERR_NOTAVAILABLE;
    }
    if (pQualityLevels != nullptr)
        *pQualityLevels = found->second;
    return D3D_OK;
}

HRESULT ReferenceDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                                  D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat,
                                                  D3DFORMAT DepthStencilFormat)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::CheckDepthStencilMatch, this, Adapter, DeviceType,
                                     AdapterFormat, RenderTargetFormat, DepthStencilFormat))
        return hr;
    if (Adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (!DeviceTypeAvailable(Adapter, DeviceType) || !DisplayFormat(Adapter, AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    // The two formats are checked independently, so each supported render target matches each
    // supported depth format on that adapter.
    const bool target = FormatSupported(Adapter, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, RenderTargetFormat);
    const bool depth = FormatSupported(Adapter, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, DepthStencilFormat);
    return target && depth ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ReferenceDirect3D::CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType,
                                                       D3DFORMAT SourceFormat, D3DFORMAT TargetFormat)
{
    if (Adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (!DeviceTypeAvailable(Adapter, DeviceType))
        return D3DERR_NOTAVAILABLE;
    // The two packed YUV formats are accepted as sources without an entry in the format table. The
    // target must be a supported render target, so they aren't exempt on that side.
    const bool source = FormatSupported(Adapter, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, SourceFormat) ||
                        SourceFormat == D3DFMT_YUY2 || SourceFormat == D3DFMT_UYVY;
    const bool target = FormatSupported(Adapter, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, TargetFormat);
    return source && target ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ReferenceDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetDeviceCaps, this, Adapter, DeviceType))
        return hr;
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    if (adapter == nullptr || pCaps == nullptr)
        return D3DERR_INVALIDCALL;
    if (!DeviceTypeAvailable(Adapter, DeviceType))
        return D3DERR_NOTAVAILABLE;
    *pCaps = adapter->caps;
    // The configured caps belong to the adapter, so the type and ordinal are overwritten after the
    // copy to reflect the request. CreateDevice does the same for the device's own caps.
    pCaps->DeviceType = DeviceType;
    pCaps->AdapterOrdinal = Adapter;
    return D3D_OK;
}

HMONITOR ReferenceDirect3D::GetAdapterMonitor(UINT Adapter)
{
    const ReferenceAdapterConfig* adapter = this->Adapter(Adapter);
    return adapter != nullptr ? adapter->monitor : nullptr;
}

HRESULT ReferenceDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                        DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                        IDirect3DDevice9** ppReturnedDeviceInterface)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateDevice, this, Adapter, DeviceType,
                                                    hFocusWindow, BehaviorFlags, pPresentationParameters))
        return hr;
    // Tested first because the next statement writes through it. Clearing the output early means
    // that the later failures in this method leave null rather than a stale pointer.
    if (ppReturnedDeviceInterface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    // The presentation parameters are only tested for null here. Their contents go on to
    // ReferenceDevice::Create unread.
    if (Adapter >= GetAdapterCount() || pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    if (!DeviceTypeAvailable(Adapter, DeviceType))
        return D3DERR_NOTAVAILABLE;

    ReferenceDevice::CreateInfo info;
    info.direct3D = this;
    info.adapter = Adapter;
    info.deviceType = DeviceType;
    info.focusWindow = hFocusWindow;
    info.behaviorFlags = BehaviorFlags;
    // The adapter lookup can't return null here, because the index was checked above. This copy
    // gives the device caps of its own to adjust.
    info.caps = this->Adapter(Adapter)->caps;
    info.caps.DeviceType = DeviceType;
    info.caps.AdapterOrdinal = Adapter;
    return ReferenceDevice::Create(info, pPresentationParameters, ppReturnedDeviceInterface);
}

} // namespace Platform

IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    // A caller built against another SDK version gets null, so the result has to be tested before
    // use.
    if (SDKVersion != D3D_SDK_VERSION)
        return nullptr;
    // Each call creates a separate object with its own current display modes. The caller holds the
    // interface and gives it up through Release, as usual in COM.
    return new Platform::ReferenceDirect3D(Platform::GetReferenceDeviceConfig());
}
