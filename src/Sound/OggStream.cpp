/*
 * Streams an OGG track by decoding blocks into a DirectSound ring on a worker thread. Play and
 * Continue decode the first two blocks themselves, set the state and wake the worker; Run then
 * refills the ring as space opens up and parks itself while the stream is stopped or paused.
 * m_lock guards the reader, the ring and the state changes made by the control calls and the
 * worker. Init and Open come before Play, though Fill allocates the decode buffer itself if Init
 * was left out.
 */
#include "Engine/Sound/OggStream.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Utils/Log/LogPrintf.h"

namespace {

// The loop choice is part of the state, so a pause has two forms and Continue can tell which to
// return to. kAllDecoded means the reader has run dry while the ring still plays its remaining
// sound.
enum OggState {
    kConstructed = 0,
    kStopped = 1,
    kPlayingOnce = 2,
    kAllDecoded = 3,
    kPlayingLooped = 4,
    kPausedOnce = 5,
    kPausedLooped = 6,
};

// The worker's nap while there is nothing to decode.
constexpr DWORD kNapMs = 10;

bool IsPlayingState(int state)
{
    return state == kPlayingOnce || state == kAllDecoded || state == kPlayingLooped;
}

bool IsParkedState(int state)
{
    return state == kStopped || state == kPausedOnce || state == kPausedLooped;
}

} // namespace

COggStream::COggStream() = default;

COggStream::~COggStream()
{
    Release();
}

bool COggStream::Init()
{
    // A repeated call keeps the existing buffer and leaves m_state alone.
    if (m_pDecodeBuffer != nullptr)
        return true;
    m_hDecodeBuffer = LocalAlloc(LMEM_FIXED, kDecodeBytes);
    if (m_hDecodeBuffer == nullptr) {
        LogPrintf("m_pOggStream->Init FAILED, LocalAlloc returned NULL\n");
        return false;
    }
    m_pDecodeBuffer = static_cast<BYTE*>(LocalLock(m_hDecodeBuffer));
    if (m_pDecodeBuffer == nullptr) {
        LogPrintf("m_pOggStream->Init FAILED, LocalLock returned NULL\n");
        LocalFree(m_hDecodeBuffer);
        m_hDecodeBuffer = nullptr;
        return false;
    }
    m_state = kStopped;
    return true;
}

bool COggStream::Open(WORD resourceId, const char* name)
{
    std::lock_guard lock(m_lock);
    auto reader = std::make_unique<COggSoundRead>();
    const HRESULT hr = reader->Open(resourceId, name);
    if (FAILED(hr)) {
        LogPrintf("m_pOggStream->Open %u %s FAILED: %x\n", resourceId, name != nullptr ? name : "",
                  static_cast<unsigned>(hr));
        return false;
    }
    m_pReader = std::move(reader);
    m_pStream = std::make_unique<DirectSoundStream>();
    if (GetDirectSound() == nullptr)
        return false;
    WAVEFORMATEX format{};
    m_pReader->GetFormat(&format);
    return m_pStream->Create(GetDirectSound(), format);
}

// A failure is only logged, and the reader then stays wherever it was.
void COggStream::ResetReader()
{
    const HRESULT hr = m_pReader->Reset();
    if (FAILED(hr))
        LogPrintf("m_pOggStream->Reset FAILED: %x\n", static_cast<unsigned>(hr));
}

// Decodes one block into the ring; the callers hold m_lock. False means no block was added, and
// Run counts that as a failure.
bool COggStream::Fill()
{
    if (m_pReader == nullptr) {
        Init();
        return false; // nothing to decode and no ring to fill
    }
    if (m_pDecodeBuffer == nullptr && !Init())
        return false; // opened without Init: the buffer comes now

    // Waits for room for a whole block, so a decoded block needn't be split or held back.
    if (m_pStream->GetAvailableSize() < kDecodeBytes)
        return false;
    if (m_pReader->GetRemaining() == 0) {
        // Without looping, silence follows the last sound in the ring and the state tells the
        // worker to stop decoding. With looping, the reader rewinds and the read below continues
        // from the start.
        if (m_state != kPlayingLooped) {
            m_pStream->AddSilence();
            m_state = kAllDecoded;
            return true;
        }
        ResetReader();
    }
    UINT delivered = 0;
    const HRESULT hr = m_pReader->Read(kDecodeBytes, m_pDecodeBuffer, &delivered);
    if (FAILED(hr)) {
        LogPrintf("m_pOggStream->Read FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    // The last block of a track can be short, so only the delivered bytes are passed on.
    return m_pStream->AddSoundData(m_pDecodeBuffer, delivered);
}

bool COggStream::Play(bool looped)
{
    std::lock_guard lock(m_lock);
    // After the worker has given up, nothing would refill the ring, so playing is refused.
    if (m_pReader == nullptr || m_gaveUp)
        return false;
    if (IsPlayingState(m_state))
        StopLocked();
    ResetReader();
    // Two blocks are queued before the ring starts, which gives the worker time to wake and take
    // over.
    Fill();
    Fill();
    m_state = looped ? kPlayingLooped : kPlayingOnce;
    m_pStream->Play();
    Resume();
    return true;
}

// Leaves the reader at the start of the track. The caller must already hold m_lock.
void COggStream::StopLocked()
{
    if (m_pStream != nullptr)
        m_pStream->Stop();
    if (m_pReader != nullptr)
        ResetReader();
    m_state = kStopped;
}

bool COggStream::Stop()
{
    std::lock_guard lock(m_lock);
    StopLocked();
    return true;
}

bool COggStream::Pause()
{
    std::lock_guard lock(m_lock);
    // The reader isn't rewound, unlike in StopLocked, so Continue decodes on from its present
    // position.
    if (m_pStream != nullptr)
        m_pStream->Stop();
    m_state = m_state == kPlayingLooped ? kPausedLooped : kPausedOnce;
    return true;
}

bool COggStream::Continue()
{
    std::lock_guard lock(m_lock);
    // Without a track and a ring the worker would have nothing to fill from or into.
    if (m_pStream == nullptr || m_pReader == nullptr) {
        if (!m_toldNeverOpened)
            LogPrintf("COggStream::Continue: the stream was never opened\n");
        m_toldNeverOpened = true;
        return false;
    }
    m_state = m_state == kPausedLooped ? kPlayingLooped : kPlayingOnce;
    // The pause emptied the ring: refill it before the stream plays on.
    Fill();
    Fill();
    m_pStream->Play();
    Resume();
    return true;
}

bool COggStream::Rewind()
{
    std::lock_guard lock(m_lock);
    if (m_pReader == nullptr)
        return false;
    // Moves only the reader; blocks already in the ring are still played.
    ResetReader();
    return true;
}

bool COggStream::IsPlaying() const
{
    return IsPlayingState(m_state);
}

bool COggStream::SetVolume(int volume)
{
    return m_pStream != nullptr && m_pStream->SetVolume(volume);
}

int COggStream::GetVolume()
{
    return m_pStream != nullptr ? m_pStream->GetVolume() : 0;
}

void COggStream::ToggleMute()
{
    if (m_pStream != nullptr)
        m_pStream->ToggleMute();
}

float COggStream::GetTotalTime()
{
    std::lock_guard lock(m_lock);
    return m_pReader != nullptr ? m_pReader->GetTotalTime() : 0.0f;
}

float COggStream::GetCurrentTime()
{
    std::lock_guard lock(m_lock);
    return m_pReader != nullptr ? m_pReader->GetCurrentTime() : 0.0f;
}

void COggStream::Release()
{
    // The worker ends first, so nothing below is freed under it.
    Terminate();
    std::lock_guard lock(m_lock);
    if (m_pReader != nullptr || m_pStream != nullptr)
        StopLocked();
    if (m_pReader != nullptr) {
        m_pReader->Close();
        m_pReader.reset();
    }
    m_pStream.reset(); // joins the ring's watcher and releases its buffer
    if (m_hDecodeBuffer != nullptr) {
        LocalUnlock(m_hDecodeBuffer);
        LocalFree(m_hDecodeBuffer);
        m_hDecodeBuffer = nullptr;
        m_pDecodeBuffer = nullptr;
    }
}

// The worker's loop. Failures add up over the whole run and aren't reset by a success; at
// kMaxFails the worker stops the stream and ends.
DWORD COggStream::Run()
{
    if (IsTerminating())
        return 0;
    if (m_pDecodeBuffer == nullptr && !Init())
        return 1;
    int fails = 0;
    while (fails < kMaxFails && !IsTerminating()) {
        const int state = m_state;
        // Sleeps until Play or Continue calls Resume, then reads the state afresh.
        if (IsParkedState(state)) {
            Suspend();
            continue;
        }
        if (state == kAllDecoded) {
            Nap(kNapMs);
        } else if (m_pStream->GetAvailableSize() > kRefillThreshold) {
            while (fails < kMaxFails && !IsTerminating()) {
                // The lock is taken anew for each block, so Stop or Pause can get in between two
                // blocks. The space and state are therefore tested again once it is held.
                std::lock_guard lock(m_lock);
                if (m_pStream->GetAvailableSize() <= kRefillThreshold || !IsPlayingState(m_state) ||
                    m_state == kAllDecoded)
                    break;
                if (!Fill())
                    ++fails;
                const DWORD queued = m_pStream->GetBufferSize() - m_pStream->GetAvailableSize();
                // If the ring ran out and stopped but has been refilled beyond the threshold, it
                // is started again, so a late refill causes a gap rather than the end of playback.
                if (m_pStream->HasFinished() && !m_pStream->IsPlaying() && queued > kRefillThreshold)
                    m_pStream->Play();
            }
        } else {
            Nap(kNapMs);
        }
        // Taken after the nap, so the control calls aren't held up while the worker sleeps.
        std::lock_guard lock(m_lock);
        // A stopped ring means the end when nothing is left to decode, and a break-off when it
        // hadn't finished. If it finished with sound still to decode, the state stays, and the
        // refill above restarts it.
        if (IsPlayingState(m_state) && !m_pStream->IsPlaying() &&
            (m_pReader->GetRemaining() == 0 || !m_pStream->HasFinished()))
            m_state = kStopped; // the track has ended, or playback broke off
    }
    if (fails >= kMaxFails) {
        LogPrintf("OggStream::Run NumFails >= 10\n");
        std::lock_guard lock(m_lock);
        StopLocked();
        // Makes later Play calls return false.
        m_gaveUp = true;
    }
    return 0;
}
