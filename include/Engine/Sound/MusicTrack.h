// One track of the music player, played through exactly one backend: a static sound,
// an OGG stream, a DirectShow object or a BASS stream. Its volume 0..100 is mapped
// into the track's own range.
#pragma once

#include "Engine/Sound/DirectShowObject.h"
#include "Engine/Sound/OggStream.h"
#include "Engine/Sound/SoundObject.h"

#include <memory>

struct BassFunctions;

class CMusicTrack {
public:
    // `bass`: the library's functions while it is usable, else null.
    explicit CMusicTrack(const BassFunctions* bass = nullptr) : m_pBass(bass) {}
    ~CMusicTrack() { Release(); }
    CMusicTrack(const CMusicTrack&) = delete;
    CMusicTrack& operator=(const CMusicTrack&) = delete;

    void SetSound(std::unique_ptr<SoundObject> sound) { m_pSound = std::move(sound); }
    void SetDirectShowObject(std::unique_ptr<DirectShowObject> object) { m_pDirectShow = std::move(object); }
    void SetOggStream(std::unique_ptr<COggStream> stream) { m_pOggStream = std::move(stream); }
    void SetBassStream(DWORD handle) { m_hBassStream = handle; }

    void Play(bool looped);
    void Stop();
    void SetVolume(int volume);
    int GetVolume() const { return m_volume; }
    void SetVolumeRange(int low, int high)
    {
        m_volumeLow = low;
        m_volumeHigh = high;
    }
    bool IsPlaying();
    void ToggleMute();
    float GetCurrentTime();
    float GetDuration();
    // Stops and deletes the backend.
    void Release();

    SoundObject* GetSound() const { return m_pSound.get(); }
    DirectShowObject* GetDirectShowObject() const { return m_pDirectShow.get(); }
    COggStream* GetOggStream() const { return m_pOggStream.get(); }
    DWORD GetBassStream() const { return m_hBassStream; }

private:
    float BassSeconds(unsigned long long bytes);

    const BassFunctions* m_pBass;
    std::unique_ptr<SoundObject> m_pSound;
    std::unique_ptr<DirectShowObject> m_pDirectShow;
    std::unique_ptr<COggStream> m_pOggStream;
    DWORD m_hBassStream = 0;
    int m_bassSavedVolume = 0;
    bool m_bassMuted = false;
    int m_volumeLow = 0;
    int m_volumeHigh = 100;
    int m_volume = 100;
};
