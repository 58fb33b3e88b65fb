// The steps once the device exists: the other windows shown, the device handed to
// the device manager, its description logged, the multi-head targets, the cursor,
// and the subclass's device objects.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DeviceCursor.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Input/DirectInputMouse.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Win32/ErrorNames.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"

#include "Engine/Utils/ComReference.h"
#include <cstdio>

namespace {

// Completes the start of a device that already exists in m_pd3dDevice. FinishDeviceCreation shares
// the device with the manager, records its capabilities, flags and description, binds the
// multi-head targets, and then lets the subclass build its objects. The order matters: targets and
// desktop output are settled before InitDeviceObjects runs, and m_bActive is set only when that
// call succeeds. The two binding methods also serve RestoreHeadsAfterReset, which needs the same
// depth surface and main target again.
constexpr double kBytesPerMegabyte = 1048576.0;
// The scale factors relate the back buffer to the size the overlays were laid out for.
constexpr float kLayoutWidth = 1024.0f;
constexpr float kLayoutHeight = 768.0f;

const char* DeviceTypeName(D3DDEVTYPE type)
{
    switch (type) {
    case D3DDEVTYPE_HAL:
        return "HAL";
    case D3DDEVTYPE_REF:
        return "REF";
    case D3DDEVTYPE_SW:
        return "SW";
    default:
        return "";
    }
}

// The vertex processing of the creation flags as the device description says it;
// a device other than HAL only simulates hardware processing.
const char* VertexProcessingText(DWORD behavior, bool simulated)
{
    // Both bits must be present, and this test must come before the plain hardware one, which a
    // pure device would also pass. With D3DCREATE_HARDWARE_VERTEXPROCESSING alone the masked value
    // differs from kPureHardware, so the next test answers.
    constexpr DWORD kPureHardware = D3DCREATE_PUREDEVICE | D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if ((behavior & kPureHardware) == kPureHardware)
        return simulated ? " (simulated pure hw vp)" : " (pure hw vp)";
    if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return simulated ? " (simulated hw vp)" : " (hw vp)";
    if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING)
        return simulated ? " (simulated mixed vp)" : " (mixed vp)";
    // Software processing runs on the processor for every device type, so it has no simulated
    // form.
    if (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        return " (sw vp)";
    return "";
}

void LogTextureMemory(IDirect3DDevice9* device)
{
    // Dividing by a double keeps the fraction: 1572864 bytes would print as 1.50 MB.
    LogPrintf("Available texture memory: %.2f MB\n", device->GetAvailableTextureMem() / kBytesPerMegabyte);
}

} // namespace

HRESULT CD3DApplication::FinishDeviceCreation(D3DDEVTYPE type, DWORD behavior)
{
    // An index into m_Monitors, not an adapter number. A negative result matches no index, so the
    // loop then shows every monitor that has a window.
    const int mainMonitor = FindMonitorByAdapter(static_cast<int>(m_dwCurrentMonitor));
    for (DWORD i = 0; i < m_dwNumMonitors; ++i)
        if (static_cast<int>(i) != mainMonitor && m_Monitors[i].hWnd != nullptr)
            ShowWindow(m_Monitors[i].hWnd, SW_SHOWMAXIMIZED);
    CDeviceManager::GetInstance()->SetDevice(m_pd3dDevice);
    // The controlled camera reads the mouse through this device.
    DirectInputMouse& mouse = DirectInputMouse::GetInstance();
    if (mouse.GetDevice() != nullptr) {
        // DirectInput needs the data format before the mouse is acquired and refuses to change it
        // afterwards.
        mouse.SetDataFormat(&c_dfDIMouse);
        mouse.Acquire();
    }

    m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
    m_dwCreateFlags = behavior;
    const D3DPRESENT_PARAMETERS& mainSet = *GetPresentParameterSet();
    // Each axis has its own factor, as the aspect ratio may differ from the layout's: 1920 x 1080
    // gives 1.875 and about 1.406.
    m_fWidthScale = static_cast<float>(mainSet.BackBufferWidth) / kLayoutWidth;
    m_fHeightScale = static_cast<float>(mainSet.BackBufferHeight) / kLayoutHeight;

    const D3DAdapterInfo& mainAdapter = m_Adapters[m_dwCurrentMonitor];
    const bool hal = type == D3DDEVTYPE_HAL;
    // A HAL device with hardware processing reads "HAL (hw vp): " followed by the adapter's
    // description; a reference device reads "REF (simulated hw vp)" and ends there. snprintf cuts
    // a text that is too long and still terminates it.
    std::snprintf(m_strDeviceStats, sizeof(m_strDeviceStats), "%s%s%s%s", DeviceTypeName(type),
                  VertexProcessingText(behavior, !hal), hal ? ": " : "",
                  hal ? mainAdapter.d3dAdapterIdentifier.Description : "");
    LogPrintf("Using device: %s\n", m_strDeviceStats);
    LogTextureMemory(m_pd3dDevice);
    LogPrintf("\n");

    ComReference<IDirect3DSurface9> backBuffer;
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive())))
        backBuffer->GetDesc(&m_d3dsdBackBuffer);
    if (m_bMultiHead) {
        const D3DDeviceInfo& device = mainAdapter.devices[mainAdapter.dwCurrentDevice];
        SetUpMultiHeadTargets(device.modes[device.dwCurrentMode]);
    }

    // The embedded route needs no SetupRenderToDesktop, so its output counts as ready at once. The
    // other wallpaper route must set it up, and a failure there ends the process instead of
    // returning to the caller.
    if (m_bWallpaperMode && m_bEmbeddedRoute) {
        m_bDesktopOutputReady = true;
    } else if (m_bWallpaperMode && FAILED(SetupRenderToDesktop())) {
        // The exit code stays 0 as for every failed start of the wallpaper.
        MessageBoxA(nullptr, "Failed to setup wallpaper", "Error", MB_ICONERROR);
        ExitProcess(0);
    }
    // MsgProc leaves the cursor alone in this mode, so the device is given an arrow to draw.
    if (m_bShowCursorWhenFullscreen && !m_bWindowed) {
        SetDeviceCursor(m_pd3dDevice, LoadCursorA(nullptr, IDC_ARROW));
        m_pd3dDevice->ShowCursor(TRUE);
    }

    const HRESULT hr = InitDeviceObjects();
    // Loading must not count as scene time. The timer waits at zero until RenderFrame resumes it
    // after the first frame.
    m_pFrameTimer->SetTime(0.0f);
    m_pFrameTimer->Pause();
    LogTextureMemory(m_pd3dDevice);
    if (FAILED(hr)) {
        LogPrintf("Error: InitDeviceObjects FAILED!\n");
        // The subclass lets go of its objects while the device still exists; only then is the
        // device released. The null pointer tells RestoreHeadsAfterReset that there is nothing to
        // restore.
        InvalidateDeviceObjects();
        DeleteDeviceObjects();
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        return hr;
    }
    m_bActive = TRUE;
    return hr;
}

// One depth surface the size of the main monitor serves every head; a main head
// other than adapter 0 draws into its own chain's back buffer.
void CD3DApplication::SetUpMultiHeadTargets(const D3DModeInfo& mode)
{
    // Without the shared depth surface the start is given up, while a main target that cannot be
    // bound is only logged.
    if (m_bUseDepthBuffer && FAILED(BindHeadsDepthSurface(mode)))
        ExitProcess(0);
    BindMainChainTarget();
}

// Callers check m_bUseDepthBuffer first, because ListAdapter leaves the mode's depth-stencil
// format at D3DFMT_UNKNOWN when no depth buffer is used.
HRESULT CD3DApplication::BindHeadsDepthSurface(const D3DModeInfo& mode)
{
    const int mainMonitor = FindMonitorByAdapter(static_cast<int>(m_dwCurrentMonitor));
    // The size is taken from the edges, since a monitor's rectangle need not start at zero: left
    // 1920 and right 3840 give a width of 1920. The window's rectangle stands in when no monitor
    // belongs to the adapter.
    const RECT rect = mainMonitor >= 0 ? m_Monitors[mainMonitor].rcMonitor : m_rcWindow;
    const D3DPRESENT_PARAMETERS& mainSet = *GetPresentParameterSet();
    ComReference<IDirect3DSurface9> depth;
    // The multisampling has to equal that of the render target, or Direct3D cannot use the two
    // together.
    HRESULT hr = m_pd3dDevice->CreateDepthStencilSurface(
        static_cast<UINT>(rect.right - rect.left), static_cast<UINT>(rect.bottom - rect.top),
        mode.DepthStencilFormat, mainSet.MultiSampleType, mainSet.MultiSampleQuality, TRUE, depth.Receive(),
        nullptr);
    if (SUCCEEDED(hr))
        hr = m_pd3dDevice->SetDepthStencilSurface(depth.Get());
    if (FAILED(hr))
        LogPrintf("ERROR: Failed to create depth stencil surface: %s\n", DXGetErrorStringA(hr));
    return hr;
}

void CD3DApplication::BindMainChainTarget()
{
    // Direct3D starts with the back buffer of chain 0 as its target, so the first adapter needs no
    // change.
    if (m_dwCurrentMonitor == 0)
        return;
    ComReference<IDirect3DSwapChain9> chain;
    // With additional swap chains the device's own chain is number 0, whichever monitor is the
    // main one. Otherwise the chains are numbered by head: main monitor 2 takes chain 2.
    HRESULT hr =
        m_pd3dDevice->GetSwapChain(m_wNumAdditionalSwapChains > 0 ? 0 : m_dwCurrentMonitor, chain.Receive());
    if (FAILED(hr)) {
        LogPrintf("ERROR: Failed to get main swap chain: %s\n", DXGetErrorStringA(hr));
        return;
    }
    ComReference<IDirect3DSurface9> backBuffer;
    hr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive());
    chain.Reset();
    if (FAILED(hr)) {
        LogPrintf("ERROR: Failed to get main swap chain back buffer: %s\n", DXGetErrorStringA(hr));
        return;
    }
    // Setting target 0 also resets the viewport to the whole surface.
    hr = m_pd3dDevice->SetRenderTarget(0, backBuffer.Get());
    if (FAILED(hr))
        LogPrintf("ERROR: Failed to set render target for main chain: %s\n", DXGetErrorStringA(hr));
}
