// The filter graph of one music file: decoded whole when it is rendered, then played
// as a one-shot buffer of a DirectSound device of the graph's own, so playback follows
// the layer's clock (the test clock included) and reaches the chosen sink.
//
// Safe to call from any thread: the owner steers it while a worker waits for its end.
#pragma once

#include "Platform/DirectShow/DirectShowInterfaces.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Sound/DirectSoundInterfaces.h"

#include <atomic>
#include <mutex>

namespace Platform {

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEvent,
                          public IMediaPosition,
                          public IBasicAudio {
public:
    FilterGraph();
    ~FilterGraph() override;
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT RenderFile(LPCWSTR lpwstrFile, LPCWSTR lpwstrPlayList) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override;

    HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) override;

    HRESULT get_Duration(REFTIME* plength) override;
    HRESULT put_CurrentPosition(REFTIME llTime) override;
    HRESULT get_CurrentPosition(REFTIME* pllTime) override;

    HRESULT put_Volume(LONG lVolume) override;
    HRESULT get_Volume(LONG* plVolume) override;
    HRESULT put_Balance(LONG lBalance) override;
    HRESULT get_Balance(LONG* plBalance) override;

private:
    // With the lock held: true once a running graph's buffer has played to its end.
    bool CompletedLocked();
    void SetStateLocked(OAFilterState state);
    void ReleaseSoundLocked();

    std::atomic<ULONG> m_refs{1};
    std::mutex m_mutex;
    IDirectSound8* m_device = nullptr;
    IDirectSoundBuffer* m_buffer = nullptr;
    WAVEFORMATEX m_format{};
    DWORD m_bytes = 0;
    OAFilterState m_state = State_Stopped;
    bool m_completed = false;
    LONG m_volume = 0;
    LONG m_balance = 0;
    // Set at every change of state, so a waiting worker looks again at once.
    HANDLE m_changed = nullptr;
};

// Registers CLSID_FilterGraph in the layer's COM class table.
void RegisterFilterGraphClass();

} // namespace Platform
