// What device creation tries when the first form is refused: for multi-head, one
// windowed device with an additional swap chain per other head, then a single
// head; for a single head, a window, then 640x480 in 16 bits. A lost device is
// never retried.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/ErrorNames.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

namespace {

// The attempts share m_d3dpp and build on one another, so each starts from the values the previous
// one left. A failed multi-head start has already made those parameters windowed, so the
// single-head step skips its own windowed attempt and goes straight to the small mode. Whenever
// the array of head parameters is given up, m_pPresentParameters moves to m_d3dpp. The caller
// finds a created device in m_pd3dDevice, and m_bMultiHead tells whether several heads are still
// served.
constexpr UINT kFallbackWidth = 640;
constexpr UINT kFallbackHeight = 480;
constexpr D3DFORMAT kFallbackFormat = D3DFMT_R5G6B5;

constexpr UINT kResizeFlags =
    SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

// Returns the code unchanged, so a caller can log and leave in one statement.
HRESULT DeviceLost(HRESULT hr)
{
    LogPrintf("Can't CreateDevice: %s!\n", DXGetErrorStringA(hr));
    return hr;
}

// Empties the thread's queue without blocking, so the windows handle what is already waiting
// before they are resized.
void DispatchWaitingMessages()
{
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace

// Takes the error of the adapter-group attempt and behavior flags without the group bit, since
// both attempts made here pass a single parameter set.
HRESULT CD3DApplication::CreateMultiHeadDevice(UINT adapter, D3DDEVTYPE type, DWORD behavior, HRESULT failure)
{
    if (failure == D3DERR_DEVICELOST)
        return DeviceLost(failure);
    LogPrintf("ERROR: Failed to create multihead device %s\n", DXGetErrorStringA(failure));
    m_bWindowed = TRUE;
    DispatchWaitingMessages();
    // Every head windowed on its adapter's desktop.
    for (UINT i = 0; i < m_nHeadPresentParameters; ++i) {
        D3DPRESENT_PARAMETERS& set = m_HeadPresentParameters[i];
        D3DDISPLAYMODE mode{};
        m_pD3D->GetAdapterDisplayMode(i, &mode);
        // Only the size changes: the flags make Windows ignore the position 0, 0 and the null
        // insert-after window.
        SetWindowPos(set.hDeviceWindow, nullptr, 0, 0, static_cast<int>(mode.Width),
                     static_cast<int>(mode.Height), kResizeFlags);
        set.Windowed = TRUE;
        set.BackBufferWidth = mode.Width;
        set.BackBufferHeight = mode.Height;
        set.BackBufferFormat = mode.Format;
        set.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    }

    // Success leaves m_bMultiHead set, because the heads are still served, now through swap chains
    // of one device.
    HRESULT hr = CreateWithAdditionalSwapChains(type, behavior);
    if (SUCCEEDED(hr))
        return hr;
    if (hr == D3DERR_DEVICELOST)
        return DeviceLost(hr);
    LogPrintf("ERROR: Failed to create device in multi head mode: %s\n", DXGetErrorStringA(hr));
    LogPrintf("       Trying to create device when multi head mode is disabled\n");
    m_bMultiHead = FALSE;
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
    const int main = FindMonitorByAdapter(static_cast<int>(m_dwCurrentMonitor));
    m_hWndFocus = main >= 0 ? m_Monitors[main].hWnd : m_hWnd;
    // A device can exist here although the call failed: CreateDevice worked and a swap chain did
    // not. It has to be released before the next CreateDevice overwrites the pointer.
    if (m_pd3dDevice != nullptr) {
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
    }
    m_pPresentParameters = &m_d3dpp;
    return m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, &m_d3dpp,
                                &m_pd3dDevice);
}

// One windowed device on the main head; every other head of the group shows an
// additional swap chain of it.
HRESULT CD3DApplication::CreateWithAdditionalSwapChains(D3DDEVTYPE type, DWORD behavior)
{
    const D3DAdapterInfo& mainAdapter = m_Adapters[m_dwCurrentMonitor];
    // Rewrites the parameters for a window, since they may still describe a full-screen mode: the
    // size comes from the client area and the format from the desktop.
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
    m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
    m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
    m_d3dpp.BackBufferFormat = mainAdapter.d3ddmDesktop.Format;
    m_d3dpp.Windowed = TRUE;
    m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_d3dpp.MultiSampleQuality = 0;
    const int main = FindMonitorByAdapter(static_cast<int>(m_dwCurrentMonitor));
    m_hWndFocus = main >= 0 ? m_Monitors[main].hWnd : m_hWnd;
    m_pPresentParameters = &m_d3dpp;
    HRESULT hr =
        m_pD3D->CreateDevice(m_dwCurrentMonitor, type, m_hWndFocus, behavior, &m_d3dpp, &m_pd3dDevice);
    if (FAILED(hr))
        return hr;
    return CreateAdditionalSwapChains();
}

// All or nothing: the first chain that fails releases those made before it, and the device itself
// is left to the caller. With no other head in the group the result is D3D_OK and the count 0.
HRESULT CD3DApplication::CreateAdditionalSwapChains()
{
    // Only the group's adapters have a parameter set, and the table holds nine
    // chains.
    HRESULT hr = D3D_OK;
    m_wNumAdditionalSwapChains = 0;
    for (UINT i = 0; i < m_nHeadPresentParameters && m_wNumAdditionalSwapChains < kMaxAdditionalSwapChains;
         ++i) {
        if (i == m_dwCurrentMonitor)
            continue;
        // The parameter set is chosen by head, the slot by the running count. With three heads and
        // head 1 as the main one, sets 0 and 2 fill slots 0 and 1.
        hr = m_pd3dDevice->CreateAdditionalSwapChain(
            &m_HeadPresentParameters[i], m_pAdditionalSwapChains[m_wNumAdditionalSwapChains].Receive());
        if (FAILED(hr)) {
            LogPrintf("ERROR: Failed to create additional swap chain\n");
            ReleaseAdditionalSwapChains();
            return hr;
        }
        ++m_wNumAdditionalSwapChains;
    }
    return hr;
}

// Clears the whole table rather than the counted part, and resets the count with it so that the
// two agree.
void CD3DApplication::ReleaseAdditionalSwapChains()
{
    for (ComReference<IDirect3DSwapChain9>& chain : m_pAdditionalSwapChains)
        chain.Reset();
    m_wNumAdditionalSwapChains = 0;
}

// The failure argument is reused for the latest error, so the message before the 640x480 attempt
// reports the windowed attempt if there was one, else the error passed in.
HRESULT CD3DApplication::CreateSingleHeadDevice(UINT adapter, D3DDEVTYPE type, DWORD behavior,
                                                HRESULT failure)
{
    if (failure == D3DERR_DEVICELOST)
        return DeviceLost(failure);
    m_pPresentParameters = &m_d3dpp;
    if (!m_d3dpp.Windowed) {
        LogPrintf("ERROR: Failed to create device %s\n", DXGetErrorStringA(failure));
        LogPrintf("       Trying to create device in windowed mode\n");
        // Only this field changes; the back buffer keeps the size and format set earlier.
        m_d3dpp.Windowed = TRUE;
        failure = m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE,
                                       &m_d3dpp, &m_pd3dDevice);
        if (SUCCEEDED(failure))
            return failure;
        if (failure == D3DERR_DEVICELOST)
            return DeviceLost(failure);
    }
    LogPrintf("ERROR: Failed to create device %s\n", DXGetErrorStringA(failure));
    LogPrintf("       Trying to create device in 640x480x16 mode\n");
    D3DAdapterInfo& mainAdapter = m_Adapters[m_dwCurrentMonitor];
    D3DDeviceInfo& mainDevice = mainAdapter.devices[mainAdapter.dwCurrentDevice];
    m_d3dpp.BackBufferWidth = kFallbackWidth;
    m_d3dpp.BackBufferHeight = kFallbackHeight;
    m_d3dpp.BackBufferFormat = kFallbackFormat;
    // The copy effect replaces the discard effect set by FillMainPresentParameters, and the
    // multisampling fields have to be cleared with it.
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
    // Direct3D multisamples only a discarded back buffer.
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_d3dpp.MultiSampleQuality = 0;
    // Uses the current monitor and its own device type rather than the arguments, so an adapter
    // substituted by Initialize3DEnvironment is dropped for this last attempt.
    const HRESULT hr =
        m_pD3D->CreateDevice(m_dwCurrentMonitor, mainDevice.DeviceType, m_hWndFocus,
                             mainDevice.modes[mainDevice.dwCurrentMode].dwBehavior, &m_d3dpp, &m_pd3dDevice);
    if (FAILED(hr)) {
        LogPrintf("Can't CreateDevice: %s!\n", DXGetErrorStringA(hr));
        return hr;
    }
    // Updated only after success, because the call above still needs the old index for its
    // behavior flags. From here the device record names the small mode in place of the one first
    // selected.
    mainDevice.dwCurrentMode =
        FindModeIndex(m_dwCurrentMonitor, kFallbackWidth, kFallbackHeight, kFallbackFormat);
    return hr;
}
