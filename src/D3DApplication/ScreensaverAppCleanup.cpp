// The end of the device resources: the reset of a lost device, and the final
// clean-up with its frame-rate summary, the settings the hot keys changed, the
// scene, the process-wide managers and the shell's handles.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Registry/Registry.h"

HRESULT CScreensaverApp::ResetDevice()
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    ReleaseAdditionalSwapChains();
    const bool reset = manager->ResetDevice(GetPresentParameterSet());
    RestoreHeadsAfterReset(reset);
    if (reset && m_pFrameTimer != nullptr)
        m_pFrameTimer->Resume();
    // Also after a failed reset: the frame loop tries again later from these states.
    SetTextureFiltering();
    return 0;
}

HRESULT CScreensaverApp::DeleteDeviceObjects()
{
    if (m_pMusicPlayer != nullptr)
        m_pMusicPlayer->Stop(false);
    // The average runs on the run timer, the clock the first frame's time was read on.
    const float runSeconds = static_cast<float>(m_RunTimer.GetTime()) - m_fFirstFrameTime;
    if (m_nFrameCount > 0 && runSeconds > 0.0f) {
        LogPrintf("\n");
        LogPrintf("Average FPS: %.1f (lowest: %.1f, highest: %.1f)\n",
                  static_cast<double>(static_cast<float>(m_nFrameCount) / runSeconds),
                  static_cast<double>(m_fLowestFPS), static_cast<double>(m_fHighestFPS));
        LogPrintf("\n");
    }
    SaveChangedSettings();
    LogPrintf("Deleting resources...\n");
    CleanupScene();
    LogPrintf("Delete m_pMainScene\n");
    delete m_pMainScene;
    m_pMainScene = nullptr;
    ReleaseSoundDevice();
    LogPrintf("Releasing managers\n");
    ReleaseManagers();
    LogPrintf("Deleting resources completed\n");
    CloseShellHandles();
    return 0;
}

// Only what a hot key changed is written, in the settings tree's integer form.
void CScreensaverApp::SaveChangedSettings()
{
    const std::string key = SettingsKey();
    if (m_bShowFPSChanged)
        WriteRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), "ShowFPS",
                            FormatString("2: %u", m_nShowFPS != 0 ? 1u : 0u), true);
    if (m_bWidescreenChanged)
        WriteRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), "WidescreenMode",
                            FormatString("2: %u", m_bWidescreenEmulation ? 1u : 0u), true);
}

void CScreensaverApp::ReleaseManagers()
{
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
    EffectManager::DestroyInstance();
    // The device manager itself lives on until the framework releases the device.
    CDeviceManager::GetInstance()->NotifyDeviceObjectsLost();
}

void CScreensaverApp::CloseShellHandles()
{
    m_strWindowTitle.clear();
    for (HANDLE* event : {&m_hQuitEvent, &m_hPauseEvent}) {
        if (*event != nullptr)
            CloseHandle(*event);
        *event = nullptr;
    }
    if (m_hDesktopKeyEvent != nullptr) {
        CloseHandle(m_hDesktopKeyEvent);
        m_hDesktopKeyEvent = nullptr;
    }
    if (m_hDesktopKey != nullptr) {
        RegCloseKey(static_cast<HKEY>(m_hDesktopKey));
        m_hDesktopKey = nullptr;
    }
}
