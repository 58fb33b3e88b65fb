// Graphics settings between the registry and the device: windowed flag, the video
// mode of each monitor, texture filtering and texture sizes.
#include "Engine/D3DApplication/D3DFormatLog.h"
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/Effects/MapLoadSettings.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/System/SaturatingCast.h"

#include <algorithm>
#include <array>

namespace {

// Both filter loops below cover samplers 0 to 7.
constexpr DWORD kSamplerCount = 8;

// Adapters whose linear mip filter is not used.
constexpr std::array<DWORD, 6> kPointMipDevices = {0x0020, 0x0028, 0x0029, 0x002C, 0x002D, 0x00A0};

// The numbered entry (name + index) unless it is unset, else the plain one; a
// non-integer entry reads 0.
int MonitorSetting(Node& settings, const char* name, UINT index)
{
    // For ModeWidth and index 1 this asks for ModeWidth1 and falls back to ModeWidth, so one plain
    // entry can serve all monitors without their own.
    return settings.GetWithDefault(FormatString("%s%i", name, static_cast<int>(index)), name).GetInt();
}

// The best filter the caps offer of anisotropic (when allowed), linear and point;
// 0 when none.
DWORD ChooseFilter(DWORD caps, bool anisotropic, DWORD anisotropicCap, DWORD linearCap, DWORD pointCap)
{
    if (anisotropic && (caps & anisotropicCap) != 0)
        return D3DTEXF_ANISOTROPIC;
    if ((caps & linearCap) != 0)
        return D3DTEXF_LINEAR;
    if ((caps & pointCap) != 0)
        return D3DTEXF_POINT;
    // Callers test for this value and then leave the sampler's state as it was.
    return D3DTEXF_NONE;
}

} // namespace

// The settings must be read first, because ChooseVideoMode takes the resolution and format from
// them.
HRESULT CScreensaverApp::PrepareVideoSettings()
{
    ReadSettings();
    if (m_Settings.Has("GraphicsQuality", NodeValue::KIND_INT))
        LogPrintf("Setting graphics quality: %i\n", m_Settings.Get("GraphicsQuality").GetInt());
    // This flag comes from m_Tuning, not from the settings, with 0 as the default. The wallpaper
    // test follows it and so has the last word.
    m_bWindowed = SaturatingCast<BOOL>(*m_Tuning.GetValue("Windowed", 0.0f));
    if (m_bWallpaperMode) {
        LogPrintf("Switching to windowed mode\n");
        m_bWindowed = TRUE;
    }
    ChooseVideoMode(m_dwCurrentMonitor);
    return 0;
}

void CScreensaverApp::ChooseVideoMode(UINT adapter)
{
    // An index past the adapter table is dropped here, before it can reach m_Adapters; no mode is
    // chosen or logged.
    if (adapter >= kMaxAdapters)
        return;
    D3DAdapterInfo& info = m_Adapters[adapter];
    // Device 0 is made current because the mode index below is stored in devices[0]; the two must
    // stay in step.
    info.dwCurrentDevice = 0;
    const bool desktop = MonitorSetting(m_Settings, "UseDesktopRes", adapter) != 0;
    D3DDISPLAYMODE mode{};
    mode.Width = static_cast<UINT>(MonitorSetting(m_Settings, "ModeWidth", adapter));
    mode.Height = static_cast<UINT>(MonitorSetting(m_Settings, "ModeHeight", adapter));
    mode.Format = static_cast<D3DFORMAT>(MonitorSetting(m_Settings, "ModeFormat", adapter));
    // The desktop's mode replaces the stored one: with 1024x768 in the settings and a 1920x1080
    // desktop, 1920x1080 is looked up. A wallpaper takes this path whatever UseDesktopRes says.
    // Without a Direct3D object the stored values stay.
    if ((desktop || m_bWallpaperMode) && m_pD3D != nullptr)
        m_pD3D->GetAdapterDisplayMode(info.AdapterOrdinal, &mode);
    // Only an index into the adapter's mode list is kept, so width, height and format must all be
    // final before this search.
    info.devices[0].dwCurrentMode = FindModeIndex(adapter, mode.Width, mode.Height, mode.Format);
    LogVideoMode(adapter, mode, desktop);
}

void CScreensaverApp::LogVideoMode(UINT adapter, const D3DDISPLAYMODE& mode, bool desktop)
{
    const int monitor = FindMonitorByAdapter(static_cast<int>(adapter));
    // An adapter with no matching monitor is logged with an empty name, which also keeps the index
    // -1 away from m_Monitors.
    LogPrintf("Monitor %s:\n", monitor >= 0 ? m_Monitors[monitor].strMonitor : "");
    // Both format strings take the same three arguments in the same order; a change to one must be
    // made to the other.
    LogPrintf(desktop ? "Setting desktop resolution: %ux%ux%s\n" : "Setting video mode: %ux%ux%s\n",
              mode.Width, mode.Height, D3DFormatName(mode.Format));
    const char* format = D3DFormatName(mode.Format);
    LogPrintf("Supported texture formats for %s:\n", format);
    LogSupportedTextureFormats(m_pD3D, 0, mode.Format);
    LogPrintf("Supported depth/stencil buffer formats for %s:\n", format);
    LogSupportedDepthFormats(m_pD3D, mode.Format);
    LogPrintf("Supported render target texture formats for %s:\n", format);
    LogSupportedTextureFormats(m_pD3D, D3DUSAGE_RENDERTARGET, mode.Format);
    LogPrintf("\n");
}

void CScreensaverApp::SetTextureFiltering()
{
    // The application's own manager is preferred, then an existing shared one. With neither, the
    // method ends here and the render states and mip level counts below are not set either.
    CDeviceManager* manager =
        m_pDeviceManager != nullptr ? m_pDeviceManager : CDeviceManager::GetExistingInstance();
    if (manager == nullptr)
        return;
    const DWORD filterCaps = m_d3dCaps.TextureFilterCaps;
    // Anisotropic filtering is allowed by default; only a nonzero integer entry turns it off.
    const bool anisotropic = !(m_Settings.Has("DisableAnisotropicFilter", NodeValue::KIND_INT) &&
                               m_Settings.Get("DisableAnisotropicFilter").GetInt() != 0);
    // Magnification and minification are chosen separately, since a device may support anisotropic
    // filtering for just one: it can end up with linear magnification and anisotropic
    // minification.
    const DWORD mag = ChooseFilter(filterCaps, anisotropic, D3DPTFILTERCAPS_MAGFANISOTROPIC,
                                   D3DPTFILTERCAPS_MAGFLINEAR, D3DPTFILTERCAPS_MAGFPOINT);
    const DWORD min = ChooseFilter(filterCaps, anisotropic, D3DPTFILTERCAPS_MINFANISOTROPIC,
                                   D3DPTFILTERCAPS_MINFLINEAR, D3DPTFILTERCAPS_MINFPOINT);
    for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler) {
        if (mag != D3DTEXF_NONE)
            manager->SetSamplerState(sampler, D3DSAMP_MAGFILTER, mag);
        if (min != D3DTEXF_NONE)
            manager->SetSamplerState(sampler, D3DSAMP_MINFILTER, min);
    }
    // Without mipmap support the mip filter is left untouched.
    if ((m_d3dCaps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0) {
        const DWORD deviceId = m_Adapters[0].d3dAdapterIdentifier.DeviceId;
        const bool linearAllowed =
            std::find(kPointMipDevices.begin(), kPointMipDevices.end(), deviceId) == kPointMipDevices.end();
        DWORD mip = D3DTEXF_NONE;
        // A listed device skips linear even if its caps offer it, and gets point when that is
        // available.
        if (linearAllowed && (filterCaps & D3DPTFILTERCAPS_MIPFLINEAR) != 0)
            mip = D3DTEXF_LINEAR;
        else if ((filterCaps & D3DPTFILTERCAPS_MIPFPOINT) != 0)
            mip = D3DTEXF_POINT;
        if (mip != D3DTEXF_NONE)
            for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler)
                manager->SetSamplerState(sampler, D3DSAMP_MIPFILTER, mip);
    }

    // Keeps normals at unit length under scaled world matrices, which would otherwise change the
    // lighting.
    manager->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    manager->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    manager->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    manager->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    manager->SetRenderState(D3DRS_LIGHTING, TRUE);
    manager->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Blends by source alpha: at alpha 0.25 the result is a quarter of the new colour and three
    // quarters of what is already there.
    manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    manager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager->SetRenderState(D3DRS_CLIPPING, TRUE);
    // Has no effect while fog is off; it makes fog follow the distance from the viewer instead of
    // depth once fog is enabled.
    manager->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    manager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // With the reference 0 below, only fully transparent pixels are rejected. They write no depth
    // either, so they do not hide what is drawn behind them later.
    manager->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    manager->SetRenderState(D3DRS_ALPHAREF, 0);

    const UINT mipLevels = static_cast<UINT>(SaturatingCast<int>(*m_Tuning.GetValue("MipMapNumber", 0.0f)));
    // Every entry gets the same count, replacing any values set before.
    g_MipLevelCounts.fill(mipLevels);
}

void CScreensaverApp::ModifyTextureSize(const char* /*name*/, UINT& width, UINT& height)
{
    // Halving both sides leaves a quarter of the texels: 1024x512 becomes 512x256. The caller's
    // variables are changed in place, so a second call on them would halve again.
    if (!m_bFullSizeTextures) {
        width /= 2;
        height /= 2;
    }
}
