// Device creation: presentation parameters, the other monitors' windows, the three
// device forms with their fallbacks, and the steps once the device exists.
#include "Engine/D3DApplication/D3DApplication.h"
#include "RendererWindowClass.h"

#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"

#include <algorithm>
#include <cstring>

namespace {

// The performance-analysis tool shows itself as an adapter with this in its name;
// it works only through the reference device type.
constexpr const char* kPerfHudMarker = "PerfHUD";

} // namespace

// Builds m_d3dpp from the current monitor's selected mode and from the client rectangle that
// Create measured. A windowed device takes the client size and the desktop format, a full-screen
// one the size and format of the mode; the depth format comes from the mode in both cases. The
// fallbacks later edit this same structure.
void CD3DApplication::FillMainPresentParameters()
{
    const D3DAdapterInfo& adapter = m_Adapters[m_dwCurrentMonitor];
    const D3DDeviceInfo& device = adapter.devices[adapter.dwCurrentDevice];
    const D3DModeInfo& mode = device.modes[device.dwCurrentMode];

    // Clearing the structure also leaves multisampling off, which is the result when antialiasing
    // is off or no level is offered.
    m_d3dpp = D3DPRESENT_PARAMETERS{};
    if (m_bWindowed) {
        m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
        m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
        m_d3dpp.BackBufferFormat = adapter.d3ddmDesktop.Format;
    } else {
        m_d3dpp.BackBufferWidth = mode.Width;
        m_d3dpp.BackBufferHeight = mode.Height;
        m_d3dpp.BackBufferFormat = mode.Format;
    }
    m_d3dpp.BackBufferCount = 1;
    if (m_bAntialiasing) {
        DWORD levels = 0;
        if (FAILED(m_pD3D->CheckDeviceMultiSampleType(m_dwCurrentMonitor, device.DeviceType,
                                                      adapter.d3ddmDesktop.Format, m_bWindowed,
                                                      D3DMULTISAMPLE_NONMASKABLE, &levels)))
            levels = 0;
        // The highest quality is one below the number of levels; an adapter that
        // offers none gets no multisampling rather than a device it refuses.
        if (levels > 0) {
            m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
            // With 4 levels the qualities run from 0 to 3, so a setting of 7 becomes 3 and a
            // setting of 2 stays. Without the check above, 0 - 1 would wrap to the largest DWORD
            // and let every setting through.
            m_d3dpp.MultiSampleQuality = std::min<DWORD>(m_dwMultisampleQuality, levels - 1);
        }
    }
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_d3dpp.hDeviceWindow = m_hWnd;
    m_d3dpp.Windowed = m_bWindowed;
    // Multi-head starts without an automatic depth buffer; the fallbacks turn it back on when they
    // give up the adapter-group device.
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer && !m_bMultiHead;
    m_d3dpp.AutoDepthStencilFormat = mode.DepthStencilFormat;
    m_d3dpp.Flags = 0;
    m_d3dpp.FullScreen_RefreshRateInHz = 0;
    m_d3dpp.PresentationInterval = m_bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Black screens and multi-head put a window on every monitor.
void CD3DApplication::CreateOtherMonitorWindows()
{
    if (!m_bBlackScreens && !m_bMultiHead)
        return;
    // The result is -1 when no monitor belongs to the current adapter; that equals no index, so no
    // monitor is then skipped as the main one.
    const int main = FindMonitorByAdapter(static_cast<int>(m_dwCurrentMonitor));
    for (DWORD i = 0; i < m_dwNumMonitors; ++i) {
        D3DMonitorInfo& monitor = m_Monitors[i];
        if (static_cast<int>(i) == main || monitor.hMonitor == nullptr)
            continue;
        const RECT& rect = monitor.rcMonitor;
        // These handles have to exist before PrepareHeadParameterSets, which copies them into the
        // parameter sets.
        monitor.hWnd = CreateWindowExA(WS_EX_TOPMOST, kRendererWindowClass, m_strWindowTitle.c_str(),
                                       m_dwWindowStyle, rect.left, rect.top, rect.right - rect.left,
                                       rect.bottom - rect.top, nullptr, nullptr, g_hInstance, nullptr);
    }
}

// One set per adapter of the group, each on its monitor's window in its adapter's
// current mode.
void CD3DApplication::PrepareHeadParameterSets()
{
    m_nHeadPresentParameters = std::min<UINT>(m_d3dCaps.NumberOfAdaptersInGroup, kMaxAdapters);
    for (UINT i = 0; i < m_nHeadPresentParameters; ++i) {
        D3DPRESENT_PARAMETERS& set = m_HeadPresentParameters[i];
        set = m_d3dpp;
        // The current monitor keeps the mode already selected. For the others SelectHeadMode has
        // to come before the reads of dwCurrentMode below.
        if (i != m_dwCurrentMonitor)
            SelectHeadMode(i);
        const int monitor = FindMonitorByAdapter(static_cast<int>(i));
        set.hDeviceWindow = monitor >= 0 ? m_Monitors[monitor].hWnd : nullptr;
        const D3DAdapterInfo& adapter = m_Adapters[i];
        const D3DDeviceInfo& device = adapter.devices[adapter.dwCurrentDevice];
        const D3DModeInfo& mode = device.modes[device.dwCurrentMode];
        set.BackBufferWidth = mode.Width;
        set.BackBufferHeight = mode.Height;
        set.BackBufferFormat = mode.Format;
    }
    const int first = FindMonitorByAdapter(0);
    m_hWndFocus = first >= 0 ? m_Monitors[first].hWnd : m_hWnd;
    // This pointer names the parameters in use: the array for an adapter-group device, m_d3dpp for
    // the other forms. Each path that changes the form has to move it.
    m_pPresentParameters = m_HeadPresentParameters;
}

// Tries the requested form first and then hands over to the fallbacks. Whether a device exists is
// judged by m_pd3dDevice, while hr carries the latest error from one attempt to the next.
HRESULT CD3DApplication::Initialize3DEnvironment()
{
    PrepareDeviceCreation();
    // Has to precede FillMainPresentParameters, which turns this flag into the presentation
    // interval.
    if (m_bMultiHead)
        m_bVSync = false;
    FillMainPresentParameters();

    const D3DAdapterInfo& mainAdapter = m_Adapters[m_dwCurrentMonitor];
    const D3DDeviceInfo& mainDevice = mainAdapter.devices[mainAdapter.dwCurrentDevice];
    // A reference to the mode entry selected now. The 640x480 fallback changes dwCurrentMode
    // later, but this still names the entry whose behavior flags that fallback used.
    const D3DModeInfo& mainMode = mainDevice.modes[mainDevice.dwCurrentMode];
    UINT adapter = m_dwCurrentMonitor;
    D3DDEVTYPE type = mainDevice.DeviceType;
    DWORD behavior = mainMode.dwBehavior;
    for (UINT i = 0; i < m_pD3D->GetAdapterCount(); ++i) {
        D3DADAPTER_IDENTIFIER9 identifier{};
        if (SUCCEEDED(m_pD3D->GetAdapterIdentifier(i, 0, &identifier)) &&
            std::strstr(identifier.Description, kPerfHudMarker) != nullptr) {
            // The first adapter with the marker replaces the chosen adapter, device type and
            // behavior together; the present parameters stay those of the current monitor.
            adapter = i;
            type = D3DDEVTYPE_REF;
            behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
            break;
        }
    }
    CreateOtherMonitorWindows();

    HRESULT hr;
    if (m_bMultiHead) {
        // With this flag CreateDevice reads an array with one set per head. It is masked out for
        // the fallbacks because they pass a single set.
        behavior |= D3DCREATE_ADAPTERGROUP_DEVICE;
        PrepareHeadParameterSets();
        hr = m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE,
                                  m_HeadPresentParameters, &m_pd3dDevice);
        // On return m_bMultiHead tells how far the fallback got. Still set without a device, it
        // means the device was lost and the search ends; cleared, a single head was tried too, and
        // CreateSingleHeadDevice may go on.
        if (FAILED(hr))
            hr = CreateMultiHeadDevice(adapter, type, behavior & ~D3DCREATE_ADAPTERGROUP_DEVICE, hr);
        // A lost device is never retried.
        if (m_pd3dDevice == nullptr && m_bMultiHead)
            return hr;
    } else {
        m_pPresentParameters = &m_d3dpp;
        hr = m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, &m_d3dpp,
                                  &m_pd3dDevice);
    }
    if (m_pd3dDevice == nullptr)
        hr = CreateSingleHeadDevice(adapter, type, behavior & ~D3DCREATE_ADAPTERGROUP_DEVICE, hr);
    if (m_pd3dDevice == nullptr)
        return hr;
    return FinishDeviceCreation(type, mainMode.dwBehavior);
}
