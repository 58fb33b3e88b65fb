// A looping DirectSound buffer of three seconds that a producer fills piece by piece.
// Its watcher thread stops the buffer once the time played since Play covers every
// byte written, so the stream stops by itself after its last data.
//
// The producer's calls and the watcher's stop are serialised by the stream's own
// lock; the destructor joins the watcher before it releases the buffer.
#pragma once

#include "Engine/Sound/Thread.h"
#include "Platform/DirectSound.h"

#include <cstdint>
#include <mutex>

class DirectSoundStream : public CThreadImpl<DirectSoundStream> {
public:
    DirectSoundStream();
    ~DirectSoundStream() override;

    bool Create(IDirectSound8* pDirectSound, const WAVEFORMATEX& format);
    // The ring's buffer; null until Create succeeds.
    IDirectSoundBuffer* GetBuffer() const { return m_pSoundBuffer; }
    DWORD GetBufferSize() const { return m_caps.dwBufferBytes; }
    DWORD GetAvailableSize();
    bool AddSoundData(const void* data, DWORD size);
    // 100 ms of silence.
    bool AddSilence();
    WAVEFORMATEX& GetFormat(WAVEFORMATEX& format);

    bool Play();
    bool Stop();
    bool IsPlaying();
    bool HasFinished();

    bool SetVolume(int volume);
    int GetVolume();
    void ToggleMute();

    // The watcher thread.
    DWORD Run();

private:
    DWORD GetAvailableSizeLocked();
    bool AddSoundDataLocked(const void* data, DWORD size);
    bool StopLocked();

    IDirectSoundBuffer* m_pSoundBuffer = nullptr;
    DSBCAPS m_caps{};
    DSBUFFERDESC m_desc{};
    WAVEFORMATEX m_format{};
    int m_storedVolume = 0;
    bool m_muted = false;
    // Guards what the watcher shares with the producer: write offset, total written,
    // play start, state and finished.
    std::mutex m_lock;
    DWORD m_writeOffset = 0;
    // Bytes written since creation or the last Stop. 32 bits would wrap after 4 GiB,
    // under seven hours of 44.1 kHz stereo, and end a stream still fed.
    uint64_t m_totalWritten = 0;
    DWORD m_playStart = 0;
    int m_state = 0; // 0 none, 1 created (stopped), 2 playing
    bool m_finished = false;
};
