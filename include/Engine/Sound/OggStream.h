// One Ogg Vorbis track played as music without decoding it whole: the worker thread
// decodes it in pieces of 40,960 bytes into a three-second DirectSoundStream and
// keeps that ring topped up; once or looped (the decoder wraps to the start without a
// gap), with pause and continue; a track played once stops by itself after its end.
//
// States: 0 constructed, 1 stopped, 2 playing once, 3 playing once with the whole
// track in the ring, 4 playing looped, 5 paused from 2, 6 paused from 4. The lock
// guards reader, ring and decode buffer; Release joins the worker before it frees them.
#pragma once

#include "Engine/Sound/DirectSoundStream.h"
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/Thread.h"

#include <atomic>
#include <memory>
#include <mutex>

class COggStream : public CThreadImpl<COggStream> {
public:
    // Bytes decoded at a time.
    static constexpr DWORD kDecodeBytes = 40960;
    // The worker decodes only while more than this is free in the ring.
    static constexpr DWORD kRefillThreshold = 81920;
    // Failed fills after which the worker gives up for good.
    static constexpr int kMaxFails = 10;

    COggStream();
    ~COggStream() override;

    bool Init();
    bool Open(WORD resourceId, const char* name);
    bool Play(bool looped);
    bool Stop();
    bool Pause();
    bool Continue();
    bool Rewind();
    bool IsPlaying() const;
    int GetState() const { return m_state; }
    // The ring; null before Open.
    DirectSoundStream* GetStream() const { return m_pStream.get(); }
    bool SetVolume(int volume);
    int GetVolume();
    void ToggleMute();
    float GetTotalTime();
    float GetCurrentTime();
    void Release();

    // The worker thread.
    DWORD Run();

private:
    // One decode step; the lock is held.
    bool Fill();
    void StopLocked();
    void ResetReader();

    std::unique_ptr<COggSoundRead> m_pReader;
    std::unique_ptr<DirectSoundStream> m_pStream;
    HLOCAL m_hDecodeBuffer = nullptr;
    BYTE* m_pDecodeBuffer = nullptr;
    std::mutex m_lock;
    std::atomic<int> m_state{0};
    // Set when the worker gave up after kMaxFails failed fills.
    std::atomic<bool> m_gaveUp{false};
    // Continue on a stream that was never opened has been logged (under the lock).
    bool m_toldNeverOpened = false;
};
