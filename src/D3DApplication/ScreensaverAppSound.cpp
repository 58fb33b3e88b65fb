// The shell's sound side: DirectSound and the music player opened once at the start,
// the scene application's sound effects loaded into m_Sounds, their volume from the
// settings, the 3-D listener moved with the camera, and the release at the end.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"

#include <cmath>
#include <string_view>

namespace {

// Two scene markers one metre apart set the distance factor of the 3-D sounds.
constexpr const char* kFirstMeterMarker = "Dummy_meter01";
constexpr const char* kSecondMeterMarker = "Dummy_meter02";
constexpr const char* kDirectSoundWarning = "Warning: DirectSound init failed!\n";

// The kind is tested before the value is read, so a setting that is missing or not an integer
// counts as 0: an absent DisableSound leaves sound on.
int SettingInt(Node& settings, const char* name)
{
    return settings.Has(name, NodeValue::KIND_INT) ? settings.Get(name).GetInt() : 0;
}

// Callers pass their own __LINE__, since taken in here it would name this helper for each error.
void LogSoundError(unsigned line)
{
    LogPrintf("Error in %s, line %u\n", __FILE__, line);
}

// WAV only for these two exact spellings after at least one character; OGG otherwise.
int SoundFormatOf(const char* name)
{
    if (name == nullptr)
        return SoundObject::kFormatOgg;
    const std::string_view text(name);
    // Besides sending a bare ".wav" to OGG, this keeps size() - 4 below from wrapping around on
    // shorter names.
    if (text.size() <= 4)
        return SoundObject::kFormatOgg;
    const std::string_view ending = text.substr(text.size() - 4);
    return ending == ".wav" || ending == ".WAV" ? SoundObject::kFormatWav : SoundObject::kFormatOgg;
}

D3DXVECTOR3 WorldPosition(const Object& object)
{
    const D3DXMATRIX& world = object.GetWorldMatrix();
    // Direct3D's row-vector matrices hold the translation in the fourth row.
    return D3DXVECTOR3(world._41, world._42, world._43);
}

} // namespace

// Each wanted flag is cleared before its attempt, so a failure is not retried by a later call
// unless the flag is set again. Sound comes first because music shares its device.
void CScreensaverApp::InitSounds()
{
    if (m_bSoundWanted) {
        m_bSoundWanted = false;
        if (SettingInt(m_Settings, "DisableSound") == 0) {
            if (SUCCEEDED(OpenSoundDevice())) {
                m_bSoundReady = true;
                ApplySceneDistanceFactor();
            } else {
                LogPrintf(kDirectSoundWarning);
                // The failure is kept as a disabled setting in memory; nothing is written to the
                // registry here.
                m_Settings.Get("DisableSound") = NodeValue(1);
            }
        }
    }
    if (!m_bMusicWanted)
        return;
    m_bMusicWanted = false;
    // The player is created even if music is disabled or the device fails, so a non-null pointer
    // does not mean music can play; m_bMusicReady tells that.
    m_pMusicPlayer = new CMusicPlayer();
    if (SettingInt(m_Settings, "DisableMusic") != 0)
        return;
    // Music opens the device itself only when sounds have not, for instance with DisableSound at
    // 1.
    if (!m_bSoundReady && FAILED(OpenSoundDevice())) {
        LogPrintf(kDirectSoundWarning);
        m_Settings.Get("DisableMusic") = NodeValue(1);
        return;
    }
    m_bMusicReady = true;
}

HRESULT CScreensaverApp::OpenSoundDevice()
{
    // Records the attempt, not its success: the flag is set even when the call below fails.
    m_bSoundDeviceOpened = true;
    return InitDirectSound(m_hWnd);
}

// A missing marker keeps the device's factor and logs nothing.
void CScreensaverApp::ApplySceneDistanceFactor()
{
    if (m_pMainScene == nullptr)
        return;
    const Object* first = m_pMainScene->GetObject(kFirstMeterMarker, Object::kTypeObject);
    const Object* second = m_pMainScene->GetObject(kSecondMeterMarker, Object::kTypeObject);
    if (first == nullptr || second == nullptr)
        return;
    const D3DXVECTOR3 between = WorldPosition(*second) - WorldPosition(*first);
    const float distance = std::sqrt(between.x * between.x + between.y * between.y + between.z * between.z);
    // Metres per scene unit: markers 40 units apart give 1 / 40 = 0.025.
    const float factor = 1.0f / distance;
    if (FAILED(SetDistanceFactor(factor))) {
        LogSoundError(__LINE__);
        return;
    }
    LogPrintf(" SetDistanceFactor: %f\n", static_cast<double>(factor));
}

// Returns an object even when sound is off or loading fails, so callers need no null check.
// m_Sounds owns it and ReleaseSounds deletes it; callers must not.
SoundObject* CScreensaverApp::LoadSound(const char* name, bool is3D, bool frequencyControl)
{
    auto* sound = new SoundObject();
    if (m_bSoundReady) {
        if (name != nullptr)
            LogPrintf("Loading sound %s\n", name);
        if (FAILED(sound->Create(0, name, SoundFormatOf(name), is3D, frequencyControl)))
            LogSoundError(__LINE__);
        else if (FAILED(sound->SetVolume(SettingInt(m_Settings, "SoundsVolumePercentage"))))
            LogSoundError(__LINE__);
    }
    if (m_Sounds.empty()) {
        // The first sound warms the device up with a silent play, so the first
        // audible one starts without delay.
        const int volume = sound->GetVolume();
        sound->SetVolume(0);
        sound->PlayBuffer(false);
        sound->Stop();
        sound->SetVolume(volume);
    }
    // Added only after the empty() test above, which would otherwise never see the first sound.
    m_Sounds.push_back(sound);
    return sound;
}

SoundObject* CScreensaverApp::LoadSound(const std::string& name, bool is3D, bool frequencyControl)
{
    return LoadSound(name.c_str(), is3D, frequencyControl);
}

void CScreensaverApp::SetSoundsVolume(int32_t percent, bool only3D)
{
    // The percentage scales the user's setting: 50 with a setting of 80 gives 40, and 100 restores
    // the setting itself, as OnMonitorPower does.
    const int volume =
        SaturatingCast<int>(static_cast<double>(percent) / 100.0 *
                            static_cast<double>(SettingInt(m_Settings, "SoundsVolumePercentage")));
    // Entries can be null, since ReleaseSounds clears the pointers but keeps the slots.
    for (SoundObject* sound : m_Sounds)
        if (sound != nullptr && (!only3D || sound->Is3D()))
            sound->SetVolume(volume);
}

void CScreensaverApp::UpdateSoundListener()
{
    // Runs before the scene checks, so sounds are updated even without a scene or camera.
    SoundObject::UpdateAll();
    if (m_pMainScene == nullptr)
        return;
    Camera* camera = m_pMainScene->GetCurrentCamera();
    if (camera == nullptr)
        return;
    const float* position = camera->GetPosition();
    const D3DXVECTOR3 front = camera->GetDirection();
    const D3DXVECTOR3 top = camera->GetUp();
    const float still[3] = {0.0f, 0.0f, 0.0f};
    SetSoundListener(position, still, &front.x, &top.x, 0.0f);
}

// A second call finds only null pointers and does nothing. ReleaseSoundDevice calls this before
// ReleaseDirectSound, so the sounds go before their device.
void CScreensaverApp::ReleaseSounds()
{
    for (SoundObject*& sound : m_Sounds) {
        if (sound == nullptr)
            continue;
        sound->Stop();
        delete sound;
        sound = nullptr;
    }
    delete m_pMusicPlayer;
    m_pMusicPlayer = nullptr;
}
