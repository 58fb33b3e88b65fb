// The shell's sound steps around the scene: the start (DirectSound, the muting of
// wallpaper mode), the wallpaper's pause and resume, the monitor's power, the tray's
// sound and music switches, and the end of the sound device.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/System/RegistryValues.h"

namespace {

constexpr int kFullVolume = 100;
constexpr int kSilence = 0;

int SettingInt(Node& settings, const char* name)
{
    return settings.Has(name, NodeValue::KIND_INT) ? settings.Get(name).GetInt() : 0;
}

} // namespace

bool CScreensaverApp::IsSoundsInWallpaper()
{
    return SettingInt(m_Settings, "SoundsInWallpaper") > 0;
}

bool CScreensaverApp::IsMusicInWallpaper()
{
    return SettingInt(m_Settings, "MusicInWallpaper") > 0;
}

// Sounds and music set up once the scene has loaded; in wallpaper mode those the
// settings keep off start muted.
void CScreensaverApp::StartSounds()
{
    if (m_bSoundWanted || m_bMusicWanted) {
        LogPrintf("Sound initialization...\n");
        InitSounds();
        LogPrintf("Sound initialization completed\n");
    }
    if (!m_bWallpaperMode)
        return;
    if (m_bSoundReady && !IsSoundsInWallpaper())
        SoundObject::ToggleMuteAll();
    if (m_bMusicReady && !IsMusicInWallpaper() && m_pMusicPlayer != nullptr)
        m_pMusicPlayer->ToggleMuteAll();
}

// Only what plays in wallpaper mode is muted, and remembered for the resume.
void CScreensaverApp::MuteSoundsForWallpaperPause()
{
    if (m_bSoundReady && IsSoundsInWallpaper()) {
        SoundObject::ToggleMuteAll();
        m_bUnmuteSoundsOnResume = true;
    }
    if (m_pMusicPlayer != nullptr && IsMusicInWallpaper()) {
        m_pMusicPlayer->ToggleMuteAll();
        m_bUnmuteMusicOnResume = true;
    }
}

void CScreensaverApp::UnmuteSoundsOnWallpaperResume()
{
    if (m_bSoundReady && IsSoundsInWallpaper() && m_bUnmuteSoundsOnResume) {
        SoundObject::ToggleMuteAll();
        m_bUnmuteSoundsOnResume = false;
    }
    if (m_pMusicPlayer != nullptr && IsMusicInWallpaper() && m_bUnmuteMusicOnResume) {
        m_pMusicPlayer->ToggleMuteAll();
        m_bUnmuteMusicOnResume = false;
    }
}

void CScreensaverApp::OnMonitorPower(WPARAM monitorOff)
{
    if (monitorOff != 0) {
        SetSoundsVolume(kSilence, false);
        if (m_pMusicPlayer != nullptr)
            m_pMusicPlayer->SetVolume(kSilence);
        return;
    }
    SetSoundsVolume(kFullVolume, false);
    if (m_pMusicPlayer != nullptr)
        m_pMusicPlayer->SetVolume(SettingInt(m_Settings, "MusicVolumePercentage"));
}

// While the wallpaper runs the switch is heard at once; while it is stopped or
// paused the next start or resume does the unmuting.
void CScreensaverApp::ToggleSoundsInWallpaper()
{
    const bool turningOn = !IsSoundsInWallpaper();
    m_Settings.Get("SoundsInWallpaper") = NodeValue(turningOn ? 1 : 0);
    if (m_bActive)
        SoundObject::ToggleMuteAll();
    else
        m_bUnmuteSoundsOnResume = turningOn;
    WriteRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), "SoundsInWallpaper",
                        FormatString("2: %u", turningOn ? 1u : 0u), true);
}

void CScreensaverApp::ToggleMusicInWallpaper()
{
    if (m_pMusicPlayer == nullptr)
        return;
    const bool turningOn = !IsMusicInWallpaper();
    m_Settings.Get("MusicInWallpaper") = NodeValue(turningOn ? 1 : 0);
    if (m_bActive)
        m_pMusicPlayer->ToggleMuteAll();
    else
        m_bUnmuteMusicOnResume = turningOn;
    WriteRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), "MusicInWallpaper",
                        FormatString("2: %u", turningOn ? 1u : 0u), true);
}

void CScreensaverApp::ReleaseSoundDevice()
{
    LogPrintf("Delete sounds\n");
    ReleaseSounds();
    LogPrintf("Releasing DirectSound\n");
    ReleaseDirectSound();
    m_bSoundDeviceOpened = false;
}
