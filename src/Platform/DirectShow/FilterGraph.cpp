/*
 * Plays one decoded file through a DirectSound buffer and offers it as a graph with control,
 * event, position and audio interfaces. RenderFile must succeed before Run, Pause or the position
 * calls, which answer VFW_E_NOT_CONNECTED without a buffer. m_mutex guards the buffer, state,
 * volume and balance, and the methods ending in Locked expect it held. Nothing announces the end
 * of playback: CompletedLocked finds it from the buffer's status, and WaitForCompletion asks again
 * in short slices, which m_changed can cut short.
 */
#include "Platform/DirectShow/FilterGraph.h"

#include "Platform/DirectShow/DecodedSound.h"
#include "Platform/DirectShow/DirectShowTestHooks.h"
#include "Platform/Files/Paths.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/WorkerClock.h"
#include "Platform/Win32/CodePages.h"
#include "Platform/Win32/Com.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Win32/Time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Platform {
namespace {

// How often a waiter looks at the buffer while nothing changes.
constexpr DWORD kWaitSliceMs = 10;

// The length -1 makes the conversion count the terminating null, so the string is sized with it
// and then cut by one: "ab" gives size 3 and a result of length 2. Text that cannot be converted
// gives an empty string.
std::string Utf8Of(LPCWSTR text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(size) - 1);
    return utf8;
}

} // namespace

// An auto-reset event: a change signalled just before a waiter starts to wait stays set and is not
// lost. One signal wakes one waiter; others notice the change when their slice ends.
FilterGraph::FilterGraph() : m_changed(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

FilterGraph::~FilterGraph()
{
    {
        std::lock_guard lock(m_mutex);
        ReleaseSoundLocked();
    }
    CloseHandle(m_changed);
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    *ppvObject = nullptr;
    // The graph inherits IUnknown through five bases, so the cast chooses one. IID_IUnknown has to
    // give the same pointer on every query, because COM compares objects by it.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder)
        *ppvObject = static_cast<IGraphBuilder*>(this);
    else if (riid == IID_IMediaControl)
        *ppvObject = static_cast<IMediaControl*>(this);
    else if (riid == IID_IMediaEvent)
        *ppvObject = static_cast<IMediaEvent*>(this);
    else if (riid == IID_IMediaPosition)
        *ppvObject = static_cast<IMediaPosition*>(this);
    else if (riid == IID_IBasicAudio)
        *ppvObject = static_cast<IBasicAudio*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG FilterGraph::Release()
{
    // The count is kept in a local because m_refs no longer exists after the delete.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

// The buffer goes before the device that made it. Either pointer may be null, which lets
// RenderFile use this to clean up after a partial set-up. Volume and balance are kept for the next
// file.
void FilterGraph::ReleaseSoundLocked()
{
    if (m_buffer != nullptr) {
        m_buffer->Stop();
        m_buffer->Release();
        m_buffer = nullptr;
    }
    if (m_device != nullptr) {
        m_device->Release();
        m_device = nullptr;
    }
    m_bytes = 0;
}

void FilterGraph::SetStateLocked(OAFilterState state)
{
    m_state = state;
    SetEvent(m_changed);
}

HRESULT FilterGraph::RenderFile(LPCWSTR lpwstrFile, LPCWSTR lpwstrPlayList)
{
    const std::string path = lpwstrFile != nullptr ? Utf8Of(lpwstrFile) : std::string();
    // The hook comes before the argument checks, so a call with a null file is logged too. An
    // injected success code does not end the call.
    if (const HRESULT injected = DirectShowTestHooks::Enter("RenderFile", path); FAILED(injected))
        return injected;
    if (lpwstrFile == nullptr || lpwstrPlayList != nullptr)
        return E_POINTER;
    DecodedSound sound;
    // Decoding runs before the lock is taken, so other threads can use the graph meanwhile, and a
    // file that fails to decode leaves the previous one in place.
    if (const HRESULT result = DecodeSoundFile(NativePath(path), sound); FAILED(result))
        return result;

    std::lock_guard lock(m_mutex);
    ReleaseSoundLocked();
    // From here the previous file is gone, even if a later step fails. A thread in
    // WaitForCompletion sees the state change and gets E_ABORT.
    SetStateLocked(State_Stopped);
    m_completed = false;
    if (DirectSoundCreate8(nullptr, &m_device, nullptr) != DS_OK ||
        m_device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY) != DS_OK) {
        ReleaseSoundLocked();
        return VFW_E_NOT_CONNECTED;
    }
    DSBUFFERDESC description{};
    description.dwSize = sizeof(description);
    // SetVolume and SetPan need the two control flags, which can only be given when the buffer is
    // created.
    description.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    description.dwBufferBytes = static_cast<DWORD>(sound.pcm.size());
    description.lpwfxFormat = &sound.format;
    if (m_device->CreateSoundBuffer(&description, &m_buffer, nullptr) != DS_OK) {
        ReleaseSoundLocked();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    void* region = nullptr;
    DWORD regionBytes = 0;
    if (m_buffer->Lock(0, description.dwBufferBytes, &region, &regionBytes, nullptr, nullptr, 0) == DS_OK) {
        std::memcpy(region, sound.pcm.data(), regionBytes);
        m_buffer->Unlock(region, regionBytes, nullptr, 0);
    }
    // Values set before this file was rendered, or during an earlier one, carry over to the new
    // buffer.
    m_buffer->SetVolume(m_volume);
    m_buffer->SetPan(m_balance);
    m_format = sound.format;
    m_bytes = description.dwBufferBytes;
    return S_OK;
}

HRESULT FilterGraph::Run()
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("Run"); FAILED(injected))
        return injected;
    std::lock_guard lock(m_mutex);
    if (m_buffer == nullptr)
        return VFW_E_NOT_CONNECTED;
    // A graph still playing is left alone, while one that has reached its end is started again.
    // Play gets no looping flag, so a buffer that stops by itself has finished.
    if (m_state != State_Running || CompletedLocked()) {
        m_completed = false;
        m_buffer->Play(0, 0, 0);
    }
    SetStateLocked(State_Running);
    return S_OK;
}

HRESULT FilterGraph::Pause()
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("Pause"); FAILED(injected))
        return injected;
    std::lock_guard lock(m_mutex);
    if (m_buffer == nullptr)
        return VFW_E_NOT_CONNECTED;
    // This must come before the buffer stops and the state changes. Asked after Stop, a file
    // halfway through would look finished; asked after the state change, a file that had really
    // ended would not be noted as completed.
    CompletedLocked();
    m_buffer->Stop();
    SetStateLocked(State_Paused);
    return S_OK;
}

HRESULT FilterGraph::Stop()
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("Stop"); FAILED(injected))
        return injected;
    std::lock_guard lock(m_mutex);
    CompletedLocked();
    if (m_buffer != nullptr)
        m_buffer->Stop();
    SetStateLocked(State_Stopped);
    return S_OK;
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* pfs)
{
    if (pfs == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *pfs = m_state;
    return S_OK;
}

// The result is latched: once true it stays so until Run, put_CurrentPosition or RenderFile clears
// it. The buffer is asked only in the running state, because a paused or stopped buffer is not
// playing either. A failing GetStatus counts as not completed.
bool FilterGraph::CompletedLocked()
{
    if (!m_completed && m_state == State_Running && m_buffer != nullptr) {
        DWORD status = 0;
        m_completed = m_buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING) == 0;
    }
    return m_completed;
}

HRESULT FilterGraph::WaitForCompletion(LONG msTimeout, LONG* pEvCode)
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("WaitForCompletion", std::to_string(msTimeout));
        FAILED(injected))
        return injected;
    if (pEvCode == nullptr)
        return E_POINTER;
    *pEvCode = 0;
    // A time-out of -1 turns into 0xFFFFFFFF, which is INFINITE.
    const DWORD timeout = static_cast<DWORD>(msTimeout);
    const DWORD start = timeGetTime();
    for (bool first = true;; first = false) {
        {
            // The lock covers the check alone; holding it through the wait would keep the owner
            // from stopping or moving the graph.
            std::lock_guard lock(m_mutex);
            if (m_state != State_Running)
                return first ? VFW_E_WRONG_STATE : E_ABORT;
            if (CompletedLocked()) {
                *pEvCode = EC_COMPLETE;
                return S_OK;
            }
        }
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // With a time-out of 0 the graph is checked once.
        const DWORD waited = timeGetTime() - start;
        if (timeout != INFINITE && waited >= timeout)
            return E_ABORT;
        // The last slice is cut to the time left, so 25 ms is waited as 10, 10 and 5.
        const DWORD slice = timeout == INFINITE ? kWaitSliceMs : std::min(kWaitSliceMs, timeout - waited);
        // The owner's thread moves the test clock by sleeping; a worker waits for it.
        if (TestClock::IsEnabled() && !WorkerClock::IsWorkerThread())
            Sleep(slice);
        else
            WaitForSingleObject(m_changed, slice);
    }
}

HRESULT FilterGraph::get_Duration(REFTIME* plength)
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("get_Duration"); FAILED(injected))
        return injected;
    if (plength == nullptr)
        return E_POINTER;
    // Bytes over bytes per second: 352800 bytes of 44100 Hz stereo last 2.0 seconds. The divisor
    // is not zero once a buffer exists, since the decoder refuses a rate of 0.
    std::lock_guard lock(m_mutex);
    if (m_buffer == nullptr)
        return VFW_E_NOT_CONNECTED;
    *plength = static_cast<double>(m_bytes) / m_format.nAvgBytesPerSec;
    return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(REFTIME llTime)
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("put_CurrentPosition", std::to_string(llTime));
        FAILED(injected))
        return injected;
    std::lock_guard lock(m_mutex);
    if (m_buffer == nullptr)
        return VFW_E_NOT_CONNECTED;
    const double frames = std::clamp(llTime, 0.0, 1e9) * m_format.nSamplesPerSec;
    // Counting whole frames keeps the offset on a frame boundary: 1.5 seconds of 44100 Hz stereo
    // is 66150 frames, or byte 264600. The min caps it at the start of the last frame.
    const DWORD bytes =
        std::min(static_cast<DWORD>(frames) * m_format.nBlockAlign, m_bytes - m_format.nBlockAlign);
    const bool restart = CompletedLocked();
    m_buffer->SetCurrentPosition(bytes);
    m_completed = false;
    if (restart)
        m_buffer->Play(0, 0, 0);
    SetEvent(m_changed);
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* pllTime)
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("get_CurrentPosition"); FAILED(injected))
        return injected;
    if (pllTime == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (m_buffer == nullptr)
        return VFW_E_NOT_CONNECTED;
    DWORD play = 0;
    // After the end the position is reported as the full length, equal to get_Duration, whatever
    // the buffer's cursor says.
    if (CompletedLocked())
        play = m_bytes;
    else
        m_buffer->GetCurrentPosition(&play, nullptr);
    *pllTime = static_cast<double>(play) / m_format.nAvgBytesPerSec;
    return S_OK;
}

HRESULT FilterGraph::put_Volume(LONG lVolume)
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("put_Volume", std::to_string(lVolume));
        FAILED(injected))
        return injected;
    if (lVolume < DSBVOLUME_MIN || lVolume > DSBVOLUME_MAX)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    // Stored even without a buffer; RenderFile applies it later and get_Volume answers from it.
    m_volume = lVolume;
    if (m_buffer != nullptr)
        m_buffer->SetVolume(lVolume);
    return S_OK;
}

HRESULT FilterGraph::get_Volume(LONG* plVolume)
{
    if (const HRESULT injected = DirectShowTestHooks::Enter("get_Volume"); FAILED(injected))
        return injected;
    if (plVolume == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *plVolume = m_volume;
    return S_OK;
}

HRESULT FilterGraph::put_Balance(LONG lBalance)
{
    if (lBalance < DSBPAN_LEFT || lBalance > DSBPAN_RIGHT)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    m_balance = lBalance;
    if (m_buffer != nullptr)
        m_buffer->SetPan(lBalance);
    return S_OK;
}

HRESULT FilterGraph::get_Balance(LONG* plBalance)
{
    if (plBalance == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *plBalance = m_balance;
    return S_OK;
}

void RegisterFilterGraphClass()
{
    RegisterComClass(CLSID_FilterGraph, [](IUnknown* outer, REFIID riid, void** object) -> HRESULT {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* graph = new FilterGraph();
        // The new graph holds one reference of its own and QueryInterface adds the caller's. The
        // Release below drops the first, which also deletes the graph when the interface is not
        // supported.
        const HRESULT result = graph->QueryInterface(riid, object);
        graph->Release();
        return result;
    });
}

} // namespace Platform
