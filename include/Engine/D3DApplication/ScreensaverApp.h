// CScreensaverApp: the screensaver and animated-wallpaper shell of the renderer. It
// stands between the application base and the scene application: it decides the
// mode ("/w" = wallpaper), keeps one instance per mode, reads the settings, chooses
// the video modes and texture filters, and answers the quit and pause signals of
// the other renderer processes. The scene application derives from it and supplies
// the scene through the pure operations at the end of the slot list.
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/D3DApplication/HotKeyEntry.h"
#include "Engine/Effects/Map.h"
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Settings/Node.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/Windows/NotifyIconData.h"

#include "Engine/Utils/ComReference.h"
#include <functional>
#include <string>
#include <vector>

class CDeviceManager;
class CMusicPlayer;
class SoundObject;

class CScreensaverApp : public CD3DApplication,
                        public TuningControl::CChangeHandler,
                        public Map::CTextureSizeModifier,
                        public Scene::CLoadingProgressHandler,
                        public SoundObject::CLoadingProgressHandler {
public:
    // The maker's key: flags of every product, and the parent of the settings key.
    static constexpr const char* kMakerKey = "Software\\Tarnwick";
    static constexpr const char* kScreensaverMutex = "Tarnwick Screensaver mutex";
    static constexpr const char* kScreensaverEvent = "Tarnwick Screensaver event";
    static constexpr const char* kWallpaperMutex = "Tarnwick Animated Wallpaper mutex";
    static constexpr const char* kWallpaperEvent = "Tarnwick Animated Wallpaper event";
    static constexpr const char* kPauseEvent = "Tarnwick Animated Wallpaper pause event";
    static constexpr const char* kReloadMessage = "TarnwickReloadRegInfoMessage";

    explicit CScreensaverApp(const char* commandLine = "");
    ~CScreensaverApp() override;

    // ---- Overrides of the base's slots ----
    HRESULT ConfigureBeforeDevice() override { return PrepareVideoSettings(); }
    void CheckQuitSignals() override;
    void SelectHeadMode(UINT adapter) override { ChooseVideoMode(adapter); }
    HRESULT Create(HINSTANCE instance) override;
    int Run() override;
    std::string Localize(const std::string& text) override;
    std::string GetAppName() override { return m_strName; }
    std::string GetProductName() override { return m_strId; }
    std::string GetAppVersion() override { return m_strVersion; }
    std::string GetLanguage() override;
    std::string GetBuildHash() override;
    // Input that ends the screensaver, the hot keys and the settings-reload message;
    // every message then goes on to the base.
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The one-time start once the device exists: tuning bindings, viewports, font,
    // gamma, texture size and filters, hot keys, frame-rate limit, splash target,
    // the scene, then the last loading screen. Always 0.
    HRESULT InitDeviceObjects() override;
    // Resets the device through the state cache and restores the fixed states. Always 0.
    HRESULT ResetDevice() override;
    // One frame: the clears, the scene and the overlays in one text list. Always 0.
    HRESULT Render() override;
    // The final clean-up: frame-rate summary, changed settings, the scene and the
    // process-wide managers. Always 0.
    HRESULT DeleteDeviceObjects() override;

    // ---- The shell's own slots ----
    // Called by the scene application's FrameMove once a frame.
    virtual void OnFrameMoveHook() {}
    // May draw on the loading screen after its progress bar.
    virtual void DrawLoadingExtras() {}
    // The alpha the last message-list drawing gave the first message; 0 when empty.
    virtual int GetFirstMessageAlpha();
    // A key or mouse button in screensaver mode: hot keys first; otherwise the input
    // ends the screensaver once the scene is shown. true = consumed.
    virtual bool OnInputKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A mouse move ends the screensaver unless "DisableOnMouseActivate" is set.
    virtual bool OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The action of every registered hot key; the argument is the key code.
    virtual bool OnHotKey(UINT_PTR keyCode);
    // Appends an entry to m_HotKeys; the modifier is not kept.
    virtual void RegisterHotKey(DWORD keyCode, DWORD modifier, UINT message, const std::string& keyName,
                                const std::string& helpText, std::function<bool(uintptr_t)> action,
                                uintptr_t argument);
    // Camera keys a scene application may route here: F1 = "Camera01".
    virtual bool OnCameraKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Keys of the on-screen tuning editor while "EnableControl" is above 0.
    virtual bool OnTuningKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Adds the increment to the loading count and redraws the loading screen when due.
    virtual int DrawLoadingScreen(DWORD increment);
    // Adds the hot-key list to the text list (1024 x 768 units); returns the line step.
    virtual int DrawHotKeyList(D3DCOLOR color, int x, int y, int step);
    // Shows the hot-key list as fading messages; a second call while it shows fades it out.
    virtual void ShowHotKeyHelp();
    // Builds m_pMainScene and the renderers; called once after the device exists.
    virtual HRESULT InitScene() = 0;
    // Puts the base defaults into m_Settings; an override calls this one first.
    virtual void SetDefaultSettings();
    // Defaults, then the stored values. Always 0.
    virtual int ReadSettings();
    // Releases what the scene application holds before the main scene is deleted.
    virtual void CleanupScene() = 0;
    // The per-frame scene update and draw.
    virtual void RenderScene() = 0;
    // Sampler filters and fixed render states, after creation and every reset.
    virtual void SetTextureFiltering();
    // Opens DirectSound and creates the music player, once; a scene application's
    // override calls this one.
    virtual void InitSounds();
    // A sound effect of the scene application, kept in m_Sounds until ReleaseSounds.
    // Without DirectSound it is still made and listed, silent and without a buffer.
    virtual SoundObject* LoadSound(const char* name, bool is3D, bool frequencyControl);
    SoundObject* LoadSound(const std::string& name, bool is3D, bool frequencyControl);
    // Every sound of m_Sounds (only the 3-D ones with the flag) at `percent` of
    // "SoundsVolumePercentage".
    virtual void SetSoundsVolume(int32_t percent, bool only3D);
    // Once a frame: the sounds follow their objects, the listener the current camera.
    virtual void UpdateSoundListener();
    // Stops and destroys the sounds of m_Sounds, then the music player.
    virtual void ReleaseSounds();
    // The wallpaper's sound and music settings, and the tray's commands that switch them.
    bool IsSoundsInWallpaper();
    bool IsMusicInWallpaper();
    void ToggleSoundsInWallpaper();
    void ToggleMusicInWallpaper();
    // WM_USER from the base: wParam non-zero = the monitor went off (silence), 0 = on again.
    void OnMonitorPower(WPARAM monitorOff);

    // ---- Operations ----
    // Settings, windowed flag and the current monitor's video mode, after the
    // windows exist and before the device is made. Always 0.
    HRESULT PrepareVideoSettings();
    // The display mode of adapter record `adapter` from the per-monitor settings.
    void ChooseVideoMode(UINT adapter);
    // The texture map loader's size question: halves without full-size textures.
    void ModifyTextureSize(const char* name, UINT& width, UINT& height) override;
    // Scene and sound loading's progress: a loading-screen step, then the waiting messages.
    void OnLoadingProgress(int32_t index, int32_t total) override;
    // Text enlargement by back-buffer width (small screens get larger text).
    float GetTextScale() const;
    // The monitor's physical aspect ratio from "MonitorAspectRatio".
    float GetMonitorAspectRatio();
    // Loads m_Font ("rusfont.fnt" for Russian, else "newfont.fnt" from the working
    // folder or the resources) and sets the text list's font and default scale.
    void InitFont();
    // The frame's overlays into m_Text: the tuning editor, the frame-rate text and
    // the messages of this moment (Render then draws and empties the list).
    void AddOverlayTexts();
    // The tuning editor changed a value; the scene application may listen.
    void OnTuningChanged(const std::string& /*name*/, float /*value*/) override {}

    // The settings key: kMakerKey + "\" + m_strScreensaverName.
    std::string SettingsKey() const;
    // The log file path from the maker's flags; empty when logging is off.
    std::string LogFilePath() const;
    // Starts the settings program (the S key's request), as Run does after the loop.
    void OpenSettingsProgram();

    // The crash report. The post-crash callback: one report a day, offered by the
    // program started again with "/SHOWEXCEPTION", else by this process. The
    // report-sent callback stamps today under "LastErrorReportTime" (RegCloseKey's
    // result). The report mode mails the log and the dump of the crashed run.
    [[noreturn]] static void OnCrashReport();
    static LONG WriteLastErrorReportTime();
    [[noreturn]] void RunCrashReportMode();

    // ---- Members ----

    // Product texts.
    std::string m_strName = "Simple";
    std::string m_strScreensaverName;
    std::string m_strWallpaperName;
    std::string m_strId = "simple";
    std::string m_strVersion;
    std::string m_strProductNumber;
    std::string m_strBuildHash;

    // Process objects and signals.
    HANDLE m_hInstanceMutex = nullptr;
    BOOL m_bPausedForScreensaver = FALSE;
    HANDLE m_hQuitEvent = nullptr;
    HANDLE m_hPauseEvent = nullptr;

    // Drawing, scene and sound.
    BinaryFont m_Font;
    CachedText m_Text;                // the text list drawn with m_Font
    float m_fDefaultTextScale = 1.0f; // the text list's default scale
    Scene* m_pMainScene = nullptr;
    bool m_bSplashTarget = true;
    CMusicPlayer* m_pMusicPlayer = nullptr;
    std::vector<SoundObject*> m_Sounds;
    bool m_bMusicWanted = true;
    bool m_bMusicReady = false;
    bool m_bSoundWanted = true;
    bool m_bSoundReady = false;
    bool m_bUnmuteSoundsOnResume = false;
    bool m_bUnmuteMusicOnResume = false;
    bool m_bShowSoundsItem = true;
    bool m_bShowMusicItem = true;
    Node m_Settings;
    float m_fGamma = 1.0f;
    int m_nShowFPS = 0;
    bool m_bShowFPSChanged = false;
    bool m_bWidescreenChanged = false;
    CDeviceManager* m_pDeviceManager = nullptr;
    CLocalTimer m_RunTimer;
    bool m_bWideMonitor = false;
    bool m_bShowFPSDisabled = true;
    int m_nLoadingCount = 0;
    int m_nLoadingTotal = 0;
    float m_fMonitorAspect = 4.0f / 3.0f;
    bool m_bWidescreenEmulation = false;
    float m_fTargetAspect = 1.6f;
    bool m_bUltraWide = false;
    D3DVIEWPORT9 m_FullViewport{};
    D3DVIEWPORT9 m_EmulationViewport{};
    float m_TextScales[4] = {1.5f, 1.35f, 1.2f, 1.1f};
    DWORD m_ClearColor = 0xFF000000;
    int m_nDebugTimer = 0;
    BOOL m_bSceneShown = FALSE;
    BOOL m_bFullSizeTextures = TRUE;
    bool m_bOpenSettingsOnExit = false;
    UINT m_uReloadMessage = 0;
    TuningControl m_Tuning;
    POINT m_ptFirstMouse{-1, -1};
    std::vector<HotKeyEntry> m_HotKeys;
    int m_nFrameCount = 0;
    float m_fLowestFPS = 0.0f;
    float m_fHighestFPS = 0.0f;
    float m_fFirstFrameTime = 0.0f;
    HWND m_hTrayMenuOwner = nullptr;
    NOTIFYICONDATA m_TrayIcon{};
    UINT m_uTaskbarCreatedMessage = 0;
    bool m_bRunAtStartup = false;
    bool m_bRunAtStartupChanged = false;
    std::string m_SavedWallpaper;
    HANDLE m_hDesktopKeyEvent = nullptr;
    HANDLE m_hDesktopKey = nullptr;

private:
    // Create's steps.
    HRESULT AcquireSingleInstance();
    void CreateSignalEvents();
    void SetWindowTitle();
    void OpenLogAndWriteHeader();
    void CopySettingsToBase();
    void ReadProgramVersion();
    // CheckQuitSignals's wallpaper steps.
    void ResumeAfterScreensaver();
    void PauseForScreensaver();
    // The per-monitor video-mode log of ChooseVideoMode.
    void LogVideoMode(UINT adapter, const D3DDISPLAYMODE& mode, bool desktop);

    // Ends the screensaver: stops rendering and closes the window.
    void EndScreensaver(HWND window);
    void ToggleWidescreenEmulation();
    // The loading screen's steps.
    void LoadLogo();
    void DrawProgressBar(float wx, float wy, DWORD percent);
    void DrawLoadingFrame(float wx, float wy, DWORD percent);

    bool m_bWallpaperCheckStarted = false;
    // A WM_CLOSE taken while loading: the loading screen stops and Create posts it again.
    bool m_bCloseWhileLoading = false;
    // The loading screen's state across calls.
    bool m_bLoadingColorsRead = false;
    D3DCOLOR m_LoadingColors[4]{};
    DWORD m_dwLastLoadingPercent = 255;
    float m_fLastLoadingDraw = 0.0f;
    ComReference<IDirect3DTexture9> m_pLogo;
    bool m_bLogoTried = false;
    RECT m_rcLogo{};
    // The hot-key help's state across calls.
    CLocalTimer m_HelpTimer;
    bool m_bShowHelpNow = true;
    float m_fLastHelpDelay = 0.0f;
    float m_fLastHelpDuration = 7.0f;
    DWORD m_dwLastWallpaperCheck = 0;

    // The device-object start's steps.
    void SetUpViewports();
    void SetUpWidescreenEmulation();
    void ApplyGamma();
    void ChooseTextureSize();
    void RegisterShellHotKeys();
    void ReadFrameRateLimit();
    void CreateSplashTarget();
    // The frame's steps.
    void ReadFrameOnce();
    void ClearFrame();
    void DrawTuningEditor();
    void DrawFrameRate();
    void CountFrameRate();
    void ReportMemoryOnce();
    void SaveChangedSettings();
    void ReleaseManagers();
    void CloseShellHandles();
    // The sound side's steps of the start, the wallpaper pause and resume, and the end.
    void StartSounds();
    void MuteSoundsForWallpaperPause();
    void UnmuteSoundsOnWallpaperResume();
    void ReleaseSoundDevice();
    void ApplySceneDistanceFactor();
    HRESULT OpenSoundDevice();
    // InitDirectSound ran (also when it failed part-way): the device, or what was made
    // of it, waits for ReleaseDirectSound.
    bool m_bSoundDeviceOpened = false;
    // What the first frame reads once and keeps for the run.
    struct TFrameOnce {
        bool memoryReportPending = true;
        bool firstRateSample = true;
        bool read = false;
        bool editorShown = false;
        bool editorEnabled = false;
        float shadowShiftX = 0.0f;
        float shadowShiftY = 0.0f;
        bool logoColorRead = false;
        int logoColor[3]{};
    };
    TFrameOnce m_FrameOnce;
    // The editor's layout, filled every frame it shows (kept to allocate nothing).
    TuningControl::CEditorLayout m_EditorLayout;
    // Debug controls are off in the shell: "Debug.TimerSpeed" leaves the frame timer.
    bool m_bDebugControls = false;
};

// The product name of the process (the screensaver's), for the crash report; set
// by Create.
const std::string& GetProductNameForReports();
void SetProductNameForReports(const std::string& name);
