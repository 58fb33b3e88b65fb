// The scene's sounds and music: the ambient loop, one wing sound and one door-opening
// and door-closing sound per character (pools, so that several play at once), the
// built-in track or the user's playlist; the "Sounds" tuning values on them; the one
// music start of the process; and the characters' and doors' sound callbacks.
#include "App/GlimmWyldraApp.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/Playlist.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Engine/Utils/System/SaturatingCast.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kAmbientSoundFile = "ambient01.ogg";
constexpr const char* kGlimmSoundFile = "glimm01.ogg";
constexpr const char* kDoorOpenSoundFile = "dooropen01.ogg";
constexpr const char* kDoorCloseSoundFile = "doorclose01.ogg";
constexpr const char* kBuiltInTrack = "GlimmWyldra.ogg";
constexpr const char* kPlaylistValue = "PlayList";

constexpr const char* kNumGlimmsName = "Glimms.NumGlimms";
constexpr const char* kAmbientMaxVolumeName = "Sounds.AmbientMaxVolume";
constexpr const char* kGlimmMinDistanceName = "Sounds.Glimm.MinDistance";
constexpr const char* kDoorOpenMinDistanceName = "Sounds.DoorOpen.MinDistance";
constexpr const char* kDoorCloseMinDistanceName = "Sounds.DoorClose.MinDistance";
constexpr float kMaxSoundDistance = 1000000.0f;

constexpr WORD kNoResourceId = 0;
constexpr int kFullRange = 100;
// The built-in music plays at half the range.
constexpr int kBuiltInTrackHigh = 50;
// A playlist entry whose name ends so (exactly) is streamed; any other goes to DirectShow.
constexpr std::string_view kOggEnding = "ogg";

// The music starts once a process, at the first frame.
bool g_bMusicStarted = false;

bool EndsWithOgg(const std::string& name)
{
    return name.size() >= kOggEnding.size() &&
           name.compare(name.size() - kOggEnding.size(), kOggEnding.size(), kOggEnding) == 0;
}

// The pool's distances, and its use counts back to 0.
void ApplyPoolDistances(CRandomPicker<SoundObject*>& pool, float minDistance)
{
    pool.ResetCounts();
    for (SoundObject* sound : pool.GetItems())
        sound->SetObjectProperties(minDistance, kMaxSoundDistance);
}

} // namespace

void CGlimmWyldraApp::ForgetMusicStartForTests()
{
    g_bMusicStarted = false;
}

void CGlimmWyldraApp::InitSounds()
{
    // The loading total holds a fixed share for the sounds; whatever the loading
    // reports on the way, the share is spent at the end.
    const int loadingBefore = m_nLoadingCount;
    const bool soundShareCounted = IntSetting("DisableSound") == 0;
    CScreensaverApp::InitSounds();
    if (m_bSoundReady)
        LoadSceneSounds();
    if (m_bMusicReady && m_pMusicPlayer != nullptr)
        AddMusicTracks();
    if (soundShareCounted)
        m_nLoadingCount = loadingBefore + kSoundLoadingItems;
}

void CGlimmWyldraApp::LoadSceneSounds()
{
    m_pAmbientSound = LoadSound(kAmbientSoundFile, false, false);
    FillSoundPool(m_GlimmSounds, kGlimmSoundFile);
    FillSoundPool(m_DoorOpenSounds, kDoorOpenSoundFile);
    FillSoundPool(m_DoorCloseSounds, kDoorCloseSoundFile);
    InitSoundParameters();
}

void CGlimmWyldraApp::FillSoundPool(CRandomPicker<SoundObject*>& pool, const char* file)
{
    // Read anew before every pass, as an edited value would be; a huge value stops at
    // the pool's limit instead of loading for ever.
    for (int i = 0; *m_Tuning.GetValue(kNumGlimmsName, 0.0f) > static_cast<float>(i); ++i) {
        if (i == kMaxPooledSounds) {
            LogPrintf("Warning: \"Glimms.NumGlimms\" %g asks for more than 64 sounds; %s loads 64.\n",
                      static_cast<double>(*m_Tuning.GetValue(kNumGlimmsName, 0.0f)), file);
            return;
        }
        pool.Add(LoadSound(file, true, false));
    }
}

void CGlimmWyldraApp::AddMusicTracks()
{
    if (IntSetting("UsePlaylist") != 0) {
        AddPlaylistTracks();
        return;
    }
    m_pMusicPlayer->AddTrack(kBuiltInTrack, kNoResourceId, CMusicPlayer::kOggStream, 0, kFullRange);
    if (m_pMusicPlayer->GetTrackCount() > 0)
        m_pMusicPlayer->GetTrack(0)->SetVolumeRange(0, kBuiltInTrackHigh);
}

void CGlimmWyldraApp::AddPlaylistTracks()
{
    // A missing value is an empty list.
    std::string text;
    ReadRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), kPlaylistValue, text, true);
    CPlaylist playlist;
    playlist.Parse("", text);
    for (size_t i = 0; i < playlist.GetCount(); ++i) {
        const std::string entry = playlist.GetItem(i);
        const int kind = EndsWithOgg(entry) ? CMusicPlayer::kOggStream : CMusicPlayer::kDirectShow;
        m_pMusicPlayer->AddTrack(entry.c_str(), kNoResourceId, kind, 0, kFullRange);
    }
}

void CGlimmWyldraApp::InitSoundParameters()
{
    if (m_pAmbientSound != nullptr)
        // The new top applies to the sound's current volume at once.
        m_pAmbientSound->SetVolumeRange(SaturatingCast<int>(*m_Tuning.GetValue(kAmbientMaxVolumeName, 0.0f)));
    ApplyPoolDistances(m_GlimmSounds, *m_Tuning.GetValue(kGlimmMinDistanceName, 0.0f));
    ApplyPoolDistances(m_DoorOpenSounds, *m_Tuning.GetValue(kDoorOpenMinDistanceName, 0.0f));
    ApplyPoolDistances(m_DoorCloseSounds, *m_Tuning.GetValue(kDoorCloseMinDistanceName, 0.0f));
}

void CGlimmWyldraApp::StartAmbientSound()
{
    // Nothing is remembered while sounds are off: the loop starts at the first frame with them on.
    if (!m_bSoundReady || m_bAmbientSoundStarted)
        return;
    if (m_pAmbientSound != nullptr)
        m_pAmbientSound->PlayBuffer(true);
    m_bAmbientSoundStarted = true;
}

void CGlimmWyldraApp::SetMusicLevel(int level)
{
    // The player's full level, and the current track's volume when there is one.
    m_pMusicPlayer->SetVolume(level);
}

void CGlimmWyldraApp::StartMusicOnce()
{
    if (!m_bMusicReady || m_pMusicPlayer == nullptr || g_bMusicStarted)
        return;
    SetMusicLevel(0);
    // The built-in track loops; a playlist plays through once, entry after entry.
    const bool looped = IntSetting("UsePlaylist") == 0;
    m_pMusicPlayer->Play(looped, false);
    g_bMusicStarted = true;
}

void CGlimmWyldraApp::OnGlimmFlight(Glimm* glimm, bool flying)
{
    const auto held = m_GlimmFlightSounds.find(glimm);
    if (!flying) {
        if (held == m_GlimmFlightSounds.end())
            return;
        held->second->DetachObject();
        held->second->Stop();
        m_GlimmFlightSounds.erase(held);
        return;
    }
    // A second flight notice without a stop between (the take-off's wing beat, then the
    // flight) keeps the one looping sound: a second pick would leave the first looping
    // with no stop to come.
    if (held != m_GlimmFlightSounds.end())
        return;
    SoundObject* sound = m_GlimmSounds.PickNextItem();
    if (sound == nullptr)
        return;
    m_GlimmFlightSounds[glimm] = sound;
    if (GeomObject* hair = glimm->GetHair()) {
        sound->AttachToObject(hair);
        sound->Update();
    }
    sound->PlayBuffer(true);
}

void CGlimmWyldraApp::OnDoorAnimation(void* /*user*/, Object* door, float /*time*/)
{
    // The callback sits at time 0: a forward run is an opening, a reversed one a closing.
    CRandomPicker<SoundObject*>& pool = door->IsAnimationReversed() ? m_DoorCloseSounds : m_DoorOpenSounds;
    SoundObject* sound = pool.PickNextItem();
    if (sound == nullptr)
        return;
    sound->AttachToObject(door);
    sound->Update();
    sound->PlayBuffer(false);
}
