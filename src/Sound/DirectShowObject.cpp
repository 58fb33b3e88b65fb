/*
 * Plays a media file through a DirectShow filter graph while a worker thread watches for its end.
 * Create builds the graph and fetches its interfaces, LoadFile renders a file into it, and Play,
 * Stop, Pause and Continue steer it. The owner's calls and the worker share m_state: the worker
 * parks while it is not kPlaying, and Play and Continue set it before they wake the worker. At the
 * end of a track the worker rewinds a looped one and stops any other. m_workerEndLock settles the
 * order between a start and the worker giving up.
 */
#include "Engine/Sound/DirectShowObject.h"

#include "Engine/Sound/SoundVolume.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <vector>

namespace {

// The worker waits for the end in slices, so it sees a stop request between them.
constexpr LONG kCompletionSliceMs = 100;
// The basic audio volume of silence, in hundredths of a decibel.
constexpr LONG kSilentVolume = -10000;

void LogFailure(const char* format, HRESULT hr)
{
    LogPrintf(format, static_cast<unsigned>(hr));
}

} // namespace

DirectShowObject::DirectShowObject() = default;

// Stop also rewinds and may fail; Release then stops a graph still marked as playing once more
// before it lets the interfaces go.
DirectShowObject::~DirectShowObject()
{
    if (m_state == kPlaying)
        Stop();
    Release();
}

// Calling it again with a graph present changes nothing and succeeds. Only a missing graph builder
// is a failure: the other interfaces are logged when absent, and the methods that use them check
// their pointers.
bool DirectShowObject::Create()
{
    if (m_state != kNoGraph)
        return true;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(m_pGraphBuilder.Receive()));
    if (FAILED(hr)) {
        LogFailure("CoCreateInstance(CLSID_FilterGraph) FAILED: %x\n", hr);
        return false;
    }
    hr = m_pGraphBuilder->QueryInterface(IID_IMediaControl,
                                         reinterpret_cast<void**>(m_pMediaControl.Receive()));
    if (FAILED(hr))
        LogFailure("m_pGraphBuilder->QueryInterface(IID_IMediaControl) FAILED: %x\n", hr);
    hr = m_pGraphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(m_pMediaEvent.Receive()));
    if (FAILED(hr))
        LogFailure("m_pGraphBuilder->QueryInterface(IID_IMediaEvent) FAILED: %x\n", hr);
    hr = m_pGraphBuilder->QueryInterface(IID_IMediaPosition,
                                         reinterpret_cast<void**>(m_pMediaPosition.Receive()));
    if (FAILED(hr))
        LogFailure("m_pGraphBuilder->QueryInterface(IID_IMediaPosition) FAILED: %x\n", hr);
    hr = m_pGraphBuilder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(m_pBasicAudio.Receive()));
    if (FAILED(hr))
        LogFailure("m_pGraphBuilder->QueryInterface(IID_IBasicAudio) FAILED: %x\n", hr);
    m_state = kStopped;
    return true;
}

bool DirectShowObject::LoadFile(const char* path)
{
    // Needs a successful Create first, since that fills the graph builder.
    if (!m_pGraphBuilder || path == nullptr)
        return false;
    // The whole path: the first call tells how many characters it needs.
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0)
        return false;
    // With -1 as the source length the count includes the terminating zero, so the vector needs no
    // extra element: "a.mp3" takes 6.
    std::vector<WCHAR> widePath(static_cast<size_t>(length));
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath.data(), length) != length)
        return false;
    const HRESULT hr = m_pGraphBuilder->RenderFile(widePath.data(), nullptr);
    if (FAILED(hr)) {
        LogFailure("m_pGraphBuilder->RenderFile FAILED: %x\n", hr);
        return false;
    }
    // A file with a picture would open a video window of its own when the graph runs; a graph
    // without that interface is fine too.
    ComReference<IVideoWindow> videoWindow;
    if (SUCCEEDED(m_pGraphBuilder->QueryInterface(IID_IVideoWindow,
                                                  reinterpret_cast<void**>(videoWindow.Receive()))) &&
        videoWindow)
        videoWindow->put_AutoShow(OAFALSE);
    return true;
}

bool DirectShowObject::Play(bool looped)
{
    if (!m_pMediaControl)
        return false;
    // Held through the start, so the worker cannot give up between the check of m_workerGaveUp and
    // the new state.
    std::lock_guard lock(m_workerEndLock);
    if (m_workerGaveUp)
        return false;
    // A track already playing starts again from the beginning, because Stop rewinds it. A paused
    // one is not stopped here, so it goes on from where it paused.
    if (m_state == kPlaying)
        Stop();
    const HRESULT hr = m_pMediaControl->Run();
    if (FAILED(hr)) {
        LogFailure("m_pMediaControl->Run FAILED: %x\n", hr);
        return false;
    }
    // Both values must be in place before Resume: a woken worker that finds another state than
    // kPlaying parks again.
    m_looped = looped;
    m_state = kPlaying;
    Resume();
    return true;
}

bool DirectShowObject::Stop()
{
    if (!m_pMediaControl)
        return false;
    // Stopping twice is a success and leaves the graph and its position alone.
    if (m_state == kStopped)
        return true;
    const HRESULT hr = m_pMediaControl->Stop();
    if (FAILED(hr)) {
        LogFailure("m_pMediaControl->Stop FAILED: %x\n", hr);
        return false;
    }
    // Stopping a filter graph keeps its position, so the next Run would otherwise carry on from
    // there.
    Rewind();
    // The worker sees the state and parks.
    m_state = kStopped;
    return true;
}

bool DirectShowObject::Pause()
{
    if (!m_pMediaControl)
        return false;
    const HRESULT hr = m_pMediaControl->Pause();
    if (FAILED(hr)) {
        LogFailure("m_pMediaControl->Pause FAILED: %x\n", hr);
        return false;
    }
    // The worker is not woken or waited for. Its current wait ends with a wrong state or an
    // expired slice, and it parks on the next turn of its loop.
    m_state = kPaused;
    return true;
}

// Works like Play without the restart: position and loop flag stay as they were. It refuses in the
// same way once the worker has given up.
bool DirectShowObject::Continue()
{
    if (!m_pMediaControl)
        return false;
    std::lock_guard lock(m_workerEndLock);
    if (m_workerGaveUp)
        return false;
    const HRESULT hr = m_pMediaControl->Run();
    if (FAILED(hr)) {
        LogFailure("m_pMediaControl->Run FAILED: %x\n", hr);
        return false;
    }
    m_state = kPlaying;
    Resume();
    return true;
}

// What a track played once does at its end, also when nothing is left to notice it.
void DirectShowObject::StopGraph()
{
    // The caller checks m_pMediaControl. Unlike Stop, this marks the track as stopped even when
    // the graph reports a failure, so nobody goes on waiting for its end.
    const HRESULT stopped = m_pMediaControl->Stop();
    if (FAILED(stopped))
        LogFailure("m_pMediaControl->Stop FAILED: %x\n", stopped);
    Rewind();
    m_state = kStopped;
}

// False means there is no position interface; a failed seek is logged and still returns true.
bool DirectShowObject::Rewind()
{
    if (!m_pMediaPosition)
        return false;
    const HRESULT hr = m_pMediaPosition->put_CurrentPosition(0);
    if (FAILED(hr))
        LogFailure("m_pMediaPosition->put_CurrentPosition FAILED: %x\n", hr);
    return true;
}

float DirectShowObject::GetDuration()
{
    if (!m_pMediaPosition)
        return 0.0f;
    // In seconds. The starting value of zero is what the caller gets when the query fails.
    REFTIME duration = 0;
    const HRESULT hr = m_pMediaPosition->get_Duration(&duration);
    if (FAILED(hr))
        LogFailure("m_pMediaPosition->get_Duration FAILED: %x\n", hr);
    return static_cast<float>(duration);
}

float DirectShowObject::GetCurrentPosition()
{
    if (!m_pMediaPosition)
        return 0.0f;
    REFTIME position = 0;
    const HRESULT hr = m_pMediaPosition->get_CurrentPosition(&position);
    if (FAILED(hr))
        LogFailure("m_pMediaPosition->get_CurrentPosition FAILED: %x\n", hr);
    return static_cast<float>(position);
}

bool DirectShowObject::SetVolume(int volume)
{
    if (!m_pBasicAudio)
        return false;
    // While muted, the new level is just remembered, so a volume change does not break the
    // silence; ToggleMute applies it later.
    if (m_muted) {
        m_storedVolume = volume;
        return true;
    }
    const HRESULT hr = m_pBasicAudio->put_Volume(PercentToMillibels(volume));
    if (FAILED(hr)) {
        LogFailure("m_pBasicAudio->put_Volume FAILED: %x\n", hr);
        return false;
    }
    return true;
}

// Asks the graph itself, so while muted it reports the silent level and not the stored one.
int DirectShowObject::GetVolume()
{
    if (!m_pBasicAudio)
        return 0;
    LONG volume = 0;
    const HRESULT hr = m_pBasicAudio->get_Volume(&volume);
    if (FAILED(hr))
        LogFailure("m_pBasicAudio->get_Volume FAILED: %x\n", hr);
    return MillibelsToPercent(volume);
}

void DirectShowObject::ToggleMute()
{
    if (!m_pBasicAudio)
        return;
    HRESULT hr = S_OK;
    if (m_muted) {
        m_muted = false;
        hr = m_pBasicAudio->put_Volume(PercentToMillibels(m_storedVolume));
    } else {
        // The level has to be read before the silence is set, or the stored value would be the
        // silence itself.
        m_storedVolume = GetVolume();
        hr = m_pBasicAudio->put_Volume(kSilentVolume);
        m_muted = true;
    }
    if (FAILED(hr))
        LogFailure("m_pBasicAudio->put_Volume FAILED: %x\n", hr);
}

void DirectShowObject::Release()
{
    // A wait in progress ends at once when the graph stops; the worker then sees the
    // stop request and ends, so nothing it uses is released under it.
    if (m_state == kPlaying && m_pMediaControl)
        m_pMediaControl->Stop();
    Terminate();
    // The interfaces go before the graph builder they were queried from. With kNoGraph set
    // afterwards, Create can build a new graph.
    m_pBasicAudio.Reset();
    m_pMediaPosition.Reset();
    m_pMediaEvent.Reset();
    m_pMediaControl.Reset();
    m_pGraphBuilder.Reset();
    m_state = kNoGraph;
}

DWORD DirectShowObject::Run()
{
    // Without the event interface there is no way to learn of an end, so the worker leaves with
    // code 1 and playback is not watched.
    if (!m_pMediaEvent)
        return 1;
    const DWORD exitCode = WatchForEnds();
    // Nothing notices the end of playback any more: a track left playing would keep
    // the music player waiting for it for good. It stops, and plays no more.
    if (!IsTerminating()) {
        // Play and Continue take the same lock: either they start first and the track is stopped
        // here, or they come later, see the flag and refuse.
        std::lock_guard lock(m_workerEndLock);
        m_workerGaveUp = true;
        if (m_pMediaControl && (m_state == kPlaying || m_state == kPaused))
            StopGraph();
    }
    return exitCode;
}

// Returns 0 on a stop request or on an event other than completion, and 1 when waiting itself
// fails. In the last two cases Run then gives up for good.
DWORD DirectShowObject::WatchForEnds()
{
    while (!IsTerminating()) {
        // Parks without using processor time until Play or Continue resumes it, then checks the
        // stop request and the state afresh.
        if (m_state != kPlaying) {
            Suspend();
            continue;
        }
        LONG eventCode = 0;
        const HRESULT hr = m_pMediaEvent->WaitForCompletion(kCompletionSliceMs, &eventCode);
        // E_ABORT: the slice ran out or the graph left the running state; the wrong
        // state: it was paused or stopped before the wait. Either way look again.
        if (hr == E_ABORT || hr == VFW_E_WRONG_STATE)
            continue;
        if (FAILED(hr)) {
            LogFailure("m_pMediaEvent->WaitForCompletion FAILED: %x\n", hr);
            return 1;
        }
        // Playback ended in some other way, such as an abort by an error, so there is no regular
        // end to loop or stop at.
        if (eventCode != EC_COMPLETE)
            return 0;
        // A graph stays in the running state after completion, so for a looped track this seek
        // alone starts the next round.
        const HRESULT rewound = m_pMediaPosition ? m_pMediaPosition->put_CurrentPosition(0) : S_OK;
        if (FAILED(rewound))
            LogFailure("m_pMediaPosition->put_CurrentPosition FAILED: %x\n", rewound);
        if (m_looped)
            continue;
        // The owner may have stopped the track since the wait returned; then there is nothing left
        // to do.
        if (m_pMediaControl && m_state != kStopped) {
            const HRESULT stopped = m_pMediaControl->Stop();
            if (FAILED(stopped)) {
                LogFailure("m_pMediaControl->Stop FAILED: %x\n", stopped);
                Suspend(); // until the owner steers the object again
            } else {
                Rewind();
                m_state = kStopped;
            }
        }
    }
    return 0;
}
