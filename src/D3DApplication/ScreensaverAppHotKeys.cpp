// The shell's hot keys, and the camera and tuning-editor keys a scene application
// may route to it.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/D3DApplication/Screenshot.h"
#include "Engine/D3DApplication/WidescreenCameras.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Engine/Utils/TuningControl/Branch.h"
#include "Engine/Utils/TuningControl/EditorSwitches.h"
#include "Engine/Utils/TuningControl/Leaf.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"

#include <stdexcept>

namespace {

// Hot-key codes (virtual keys of the letters and function keys).
constexpr UINT_PTR kKeyScreenshot = 'P';
constexpr UINT_PTR kKeyWidescreen = 'W';
constexpr UINT_PTR kKeyFrameRate = 'F';
constexpr UINT_PTR kKeyMute = 'M';
constexpr UINT_PTR kKeySettings = 'S';
constexpr UINT_PTR kKeyHelp = VK_F1;
constexpr UINT_PTR kKeyVideoRecording = VK_F9;
constexpr WPARAM kKeyFirstCamera = VK_F1;
constexpr WPARAM kKeyControlledCamera = VK_F2;
constexpr const char* kFirstCameraName = "Camera01";

} // namespace

// Appends without looking for duplicates, and the modifier is ignored. Order matters: OnInputKey
// tries the entries in the order of registration and stops at the first action that returns true.
void CScreensaverApp::RegisterHotKey(DWORD keyCode, DWORD /*modifier*/, UINT message,
                                     const std::string& keyName, const std::string& helpText,
                                     std::function<bool(uintptr_t)> action, uintptr_t argument)
{
    m_HotKeys.push_back({keyCode, message, std::move(action), keyName, helpText, argument});
}

// True means the key is used up. When an action passes false back to OnInputKey, the search goes
// on and the key may end up closing the screensaver.
bool CScreensaverApp::OnHotKey(UINT_PTR keyCode)
{
    switch (keyCode) {
    case kKeyScreenshot: {
        // The scene stands still while the front buffer is read.
        const bool pauseTimer = m_nDebugTimer == 0 && m_pFrameTimer != nullptr;
        // Pause and Resume hang on the same saved flag, so a timer this code did not pause is not
        // resumed either.
        if (pauseTimer)
            m_pFrameTimer->Pause();
        // A failed screenshot is logged and swallowed here; otherwise the exception would skip
        // Resume and leave the frame timer paused. The key counts as used even then.
        try {
            Screenshot(m_dwCurrentMonitor, m_bMultiHead != FALSE, m_pd3dDevice, m_strName.c_str(), nullptr);
        } catch (const std::exception& error) {
            LogPrintf("%s\n", error.what());
        }
        if (pauseTimer)
            m_pFrameTimer->Resume();
        return true;
    }
    case kKeyWidescreen: {
        const float* editorDrawn = m_Tuning.GetValuePtr(Tuning::kEnableDrawName);
        // Emulation is refused on a wide or ultra-wide monitor and while the tuning editor is
        // switched on. The key is then not used up.
        if (m_bWideMonitor || (editorDrawn != nullptr && *editorDrawn >= 0.5f) || m_bUltraWide)
            return false;
        ToggleWidescreenEmulation();
        return true;
    }
    case kKeyMute:
        // Sound objects and the music player keep separate mute switches, so both are toggled; the
        // player may not exist.
        SoundObject::ToggleMuteAll();
        if (m_pMusicPlayer != nullptr)
            m_pMusicPlayer->ToggleMuteAll();
        return true;
    case kKeyFrameRate:
        if (m_bShowFPSDisabled)
            return false;
        m_bShowFPSChanged = true;
        // Any non-zero display mode turns to 0, so the key switches between off and mode 1.
        m_nShowFPS = m_nShowFPS == 0 ? 1 : 0;
        return true;
    case kKeySettings:
        // Both flags are merely recorded here and have to be set before the key closes the window.
        m_bResetBeforeExit = true;
        m_bOpenSettingsOnExit = true;
        return false; // the key then ends the screensaver
    case kKeyHelp:
        ShowHotKeyHelp();
        return true;
    // Used up without any action, which keeps F9 from ending the screensaver.
    case kKeyVideoRecording:
        return true;
    default:
        return false;
    }
}

void CScreensaverApp::ToggleWidescreenEmulation()
{
    m_bWidescreenEmulation = !m_bWidescreenEmulation;
    // Depends on the flag flipped just above: switching on takes the target aspect, switching off
    // reads the monitor setting again.
    m_fMonitorAspect = m_bWidescreenEmulation ? m_fTargetAspect : GetMonitorAspectRatio();
    if (m_pMainScene != nullptr) {
        const float aspect = m_fMonitorAspect;
        // The pattern matches any name, so the whole scene is visited and the cameras follow the
        // new aspect ratio at once.
        m_pMainScene->ForEachObject(".*", [aspect](Object* object) { SetCameraAspectRatio(object, aspect); });
    }
    m_bWidescreenChanged = true;
}

// F1 is also the help key, so the order in which an application calls this and the hot keys
// decides what F1 does. Both camera keys count as used even when no scene exists.
bool CScreensaverApp::OnCameraKey(HWND /*window*/, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message != WM_KEYDOWN)
        return false;
    if (wParam == kKeyFirstCamera) {
        if (m_pMainScene != nullptr)
            m_pMainScene->SetCurrentCamera(m_pMainScene->GetCamera(kFirstCameraName));
        return true;
    }
    if (wParam == kKeyControlledCamera) {
        if (m_pMainScene != nullptr)
            m_pMainScene->UseControlledCamera();
        return true;
    }
    return false;
}

// While the editor is enabled all messages passed in are reported as used, key releases included,
// but just key presses have an effect.
bool CScreensaverApp::OnTuningKey(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (!m_Tuning.IsEditorEnabled())
        return false;
    if (message != WM_KEYDOWN)
        return true;
    // Escape saves changed values before the close is posted, then still reaches the editor like
    // any other key.
    if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        if (m_Tuning.HasChanges())
            m_Tuning.Save(TuningControl::kValuesFileName);
        EndScreensaver(window);
    }
    m_Tuning.OnKeyDown(static_cast<uint32_t>(wParam));
    return true;
}
