// One music file played through a DirectShow filter graph of its own, without video.
// Its worker waits for the end of playback: a looped track plays on from the start, a
// track played once is stopped and rewound. The worker parks while the object is
// stopped or paused; Release and the destructor join it before they free the graph.
#pragma once

#include "Engine/Sound/Thread.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/DirectShow.h"

#include <atomic>
#include <mutex>

class DirectShowObject : public CThreadImpl<DirectShowObject> {
public:
    enum State { kNoGraph = 0, kStopped = 1, kPlaying = 2, kPaused = 3 };

    DirectShowObject();
    ~DirectShowObject() override;

    bool Create();
    bool LoadFile(const char* path);
    bool Play(bool looped);
    bool Stop();
    bool Pause();
    bool Continue();
    bool Rewind();
    float GetDuration();
    float GetCurrentPosition();
    bool IsPlaying() const { return m_state == kPlaying; }
    int GetState() const { return m_state; }
    bool SetVolume(int volume);
    int GetVolume();
    void ToggleMute();
    void Release();

    // The worker thread. Once it has ended (a failed wait, an aborted graph) the object
    // is stopped and refuses Play and Continue: nothing would notice their end.
    DWORD Run();

private:
    DWORD WatchForEnds();
    void StopGraph();

    ComReference<IGraphBuilder> m_pGraphBuilder;
    ComReference<IMediaControl> m_pMediaControl;
    ComReference<IMediaPosition> m_pMediaPosition;
    ComReference<IMediaEvent> m_pMediaEvent;
    ComReference<IBasicAudio> m_pBasicAudio;
    int m_storedVolume = 0;
    bool m_muted = false;
    std::atomic<bool> m_looped{false};
    std::atomic<int> m_state{kNoGraph};
    // Play and Continue against the worker's end: a play either starts before it, and
    // the ending worker stops it, or is refused after it.
    std::mutex m_workerEndLock;
    bool m_workerGaveUp = false;
};
