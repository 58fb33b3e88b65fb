/*
 * Plays a list of tracks by running short command sequences. The public calls queue commands, and
 * Update executes them until one has to wait, so it must be called repeatedly for fades and track
 * changes to advance. m_state holds the command in progress, with kTakeNext meaning that the next
 * one may run; an urgent kTakeNext in the queue cuts a wait short. m_currentEntry is the entry to
 * start next, while m_activeTrack is the one started last, or -1 after a stop. Tracks come from
 * AddTrack or LoadPlaylist, preferring BASS to the backend of their own kind.
 */
#include "Engine/Sound/MusicPlayer.h"

#include "BassLibrary.h"
#include "Engine/Sound/Playlist.h"
#include "Engine/Sound/SoundRead.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <cstring>
#include <string>

namespace {

// The start sequences after the urgent 11, by looped and fades.
const std::vector<int>& StartSequence(bool looped, bool fades)
{
    using P = CMusicPlayer;
    // The two unlooped sequences end in kNextEntry, which finds the queue empty and queues a new
    // start sequence, so the player runs on through its list. The looped ones have no such step
    // and stay on their track.
    static const std::vector<int> once{P::kLowLevel,         P::kPlayOnce, P::kFullLevel,
                                       P::kWaitWhilePlaying, P::kStop,     P::kNextEntry};
    static const std::vector<int> loop{P::kLowLevel, P::kPlayLooped, P::kFullLevel};
    static const std::vector<int> onceFaded{
        P::kLowLevel, P::kPlayOnce, P::kFadeIn, P::kFullLevel, P::kWaitForFadeOutPoint,
        P::kFadeOut,  P::kLowLevel, P::kStop,   P::kNextEntry};
    static const std::vector<int> loopFaded{P::kLowLevel, P::kPlayLooped, P::kFadeIn, P::kFullLevel,
                                            P::kWaitForFadeOutPoint};
    if (looped)
        return fades ? loopFaded : loop;
    return fades ? onceFaded : once;
}

template <typename Function> bool Find(HMODULE module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(GetProcAddress(module, name));
    return function != nullptr;
}

// An entry of a playlist is an OGG stream when its last three characters are "ogg".
bool EndsWithOgg(const std::string& path)
{
    return path.size() >= 3 && path.compare(path.size() - 3, 3, "ogg") == 0;
}

} // namespace

CMusicPlayer::CMusicPlayer()
    : m_pBass(std::make_unique<BassFunctions>()), m_fadeInTimer(GetGlobalTimer()),
      m_fadeOutTimer(GetGlobalTimer())
{
    LoadBass();
}

CMusicPlayer::~CMusicPlayer()
{
    Stop(false);
    // The tracks free their BASS streams through m_pBass, so they must be released before BASS
    // itself is freed and its library unloaded.
    for (auto& track : m_tracks)
        track->Release();
    m_tracks.clear();
    if (m_bassUsable) {
        m_pBass->Free();
        FreeLibrary(m_hBass);
    }
}

// Sets m_bassUsable only after the required functions were found and BASS was initialised on the
// default device (-1). Each earlier return leaves it false, and AddTrack then uses the track's own
// kind. Plugins are optional: a missing one is logged and costs only its formats.
void CMusicPlayer::LoadBass()
{
    m_hBass = LoadLibraryA("bass.dll");
    if (m_hBass == nullptr) {
        LogPrintf("Loading bass library FAILED!\n");
        return;
    }
    BassFunctions& bass = *m_pBass;
    bool all = true;
    // Unlike &&, the &= still calls Find after a miss, so GetVersion can be looked up and logged
    // even when an earlier function is absent.
    all &= Find(m_hBass, "BASS_Init", bass.Init);
    all &= Find(m_hBass, "BASS_Free", bass.Free);
    all &= Find(m_hBass, "BASS_SetConfig", bass.SetConfig);
    all &= Find(m_hBass, "BASS_GetConfig", bass.GetConfig);
    all &= Find(m_hBass, "BASS_GetVersion", bass.GetVersion);
    all &= Find(m_hBass, "BASS_StreamCreateFile", bass.StreamCreateFile);
    all &= Find(m_hBass, "BASS_StreamFree", bass.StreamFree);
    all &= Find(m_hBass, "BASS_ChannelPlay", bass.ChannelPlay);
    all &= Find(m_hBass, "BASS_ChannelStop", bass.ChannelStop);
    all &= Find(m_hBass, "BASS_ErrorGetCode", bass.ErrorGetCode);
    all &= Find(m_hBass, "BASS_ChannelIsActive", bass.ChannelIsActive);
    all &= Find(m_hBass, "BASS_ChannelFlags", bass.ChannelFlags);
    Find(m_hBass, "BASS_PluginLoad", bass.PluginLoad);
    all &= Find(m_hBass, "BASS_ChannelGetPosition", bass.ChannelGetPosition);
    all &= Find(m_hBass, "BASS_ChannelBytes2Seconds", bass.ChannelBytes2Seconds);
    all &= Find(m_hBass, "BASS_ChannelGetLength", bass.ChannelGetLength);
    if (!all) {
        if (bass.GetVersion != nullptr)
            LogPrintf("Can't use bass library %x\n", bass.GetVersion());
        return;
    }
    LogPrintf("Using bass library %x\n", bass.GetVersion());
    if (!bass.Init(-1, 44100, 0, nullptr, nullptr)) {
        LogPrintf("Bass init FAILED with error: %d!\n", bass.ErrorGetCode());
        return;
    }
    if (bass.PluginLoad != nullptr) {
        for (const char* plugin : {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"}) {
            if (bass.PluginLoad(plugin, 0) == 0)
                LogPrintf("Bass: FAILED to load %s with error: %d!\n", plugin, bass.ErrorGetCode());
        }
    } else {
        LogPrintf("Bass: no BASS_PluginLoad function found!\n");
    }
    m_bassUsable = true;
}

// Tries the resource first, then a file of the same name. Returns false only when a found resource
// can't be locked; when BASS opens nothing it returns true with no stream set, which AddTrack
// reads as a request to use the track's own kind.
bool CMusicPlayer::OpenBassStream(CMusicTrack& track, const char* name, WORD resourceId)
{
    DWORD handle = 0;
    if (const HRSRC resource = FindSoundResource(resourceId, name); resource != nullptr) {
        const HGLOBAL loaded = LoadResource(nullptr, resource);
        const DWORD size = SizeofResource(nullptr, resource);
        const void* bytes = LockResource(loaded);
        if (bytes == nullptr) {
            LogPrintf("  CMusicPlayer::AddTrack::LockResource error: returned NULL\n");
            return false;
        }
        // BASS plays a memory stream straight from these bytes without copying them. Resource
        // memory stays mapped as long as its module is loaded, so nothing has to be kept here.
        handle = m_pBass->StreamCreateFile(TRUE, bytes, 0, size, 0);
    }
    if (handle == 0)
        handle = m_pBass->StreamCreateFile(FALSE, name, 0, 0, 0);
    if (handle == 0) {
        LogPrintf("BASS_StreamCreateFile FAILED with error: %d!\n", m_pBass->ErrorGetCode());
        return true; // on with the kind's own backend
    }
    track.SetBassStream(handle);
    return true;
}

bool CMusicPlayer::AddTrack(const char* name, WORD resourceId, int kind, int volumeLow, int volumeHigh)
{
    // The track borrows this pointer and doesn't own it, so no track may outlive m_pBass. It is
    // null when BASS is unusable.
    auto track = std::make_unique<CMusicTrack>(m_bassUsable ? m_pBass.get() : nullptr);
    if (m_bassUsable && !OpenBassStream(*track, name, resourceId))
        return false;
    if (track->GetBassStream() == 0) {
        if (kind == kDirectShow) {
            auto object = std::make_unique<DirectShowObject>();
            if (!object->Create() || !object->LoadFile(name))
                return false;
            track->SetDirectShowObject(std::move(object));
        } else if (kind == kOggStream) {
            auto stream = std::make_unique<COggStream>();
            if (!stream->Init() || !stream->Open(resourceId, name))
                return false;
            track->SetOggStream(std::move(stream));
        } else if (kind == kStaticSound) {
            auto sound = std::make_unique<SoundObject>();
            if (FAILED(sound->Create(resourceId, name, SoundObject::kFormatWav, false, false)))
                return false;
            track->SetSound(std::move(sound));
        } else {
            return false;
        }
    }
    // The range has to be set before the volume, because SetVolume maps through it: with a range
    // of 20 to 80, volume 0 becomes 20.
    track->SetVolumeRange(volumeLow, volumeHigh);
    track->SetVolume(0);
    m_tracks.push_back(std::move(track));
    return true;
}

bool CMusicPlayer::LoadPlaylist(const char* path, int volumeLow, int volumeHigh)
{
    CPlaylist playlist;
    if (!playlist.Load(path))
        return false;
    for (size_t i = 0; i < playlist.GetCount(); ++i) {
        const std::string entry = playlist.GetItem(i);
        // The kind matters only when BASS opens no stream. An entry that fails to open is left
        // out, and the rest of the list still loads.
        AddTrack(entry.c_str(), 0, EndsWithOgg(entry) ? kOggStream : kDirectShow, volumeLow, volumeHigh);
    }
    return true;
}

void CMusicPlayer::Play(bool looped, bool fades)
{
    if (!m_tracks.empty()) {
        if (m_currentEntry == -1)
            m_currentEntry = 0;
        m_looped = looped;
        m_fades = fades;
        // The urgent kTakeNext discards plain commands still waiting and breaks the current wait,
        // so the new sequence starts in the Update below.
        m_queue.Push(kTakeNext, 1);
        for (int command : StartSequence(looped, fades))
            m_queue.Push(command);
    }
    Update();
}

void CMusicPlayer::PlayNext(bool looped, bool fades)
{
    if (!m_tracks.empty()) {
        if (m_currentEntry == -1)
            m_currentEntry = 0;
        m_looped = looped;
        m_fades = fades;
        m_queue.Push(kTakeNext, 1);
        // Stop runs Update itself, so an unfaded stop is finished before kNextEntry is queued.
        // With a fade, kNextEntry waits behind kFadeOut, kLowLevel and kStop.
        if (GetTrack(m_currentEntry)->IsPlaying())
            Stop(fades);
        m_queue.Push(kNextEntry);
    }
    Update();
}

void CMusicPlayer::Stop(bool fade)
{
    if (m_state != kWaitWhilePlaying && m_state != kWaitForFadeOutPoint)
        return;
    m_queue.Push(kTakeNext, 1);
    if (fade) {
        m_queue.Push(kFadeOut);
        m_queue.Push(kLowLevel);
    }
    m_queue.Push(kStop);
    Update();
}

void CMusicPlayer::StopAtOnce()
{
    if (m_state == kWaitWhilePlaying || m_state == kWaitForFadeOutPoint) {
        m_queue.Push(kTakeNext, 1);
        m_queue.Push(kStop);
        Update();
    }
    m_fadeInTimer.SetTime(0.0f);
}

void CMusicPlayer::SetVolume(int volume)
{
    // Kept as the target of later fades and kFullLevel steps. During a fade the next Update
    // overwrites the volume set here with the blended one.
    m_fullLevel = volume;
    SetActiveVolume(volume);
}

void CMusicPlayer::ToggleMuteAll()
{
    for (auto& track : m_tracks)
        track->ToggleMute();
}

void CMusicPlayer::SetActiveVolume(int volume)
{
    if (CMusicTrack* active = Active())
        active->SetVolume(volume);
}

bool CMusicPlayer::Execute(int command)
{
    switch (command) {
    case kStop:
        if (CMusicTrack* active = Active())
            active->Stop();
        m_activeTrack = -1;
        m_state = kTakeNext;
        return true;
    case kPlayOnce:
    case kPlayLooped:
        // From here on the volume and stop commands act on this track, even after m_currentEntry
        // moves on.
        m_activeTrack = m_currentEntry;
        GetTrack(m_activeTrack)->Play(command == kPlayLooped);
        m_state = kTakeNext;
        return true;
    case kLowLevel:
    case kFullLevel:
        SetActiveVolume(command == kLowLevel ? m_lowLevel : m_fullLevel);
        m_state = kTakeNext;
        return true;
    // The fades leave m_state at their own command, set by Update before this call. That halts
    // Update's loop, and UpdateWaitingState then moves the volume by the timer restarted here.
    case kFadeOut:
        m_fadeOutTimer.SetTime(0.0f);
        return true;
    case kFadeIn:
        m_fadeInTimer.SetTime(0.0f);
        return true;
    case kNextEntry:
        // Wraps at the end: with three tracks the entry goes 0, 1, 2 and back to 0. A new start
        // sequence is queued only if nothing else is pending, so commands already queued behind
        // this one keep their turn.
        m_currentEntry = m_currentEntry + 1 < GetTrackCount() ? m_currentEntry + 1 : 0;
        if (m_queue.IsEmpty()) {
            // The start sequence of the new entry, as Play queues it.
            m_queue.Push(kTakeNext, 1);
            for (int next : StartSequence(m_looped, m_fades))
                m_queue.Push(next);
        }
        m_state = kTakeNext;
        return true;
    default: // the waits, and 11
        return true;
    }
}

void CMusicPlayer::Update()
{
    if (m_currentEntry == -1)
        return;
    // Instant commands set m_state back to kTakeNext, so several run in one call; a waiting
    // command ends the loop. An urgent entry is taken whatever the state is.
    for (;;) {
        if (m_queue.IsInterrupted()) {
            if (m_queue.IsEmpty()) {
                m_state = 0;
                if (CMusicTrack* active = Active())
                    active->Stop();
                m_activeTrack = -1;
                m_state = kTakeNext;
                m_queue.Pop(); // clears the flag of an empty queue
                continue;
            }
        } else if (m_state != kTakeNext) {
            if (m_state == kWaitWhilePlaying && (Active() == nullptr || !Active()->IsPlaying()))
                m_state = kTakeNext;
            break;
        } else if (m_queue.IsEmpty()) {
            break;
        }
        m_state = m_queue.Pop();
        Execute(m_state);
    }
    UpdateWaitingState();
}

// Called once per Update, after the loop. Setting kTakeNext here only marks the wait as over; the
// next queued command runs in the following Update.
void CMusicPlayer::UpdateWaitingState()
{
    CMusicTrack* active = Active();
    if (m_state == kWaitForFadeOutPoint) {
        // With a duration of 180 seconds and a fade-out time of 5, the wait ends once the position
        // passes 175. A track that has already stopped ends it too.
        if (active == nullptr || !active->IsPlaying() ||
            active->GetCurrentTime() > active->GetDuration() - m_fadeOutTime)
            m_state = kTakeNext;
    } else if (m_state == kFadeIn && active != nullptr) {
        const auto t = static_cast<float>(m_fadeInTimer.GetTime());
        // Blends from the low to the full level: with 0 and 80, half of the fade time gives 40.
        // When the time is up no volume is set here, because the queued kFullLevel sets the exact
        // end value.
        const float f = t / m_fadeInTime;
        if (t < m_fadeInTime)
            active->SetVolume(SaturatingCast<int>(static_cast<float>(m_lowLevel) * (1.0f - f) +
                                                  static_cast<float>(m_fullLevel) * f));
        else
            m_state = kTakeNext;
    } else if (m_state == kFadeOut && active != nullptr) {
        const auto t = static_cast<float>(m_fadeOutTimer.GetTime());
        // Runs the same blend backwards, so with levels 0 and 80 a quarter of the fade time gives
        // 60. The kLowLevel queued after it sets the end value.
        const float f = 1.0f - t / m_fadeOutTime;
        if (t < m_fadeOutTime)
            active->SetVolume(SaturatingCast<int>(static_cast<float>(m_lowLevel) * (1.0f - f) +
                                                  static_cast<float>(m_fullLevel) * f));
        else
            m_state = kTakeNext;
    }
}
