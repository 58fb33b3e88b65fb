// The background music: a list of tracks played one at a time in list order with
// wrap-around, once or looped, with or without a one-second fade-in and a two-second
// fade-out. Every start, stop or skip becomes a short sequence of commands; Update,
// called once a frame, works them off as a state machine that waits for fades and
// track ends. Tracks play through BASS when "bass.dll" loads, else through the
// system's own backends. Main thread only.
#pragma once

#include "Engine/Sound/MusicCommandQueue.h"
#include "Engine/Sound/MusicTrack.h"
#include "Engine/Utils/Timers/AdjustableLocalTimer.h"
#include "Platform/Win32.h"

#include <memory>
#include <vector>

struct BassFunctions;

class CMusicPlayer {
public:
    enum TrackKind { kStaticSound = 0, kOggStream = 1, kDirectShow = 2 };
    enum Command {
        kStop = 0,
        kPlayOnce = 1,
        kPlayLooped = 2,
        kLowLevel = 4,
        kFullLevel = 5,
        kFadeOut = 6,
        kFadeIn = 7,
        kNextEntry = 8,
        kWaitWhilePlaying = 9,
        kWaitForFadeOutPoint = 10,
        kTakeNext = 11,
    };

    CMusicPlayer();
    ~CMusicPlayer();
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    bool AddTrack(const char* name, WORD resourceId, int kind, int volumeLow, int volumeHigh);
    bool LoadPlaylist(const char* path, int volumeLow, int volumeHigh);
    void Play(bool looped, bool fades);
    void PlayNext(bool looped, bool fades);
    void Stop(bool fade);
    void StopAtOnce();
    void Update();
    void SetVolume(int volume);
    // The level the tracks play at once faded in (SetVolume's value).
    int GetFullLevel() const { return m_fullLevel; }
    void SetFadeInTime(float seconds) { m_fadeInTime = seconds; }
    void SetFadeOutTime(float seconds) { m_fadeOutTime = seconds; }
    void ToggleMuteAll();
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }

    CMusicTrack* GetTrack(int index) const { return m_tracks[static_cast<size_t>(index)].get(); }
    int GetState() const { return m_state; }
    int GetCurrentEntry() const { return m_currentEntry; }
    int GetActiveTrack() const { return m_activeTrack; }
    const MusicCommandQueue& GetQueue() const { return m_queue; }
    bool IsBassUsable() const { return m_bassUsable; }

private:
    void LoadBass();
    bool OpenBassStream(CMusicTrack& track, const char* name, WORD resourceId);
    CMusicTrack* Active() const { return m_activeTrack >= 0 ? GetTrack(m_activeTrack) : nullptr; }
    void SetActiveVolume(int volume);
    // Acts on a command just popped; true when the loop takes the next one at once.
    bool Execute(int command);
    void UpdateWaitingState();

    HMODULE m_hBass = nullptr;
    bool m_bassUsable = false;
    std::unique_ptr<BassFunctions> m_pBass;
    MusicCommandQueue m_queue;
    std::vector<std::unique_ptr<CMusicTrack>> m_tracks;
    int m_state = 0;
    int m_currentEntry = -1;
    int m_activeTrack = -1;
    bool m_looped = false;
    bool m_fades = false;
    CAdjustableLocalTimer m_fadeInTimer;
    CAdjustableLocalTimer m_fadeOutTimer;
    float m_fadeInTime = 1.0f;
    float m_fadeOutTime = 2.0f;
    int m_fullLevel = 100;
    int m_lowLevel = 0;
};
