// CD3DApplication: the base of the renderer's one application object. It owns the
// Direct3D object and device, a window per monitor, the adapter, mode and monitor
// tables, the presentation parameters, the frame timers, the frame-rate limit, the
// power-management state and the testing-mode settings.
//
// The screensaver shell derives from it and the scene application from the shell.
// The framework calls its subclasses only through the virtual operations below, in
// this slot order; the subclasses read and write the members directly. The object
// is very large (it embeds its tables), so it is never put on a small stack.
#pragma once

#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Engine/D3DApplication/D3DAppTables.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Timers/MultimediaTimer.h"
#include "Platform/D3D9.h"
#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class CTimer;
class CRenderToTexture;
class CManagedTexture;
class RenderToDesktop;

class CD3DApplication {
public:
    // Parses "/TESTINGMODE=<shots>,<seconds before the first>,<seconds between>"
    // anywhere in the command line and opens the screensaver manager's events.
    explicit CD3DApplication(const char* commandLine = "");
    CD3DApplication(const CD3DApplication&) = delete;
    CD3DApplication& operator=(const CD3DApplication&) = delete;

    // ---- Virtual operations, in slot order ----

    // After every rendered frame, after Render and the fade overlay.
    virtual void PostRender() {}
    // First step of device creation; the result is ignored.
    virtual HRESULT PrepareDeviceCreation() { return 0; }
    // Whether the device can be used with that vertex processing (0x40 hardware,
    // 0x20 software) on that adapter format; non-negative accepts.
    virtual HRESULT ConfirmDevice(D3DCAPS9* caps, DWORD behavior, D3DFORMAT adapterFormat);
    // After the windows exist, before the device is made: may change the windowed
    // flag and the mode choice.
    virtual HRESULT ConfigureBeforeDevice() { return 0; }
    // The subclass's one-time start once the device exists; negative fails creation.
    virtual HRESULT InitDeviceObjects() { return 0; }
    // Resets a device that reports D3DERR_DEVICENOTRESET; the result is ignored.
    virtual HRESULT ResetDevice() { return 0; }
    virtual HRESULT FrameMove() { return 0; }
    virtual HRESULT Render() { return 0; }
    // Releases default-pool resources.
    virtual HRESULT InvalidateDeviceObjects() { return 0; }
    virtual HRESULT DeleteDeviceObjects() { return 0; }
    // Last step of FinalCleanup, whose result it is.
    virtual HRESULT OnFinalCleanup() { return 0; }
    // The frame-rate limiter.
    virtual bool IsFrameDue();
    virtual bool MayRender();
    virtual void PollMonitorPower();
    // A spare slot; nothing calls it.
    virtual void ReservedHook() {}
    // Ends or pauses the program on outside signals; first step of every idle pass.
    virtual void CheckQuitSignals() {}
    // In multi-head mode: sets the current device and mode of another adapter record.
    virtual void SelectHeadMode(UINT /*adapter*/) {}
    virtual HRESULT Create(HINSTANCE instance);
    // The message loop; its result is the process exit code.
    virtual int Run();
    virtual int RunTestingMode();
    // Handles every message of every renderer window.
    virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A spare slot with one argument; nothing calls it.
    virtual void ReservedHookWithArgument(DWORD /*argument*/) {}
    virtual ~CD3DApplication();
    // The text in the user's language.
    virtual std::string Localize(const std::string& text) { return text; }
    virtual void OnMonitorPowerChanged(bool /*on*/) {}
    virtual void OnResumeFromSuspend() {}
    virtual std::string GetAppName() { return "Undefined"; }
    virtual std::string GetProductName() { return "Undefined"; }
    virtual std::string GetAppVersion() { return "0.0.0"; }
    virtual std::string GetLanguage() { return "en"; }
    virtual std::string GetBuildHash() { return std::string(); }

    // ---- Operations ----

    // Sleep bracketed by timeBeginPeriod and timeEndPeriod of the timer resolution.
    void Sleep(DWORD milliseconds);

    // Fills the adapter table. D3DAPPERR_NOCOMPATIBLEDEVICES when no adapter has a
    // usable device.
    HRESULT BuildDeviceList();
    // The first depth-stencil format (deepest first) that meets the minimum depth
    // and stencil bits and the device accepts with that adapter format. adapter is
    // a Direct3D ordinal.
    bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                D3DFORMAT* depthStencilFormat);
    // Index within its device of the first mode of the adapter record with that
    // size and format; 0 when there is none.
    DWORD FindModeIndex(UINT adapter, DWORD width, DWORD height, D3DFORMAT format);
    // Index within its device of the widest and tallest mode of the adapter record.
    DWORD FindLargestMode(UINT adapter);
    // Format checks on Direct3D adapter 0's HAL device.
    bool CheckDepthFormat(D3DFORMAT adapterFormat, D3DFORMAT depthFormat);
    bool CheckTextureFormat(D3DFORMAT adapterFormat, DWORD usage, D3DFORMAT textureFormat);

    // Start-up (Create runs these in order).
    // Fills the monitor table from the display devices attached to the desktop.
    void EnumerateMonitors();
    // Bytes of memory on the current monitor's adapter: the start-up query's answer
    // when it gave one, else DirectDraw's total video memory; 0 when both fail.
    DWORD GetVideoMemory();
    // Creates the device of the current monitor (one head, an adapter-group device
    // or one device with additional swap chains), the other monitors' windows, and
    // calls InitDeviceObjects. 0 on success, else the failing code.
    HRESULT Initialize3DEnvironment();
    // Finds the shell window the embedded wallpaper route hosts its window in, and
    // whether the shell is the new one; leaves the host unchanged when none exists.
    void FindDesktopHostWindow();

    // The wallpaper's desktop output (off the embedded route): the textures, the
    // output and the overlay shader, made after the device; 0 or the failing code.
    HRESULT SetupRenderToDesktop();
    // Copies the finished frame to the desktop output; the failing code, each kind
    // of failure logged once in the process.
    HRESULT PresentToDesktop();
    // Whether frames go through the desktop output.
    bool UsesDesktopOutput() const;

    // Lookups over the tables. Index of the first adapter record with exactly that
    // device name, of the first monitor record on that adapter record; -1 if none.
    int FindAdapterByDeviceName(const char* deviceName);
    int FindMonitorByAdapter(int adapter);
    // Whether the adapter record's display mode differs in size from its desktop
    // mode recorded at start-up.
    bool DisplayModeChanged(UINT adapter);

    // One frame: checks the device, moves and renders the scene, lays the fade-in
    // over it and counts it. 0 when done or skipped (device lost or reset).
    HRESULT RenderFrame();
    // Shows the finished frame (after copying it to the other heads in multi-head
    // mode). Always 0.
    HRESULT PresentFrame();
    // Copies the main head's back buffer to every other head, cropped to its shape;
    // the result of the last Direct3D call.
    HRESULT PresentAdditionalHeads();
    // A screen rectangle from (-1, -1) to (width, height) in one colour (r, g, b, a
    // from 0 to 1), alpha blended.
    void DrawColorQuad(IDirect3DDevice9* device, const float color[4], float width, float height);

    // Around a reset of the device. The parameters go as the device was created with
    // them: one set, or one per head of an adapter-group device. The additional swap
    // chains hold back buffers, which a reset refuses: they are released before it and
    // made again after it, also after a failed one. A successful reset drops the
    // multi-head depth surface and main target, which are bound again.
    D3DPRESENT_PARAMETERS* GetPresentParameterSet();
    void ReleaseAdditionalSwapChains();
    void RestoreHeadsAfterReset(bool resetSucceeded);

    // Releases the device objects, the device and Direct3D when the program closes.
    HRESULT FinalCleanup();
    // The program entry's last steps after Run: releases what is left, hides and
    // destroys the main window.
    void Cleanup3DEnvironment();
    // The message for a start-up failure (at most 511 characters), then closes the
    // main window. Returns code.
    HRESULT DisplayErrorMsg(HRESULT code);
    // The message text DisplayErrorMsg shows.
    std::string ComposeErrorMsg(HRESULT code);

    // ---- Members ----

    // Wallpaper mode and its desktop output.
    bool m_bWallpaperErrorReported = false;
    bool m_bWallpaperMode = false;
    bool m_bDesktopOutputReady = false;
    // The window is a child of the desktop host window.
    bool m_bEmbeddedRoute = false;
    bool m_bNewShell = false;
    // The wallpaper's desktop output off the embedded route: the scene is drawn into
    // the frame target, turned into Y, V, U by the overlay shader into the YUV target
    // when there is one, read back into the lockable texture and handed to the output.
    ComReference<CManagedTexture> m_pWallpaperFrameTarget;
    ComReference<IDirect3DTexture9> m_pWallpaperLockableTexture;
    bool m_bKeyColorApplied = false;
    std::unique_ptr<RenderToDesktop> m_pRenderToDesktop;
    ComReference<CManagedTexture> m_pWallpaperYuvTarget;
    ComReference<IDirect3DPixelShader9> m_pOverlayShader;
    // Rows of a read-back frame whose pitch is not width x 4, packed for the output.
    std::vector<BYTE> m_WallpaperFrameRows;
    // The window behind the desktop icons.
    HWND m_hWndDesktopHost = nullptr;

    // Frames and their pacing.
    DWORD m_dwFramesRendered = 0;
    float m_fRefreshRate = 30.0f;        // Hz of the current monitor
    float m_fFrameRateLimit = 100000.0f; // frames per second IsFrameDue allows
    bool m_bVSync = true;
    DWORD m_dwMinPixelShaderVersion = 0; // major x 10 + minor; devices below are not listed
    bool m_bAntialiasing = false;
    DWORD m_dwMultisampleQuality = 1;
    CTimer* m_pFrameTimer = nullptr; // the process's frame timer
    CMultimediaTimer m_SecondsTimer; // seconds since the first shown frame

    // Adapters (filled by BuildDeviceList).
    D3DAdapterInfo m_Adapters[kMaxAdapters]{};
    DWORD m_dwNumAdapters = 0;
    DWORD m_dwAdapter = 0;

    BOOL m_bActive = FALSE; // frames are rendered
    BOOL m_bReady = FALSE;  // Create succeeded and FinalCleanup has not run
    BOOL m_bWindowed = FALSE;

    // Monitors.
    D3DMonitorInfo m_Monitors[kMaxMonitors]{};
    DWORD m_dwNumMonitors = 0;
    DWORD m_dwCurrentMonitor = 0;
    BOOL m_bBlackScreens = TRUE; // a window on every other monitor
    BOOL m_bMultiHead = FALSE;   // render to all monitors
    // Adapter memory of the current monitor in bytes, as the start-up's query read it
    // (0 when it failed); unsigned, since adapters of 2 GB or more fill the top bit.
    DWORD m_nVideoMemory = 0;
    bool m_bVideoMemoryAsked = false;

    BOOL m_bFrameMoving = TRUE;
    BOOL m_bSingleStep = FALSE;

    // Power management.
    int m_nMonitorOffTimeout = 0; // seconds; 0 = never
    float m_fMonitorOffCountdown = 0.0f;
    BOOL m_bMonitorOff = FALSE;
    // Events of an outside screensaver manager; 0 when absent.
    HANDLE m_hMonitorPowerTimerStopEvent = nullptr;
    HANDLE m_hMonitorPowerTimerStartEvent = nullptr;
    HANDLE m_hMonitorPowerTimerRestartEvent = nullptr;
    HANDLE m_hMonitorPowerOffEvent = nullptr;
    HANDLE m_hPowerNotify = nullptr;   // monitor power notification (wallpaper mode)
    HANDLE m_hMonitorDevice = nullptr; // INVALID_HANDLE_VALUE once closed
    bool m_bMonitorOn = true;
    int m_nSleepTimeout = 0; // seconds; 0 = never
    float m_fSleepCountdown = 0.0f;
    bool m_bResetBeforeExit = false;

    RECT m_rcWindow{};
    UINT m_uTimerResolution = 0; // ms; 0 when unknown

    // Testing mode.
    bool m_bTestingMode = false;
    int m_nShotCount = 0;
    int m_nSecondsBeforeFirstShot = 0;
    int m_nSecondsBetweenShots = 0;

    // Device.
    D3DPRESENT_PARAMETERS m_d3dpp{};
    // What CreateDevice received: m_d3dpp, or one set per adapter of the group.
    D3DPRESENT_PARAMETERS* m_pPresentParameters = nullptr;
    // The sets of a multi-head device, one per adapter of the group.
    D3DPRESENT_PARAMETERS m_HeadPresentParameters[kMaxAdapters]{};
    UINT m_nHeadPresentParameters = 0;
    HWND m_hWnd = nullptr;      // window of the current monitor
    HWND m_hWndFocus = nullptr; // the main window unless set
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    D3DCAPS9 m_d3dCaps{};
    D3DSURFACE_DESC m_d3dsdBackBuffer{};
    DWORD m_dwCreateFlags = 0;
    DWORD m_dwWindowStyle = 0;
    RECT m_rcWindowBounds{};
    RECT m_rcWindowClient{};
    WORD m_wNumAdditionalSwapChains = 0;
    ComReference<IDirect3DSwapChain9> m_pAdditionalSwapChains[kMaxAdditionalSwapChains];
    float m_fFPS = 0.0f;
    char m_strDeviceStats[90]{};
    float m_fWidthScale = 0.0f;  // back-buffer width / 1024
    float m_fHeightScale = 0.0f; // back-buffer height / 768

    // Window and device choices.
    DWORD m_dwCreationWidth = 400;
    DWORD m_dwCreationHeight = 300;
    std::string m_strWindowTitle = "D3D9 Application";
    BOOL m_bUseDepthBuffer = TRUE;
    DWORD m_dwMinDepthBits = 16;
    DWORD m_dwMinStencilBits = 0;
    BOOL m_bShowCursorWhenFullscreen = FALSE;
    BOOL m_bHardwareVertexShadersRequired = TRUE;
    BOOL m_bDisableMonitorSleep = FALSE;

    // The loading screen's last frame, faded out into the scene.
    std::unique_ptr<CRenderToTexture> m_pLoadingPicture;
    float m_FadeColor[4]{};
    float m_fFadeLevel = 1.0f; // 1 = scene fully visible

    // Usage statistics.
    float m_fLastHeartbeat = 0.0f;
    std::string m_strCurrentPage;

private:
    void IdlePass();
    void RunMonitorOffCountdown();
    void TurnMonitorOff();
    void PresentBlackUntilShown();
    void RunSleepCountdown();
    void DrawFadeOverlay(float fadeLevel);
    void CountFrame();
    HRESULT PresentHead(IDirect3DSurface9* mainBackBuffer, const D3DSURFACE_DESC& source,
                        IDirect3DSwapChain9* chain, bool presentChain);
    LRESULT EmbeddedMsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSystemCommand(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnPowerBroadcast(HWND window, WPARAM wParam, LPARAM lParam);
    void OnMonitorPowerReported(bool on);
    void FollowMonitorPower(bool on);
    void OnUserActivity(HWND window);
    LRESULT CloseSequence(HWND window);

    // The main loop's and the frame's own state.
    bool m_bPresentedLastPass = true;
    // Both timers start at their first use.
    CMultimediaTimer m_FrameLimiter;
    bool m_bFrameLimiterStarted = false;
    bool m_bClockRead = false;
    double m_dLastClockReading = 0.0;
    bool m_bSleepCountdownStarted = false;
    DWORD m_dwLastSleepCountdownTime = 0;
    bool m_bFirstFrame = true;
    CMultimediaTimer m_FrameRateTimer;
    bool m_bFrameRateTimerStarted = false;
    double m_dLastMeasurement = 0.0;
    DWORD m_dwFramesSinceMeasurement = 0;
    bool m_bMousePositionKnown = false;
    POINT m_LastMousePosition{};

    HRESULT CreateMainWindow(HINSTANCE instance);
    HRESULT CreateMainMonitorWindow(D3DMonitorInfo& monitor, RECT rect, DWORD style, POINT origin,
                                    HINSTANCE instance);
    void SetUpPowerManagement(float idleSeconds);
    void SetUpScreensaverPower(float idleSeconds);
    void HandleDeviceFailure(HRESULT hr);
    void FillMainPresentParameters();
    void CreateOtherMonitorWindows();
    void PrepareHeadParameterSets();
    HRESULT CreateMultiHeadDevice(UINT adapter, D3DDEVTYPE type, DWORD behavior, HRESULT failure);
    HRESULT CreateWithAdditionalSwapChains(D3DDEVTYPE type, DWORD behavior);
    HRESULT CreateAdditionalSwapChains();
    bool UsesAdditionalSwapChains() const;
    HRESULT CreateSingleHeadDevice(UINT adapter, D3DDEVTYPE type, DWORD behavior, HRESULT failure);
    HRESULT FinishDeviceCreation(D3DDEVTYPE type, DWORD behavior);
    void SetUpMultiHeadTargets(const D3DModeInfo& mode);
    HRESULT BindHeadsDepthSurface(const D3DModeInfo& mode);
    void BindMainChainTarget();
    void ParseTestingMode(const char* commandLine);
    void OpenManagerEvents();
    void ListAdapter(UINT ordinal);
};

// The application of the process, set by the constructor.
extern CD3DApplication* g_pD3DApp;
// The module instance handle the program started with.
extern HINSTANCE g_hInstance;

// The centred part of a source surface that has the destination's shape: what the
// main head shows of its frame on another head.
RECT CropToDestinationShape(const D3DSURFACE_DESC& source, const D3DSURFACE_DESC& destination);

// Asks the shell to draw the desktop again (after the embedded wallpaper ends).
void RefreshDesktop();

// The window procedure of every renderer window: the application's MsgProc.
LRESULT D3DApplicationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
