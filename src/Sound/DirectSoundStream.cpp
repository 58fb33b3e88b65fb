/*
 * Plays sound of unknown length through a looping DirectSound buffer used as a ring. Create makes
 * the ring, AddSoundData copies data in behind a write offset, and Play starts the buffer and
 * wakes a watcher thread. The watcher compares the time played with the bytes written and stops
 * the stream once all of it must have been heard. m_lock guards the state, the write offset and
 * the counters these share; methods ending in Locked expect the caller to hold it. m_state is 1
 * when ready or stopped and 2 when playing.
 */
#include "Engine/Sound/DirectSoundStream.h"

#include "Engine/Sound/SoundVolume.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The ring holds this many seconds of sound.
constexpr DWORD kRingSeconds = 3;
// Volume control is needed by SetVolume and ToggleMute, and the position flag makes the play
// cursor read for the free space more exact.
constexpr DWORD kStreamBufferFlags =
    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
// How often the watcher compares the time played with the bytes written.
constexpr DWORD kWatchIntervalMs = 50;

} // namespace

DirectSoundStream::DirectSoundStream() = default;

DirectSoundStream::~DirectSoundStream()
{
    // The watcher uses the buffer, so it has to end before the release.
    Terminate();
    if (m_pSoundBuffer != nullptr) {
        m_pSoundBuffer->Release();
        m_pSoundBuffer = nullptr;
    }
}

bool DirectSoundStream::Create(IDirectSound8* pDirectSound, const WAVEFORMATEX& format)
{
    if (pDirectSound == nullptr)
        return false;
    m_format = format;
    m_desc = {};
    m_desc.dwSize = sizeof(DSBUFFERDESC);
    m_desc.dwFlags = kStreamBufferFlags;
    // For 16-bit stereo at 44100 Hz this is 3 * 176400 = 529200 bytes. The description points to
    // the member copy of the format, so it does not depend on the caller's.
    m_desc.dwBufferBytes = kRingSeconds * m_format.nAvgBytesPerSec;
    m_desc.lpwfxFormat = &m_format;
    HRESULT hr = pDirectSound->CreateSoundBuffer(&m_desc, &m_pSoundBuffer, nullptr);
    if (FAILED(hr)) {
        LogPrintf("pDirectSound->CreateSoundBuffer FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    m_caps = {};
    m_caps.dwSize = sizeof(DSBCAPS);
    hr = m_pSoundBuffer->GetCaps(&m_caps);
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->GetCaps FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    std::lock_guard lock(m_lock);
    m_state = 1;
    return true;
}

DWORD DirectSoundStream::GetAvailableSize()
{
    std::lock_guard lock(m_lock);
    return GetAvailableSizeLocked();
}

// The free space runs from the write offset forward to the play cursor. Zero is also the answer
// without a buffer or when the cursor cannot be read, so writers then hold back.
DWORD DirectSoundStream::GetAvailableSizeLocked()
{
    if (m_pSoundBuffer == nullptr)
        return 0;
    DWORD play = 0;
    const HRESULT hr = m_pSoundBuffer->GetCurrentPosition(&play, nullptr);
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->GetCurrentPosition FAILED: %x\n", static_cast<unsigned>(hr));
        return 0;
    }
    const DWORD ring = m_caps.dwBufferBytes;
    // The free part wraps past the end: with a ring of 1000, play at 200 and writing at 700, 1000
    // + 200 - 700 = 500 bytes are free.
    if (play < m_writeOffset)
        return ring + play - m_writeOffset;
    if (m_writeOffset < play)
        return play - m_writeOffset;
    return ring; // equal cursors: an empty ring
}

bool DirectSoundStream::AddSoundData(const void* data, DWORD size)
{
    std::lock_guard lock(m_lock);
    return AddSoundDataLocked(data, size);
}

// Takes a block whole or not at all: one larger than the free space is refused, so sound not yet
// heard is not overwritten.
bool DirectSoundStream::AddSoundDataLocked(const void* data, DWORD size)
{
    if (m_pSoundBuffer == nullptr || data == nullptr || size == 0)
        return false;
    if (size > GetAvailableSizeLocked()) {
        LogPrintf("DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n");
        return false;
    }
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // A block reaching past the end comes back as two parts: with a ring of 1000, 300 bytes at
    // offset 900 give 100 at the end and 200 at the start.
    HRESULT hr = m_pSoundBuffer->Lock(m_writeOffset, size, &first, &firstBytes, &second, &secondBytes, 0);
    // DirectSound can take the buffer's memory away; it must be restored before it can be locked
    // again.
    if (hr == DSERR_BUFFERLOST) {
        m_pSoundBuffer->Restore();
        hr = m_pSoundBuffer->Lock(m_writeOffset, size, &first, &firstBytes, &second, &secondBytes,
                                  DSBLOCK_FROMWRITECURSOR);
    }
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->Lock FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    std::memcpy(first, data, firstBytes);
    if (second != nullptr)
        std::memcpy(second, static_cast<const BYTE*>(data) + firstBytes, secondBytes);
    hr = m_pSoundBuffer->Unlock(first, firstBytes, second, secondBytes);
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->Unlock FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    // The total keeps growing for comparison with the time played, while the offset wraps: (900 +
    // 300) % 1000 = 200.
    m_totalWritten += size;
    m_writeOffset = (m_writeOffset + size) % m_caps.dwBufferBytes;
    return true;
}

bool DirectSoundStream::AddSilence()
{
    // A tenth of a second, 17640 bytes at 176400 bytes a second. The extra byte allocated below
    // keeps the request above zero for a tiny rate.
    const auto size = static_cast<DWORD>(m_format.nAvgBytesPerSec * 0.1);
    std::unique_ptr<BYTE, decltype(&std::free)> silence(static_cast<BYTE*>(std::calloc(size + 1, 1)),
                                                        &std::free);
    if (!silence) {
        LogPrintf("AddSilence::malloc FAILED\n");
        return false;
    }
    // The result is not passed on: true means the silence could be allocated, not that the ring
    // had room for it.
    AddSoundData(silence.get(), size);
    return true;
}

WAVEFORMATEX& DirectSoundStream::GetFormat(WAVEFORMATEX& format)
{
    // Cleared first, so the caller gets zeros when there is no buffer.
    format = {};
    if (m_pSoundBuffer != nullptr) {
        const HRESULT hr = m_pSoundBuffer->GetFormat(&format, sizeof(WAVEFORMATEX), nullptr);
        if (FAILED(hr))
            LogPrintf("m_pSoundBuffer->GetFormat FAILED: %x\n", static_cast<unsigned>(hr));
    }
    return format;
}

bool DirectSoundStream::Play()
{
    if (m_pSoundBuffer == nullptr) {
        LogPrintf("DirectSoundStream == Can't play!\n");
        return false;
    }
    {
        // The lock ends with this block, before the watcher is resumed, as the watcher takes it at
        // once.
        std::lock_guard lock(m_lock);
        // Looping makes the play cursor wrap like the write offset. The buffer therefore does not
        // stop by itself, which is why the watcher must.
        const HRESULT hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(hr)) {
            LogPrintf("m_pSoundBuffer->Play FAILED: %x\n", static_cast<unsigned>(hr));
            return false;
        }
        m_finished = false;
        // The watcher measures the time played from here, so it is set together with the state
        // that makes it look.
        m_playStart = timeGetTime();
        m_state = 2;
    }
    Resume();
    return true;
}

bool DirectSoundStream::Stop()
{
    std::lock_guard lock(m_lock);
    return StopLocked();
}

// Returns false unless the stream is playing, so data added before Play is kept.
bool DirectSoundStream::StopLocked()
{
    if (m_pSoundBuffer == nullptr || m_state != 2)
        return false;
    HRESULT hr = m_pSoundBuffer->Stop();
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->Stop FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    hr = m_pSoundBuffer->SetCurrentPosition(0);
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->SetCurrentPosition FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    // With the cursor and the offset both at 0 the ring counts as empty, and the next sound starts
    // with a fresh total.
    m_writeOffset = 0;
    m_totalWritten = 0;
    m_state = 1;
    return true;
}

bool DirectSoundStream::IsPlaying()
{
    std::lock_guard lock(m_lock);
    return m_pSoundBuffer != nullptr && m_state == 2;
}

bool DirectSoundStream::HasFinished()
{
    std::lock_guard lock(m_lock);
    // True after the watcher found the end, until the next Play. A stop by the owner while playing
    // does not count as finished, since Play cleared the flag.
    return m_finished && m_state != 2;
}

bool DirectSoundStream::SetVolume(int volume)
{
    if (m_pSoundBuffer == nullptr)
        return false;
    // While muted the level is stored for ToggleMute and the buffer stays silent.
    if (m_muted) {
        m_storedVolume = volume;
        return true;
    }
    const HRESULT hr = m_pSoundBuffer->SetVolume(PercentToMillibels(volume));
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->SetVolume FAILED: %x\n", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

int DirectSoundStream::GetVolume()
{
    if (m_pSoundBuffer == nullptr)
        return 0;
    LONG volume = 0;
    const HRESULT hr = m_pSoundBuffer->GetVolume(&volume);
    if (FAILED(hr)) {
        LogPrintf("m_pSoundBuffer->GetVolume FAILED: %x\n", static_cast<unsigned>(hr));
        return 0;
    }
    return MillibelsToPercent(volume);
}

void DirectSoundStream::ToggleMute()
{
    if (m_pSoundBuffer == nullptr)
        return;
    HRESULT hr = S_OK;
    if (m_muted) {
        m_muted = false;
        hr = m_pSoundBuffer->SetVolume(PercentToMillibels(m_storedVolume));
    } else {
        // Must precede the silence, since GetVolume reads the buffer's current level.
        m_storedVolume = GetVolume();
        hr = m_pSoundBuffer->SetVolume(DSBVOLUME_MIN);
        m_muted = true;
    }
    if (FAILED(hr))
        LogPrintf("m_pSoundBuffer->SetVolume FAILED: %x\n", static_cast<unsigned>(hr));
}

DWORD DirectSoundStream::Run()
{
    if (m_pSoundBuffer == nullptr)
        return 1;
    while (!IsTerminating()) {
        bool playing = false;
        {
            // Held for the check alone and not during the nap, so AddSoundData and Stop are not
            // kept waiting.
            std::lock_guard lock(m_lock);
            if (m_state == 2) {
                // In 64 bits, as the count it is compared with.
                const double elapsed = static_cast<double>(timeGetTime() - m_playStart) * 0.001;
                const auto played =
                    static_cast<uint64_t>(static_cast<double>(m_format.nAvgBytesPerSec) * elapsed);
                // After 2 seconds at 176400 bytes a second 352800 bytes are played; with no more
                // than that written, the stream ends. A stream started with nothing written ends
                // at the first look, as 0 >= 0.
                if (!m_finished && played >= m_totalWritten) {
                    m_finished = true;
                    StopLocked();
                }
            }
            playing = m_state == 2;
        }
        // Nothing to watch until Play resumes the thread; the loop then checks for a stop request
        // before it looks again.
        if (!playing)
            Suspend();
        Nap(kWatchIntervalMs);
    }
    return 0;
}
