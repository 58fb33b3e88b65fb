/*
 * Implements a secondary buffer around one voice, m_voice, which is registered with the mixer from
 * construction to destruction and holds the sample bytes, cursor and play state. Methods take the
 * mixer's lock before changing the voice, and the helpers that work on cursors and locked regions
 * rely on their caller holding it. Sample data travels by copy: Lock hands out separate
 * allocations filled from the voice, and Unlock copies them back, so written sound reaches the
 * voice only at Unlock. Play needs a cooperative level to be set and a buffer that is not lost;
 * Restore clears the lost state.
 */
#include "Platform/Sound/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

// How far ahead of the play cursor the mixer has taken data: 10 ms.
constexpr DWORD kWriteAheadDivisor = 100;

DS3DBUFFER Default3DParameters()
{
    // Value initialisation zeroes the structure, so position and velocity, which are not set
    // below, start at zero.
    DS3DBUFFER parameters{};
    parameters.dwSize = sizeof(DS3DBUFFER);
    parameters.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    parameters.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    parameters.vConeOrientation = {0.0f, 0.0f, 1.0f};
    parameters.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    parameters.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    parameters.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    parameters.dwMode = DS3DMODE_NORMAL;
    return parameters;
}

} // namespace

SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC1& description)
    : SoundBufferBase(std::move(mixer))
{
    m_voice.flags = description.dwFlags;
    m_voice.format = *description.lpwfxFormat;
    m_voice.format.cbSize = 0;
    // Fills the buffer with silence: 8-bit PCM is unsigned with its midpoint at 0x80, while wider
    // PCM samples are signed and rest at 0.
    m_voice.data.assign(description.dwBufferBytes, m_voice.format.wBitsPerSample == 8 ? 0x80 : 0);
    m_voice.frequency = m_voice.format.nSamplesPerSec;
    m_voice.params = Default3DParameters();
    // Registration comes last, since the mixer holds the voice's address from here on and must
    // find its format, data and frequency filled in.
    auto lock = m_mixer->LockCaughtUp();
    m_mixer->AddVoice(&m_voice);
}

SoundBuffer::~SoundBuffer()
{
    // The mixer keeps a raw pointer to m_voice, so the voice has to be withdrawn under the lock
    // before the member is destroyed.
    auto lock = m_mixer->LockCaughtUp();
    m_mixer->RemoveVoice(&m_voice);
}

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** ppvObject)
{
    return RunHooked(SoundCall::BufferQueryInterface, this, [&]() -> HRESULT {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = nullptr;
        // The two interfaces are separate base subobjects with different addresses, so the cast
        // picks the right one. IUnknown goes through IDirectSoundBuffer every time, which keeps
        // the pointer usable for COM identity comparison.
        if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer)
            *ppvObject = static_cast<IDirectSoundBuffer*>(this);
        else if (riid == IID_IDirectSound3DBuffer && (m_voice.flags & DSBCAPS_CTRL3D) != 0)
            *ppvObject = static_cast<IDirectSound3DBuffer*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    });
}

ULONG SoundBuffer::AddRef()
{
    return SoundBufferBase::AddRef();
}

ULONG SoundBuffer::Release()
{
    return SoundBufferBase::Release();
}

void SoundBuffer::DescribeCaps(DWORD& flags, DWORD& bytes)
{
    // Reports where the buffer really is: a request for deferred or hardware placement is replaced
    // by software.
    flags = (m_voice.flags & ~(DSBCAPS_LOCDEFER | DSBCAPS_LOCHARDWARE)) | DSBCAPS_LOCSOFTWARE;
    bytes = static_cast<DWORD>(m_voice.data.size());
}

// The length at which the write cursor wraps. It is built from whole frames rather than
// data.size(), so wrapping keeps the cursor on a frame boundary.
DWORD SoundBuffer::WrapBytes() const
{
    return m_voice.FrameCount() * m_voice.format.nBlockAlign;
}

// The caller holds the mixer's lock. A stopped voice, or one without a whole frame, has its write
// cursor at the play cursor.
DWORD SoundBuffer::WriteCursorLocked() const
{
    const DWORD play = m_voice.PlayCursorBytes();
    const DWORD wrap = WrapBytes();
    if (!m_voice.playing || wrap == 0)
        return play;
    // Rounds 10 ms up to whole frames: at 22050 Hz, (22050 + 99) / 100 gives 221 frames, or 442
    // bytes of 16-bit mono. With a wrap of 44100 and the play cursor at 44000, the write cursor
    // becomes 44442 % 44100 = 342.
    const DWORD aheadFrames = (m_voice.frequency + kWriteAheadDivisor - 1) / kWriteAheadDivisor;
    // The lead is capped one frame short of the full length; a lead of exactly the wrap length
    // would land back on the play cursor.
    const DWORD ahead = std::min(aheadFrames * m_voice.format.nBlockAlign, wrap - m_voice.format.nBlockAlign);
    return (play + ahead) % wrap;
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD pdwCurrentPlayCursor, LPDWORD pdwCurrentWriteCursor)
{
    return RunHooked(SoundCall::GetCurrentPosition, this, [&]() -> HRESULT {
        if (pdwCurrentPlayCursor == nullptr && pdwCurrentWriteCursor == nullptr)
            return DSERR_INVALIDPARAM;
        // Both cursors are read under one lock, so they describe the same moment.
        auto lock = m_mixer->LockCaughtUp();
        if (pdwCurrentPlayCursor != nullptr)
            *pdwCurrentPlayCursor = m_voice.PlayCursorBytes();
        if (pdwCurrentWriteCursor != nullptr)
            *pdwCurrentWriteCursor = WriteCursorLocked();
        return DS_OK;
    });
}

HRESULT SoundBuffer::GetFrequency(LPDWORD pdwFrequency)
{
    return RunHooked(SoundCall::GetFrequency, this, [&]() -> HRESULT {
        if (pdwFrequency == nullptr)
            return DSERR_INVALIDPARAM;
        if ((m_voice.flags & DSBCAPS_CTRLFREQUENCY) == 0)
            return DSERR_CONTROLUNAVAIL;
        auto lock = m_mixer->LockCaughtUp();
        *pdwFrequency = m_voice.frequency;
        return DS_OK;
    });
}

HRESULT SoundBuffer::GetStatus(LPDWORD pdwStatus)
{
    return RunHooked(SoundCall::GetStatus, this, [&]() -> HRESULT {
        if (pdwStatus == nullptr)
            return DSERR_INVALIDPARAM;
        auto lock = m_mixer->LockCaughtUp();
        // Looping is reported only while playing, since Stop leaves the looping flag set. The lost
        // bit is independent of both.
        DWORD status = 0;
        if (m_voice.playing)
            status |= DSBSTATUS_PLAYING | (m_voice.looping ? DSBSTATUS_LOOPING : 0);
        if (m_voice.lost)
            status |= DSBSTATUS_BUFFERLOST;
        *pdwStatus = status;
        return DS_OK;
    });
}

// Requires the mixer's lock and a range inside the data. The copy starts with the current bytes,
// so parts the caller leaves alone go back unchanged.
LPVOID SoundBuffer::HandOut(DWORD offset, DWORD size)
{
    LockedRegion region{std::make_unique<uint8_t[]>(size), offset, size};
    std::memcpy(region.bytes.get(), m_voice.data.data() + offset, size);
    // Moving the region into the vector transfers ownership of the heap block without moving it,
    // so this pointer stays valid even when m_locks reallocates. It also serves as the key by
    // which TakeBack finds the region.
    LPVOID pointer = region.bytes.get();
    m_locks.push_back(std::move(region));
    return pointer;
}

HRESULT SoundBuffer::Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                          LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags)
{
    return RunHooked(
        SoundCall::Lock, this,
        [&]() -> HRESULT {
            if (ppvAudioPtr1 == nullptr || pdwAudioBytes1 == nullptr)
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            if (m_voice.lost)
                return DSERR_BUFFERLOST;
            const auto size = static_cast<DWORD>(m_voice.data.size());
            // The cursor is read under the lock already held and replaces the caller's offset,
            // which is then ignored.
            if ((dwFlags & DSBLOCK_FROMWRITECURSOR) != 0)
                dwOffset = WriteCursorLocked();
            if ((dwFlags & DSBLOCK_ENTIREBUFFER) != 0)
                dwBytes = size;
            // The offset test also refuses an empty buffer, as any offset is then at or past its
            // size.
            if (dwOffset >= size || dwBytes == 0 || dwBytes > size)
                return DSERR_INVALIDPARAM;
            // A range running past the end continues at the start: with 1000 bytes, offset 900 and
            // length 300, the first part is 100 bytes at 900 and the second 200 bytes at 0.
            const DWORD first = std::min(dwBytes, size - dwOffset);
            const DWORD second = dwBytes - first;
            // Checked before the first HandOut, so a refused call leaves no region behind in
            // m_locks.
            if (second > 0 && (ppvAudioPtr2 == nullptr || pdwAudioBytes2 == nullptr))
                return DSERR_INVALIDPARAM;
            *ppvAudioPtr1 = HandOut(dwOffset, first);
            *pdwAudioBytes1 = first;
            if (ppvAudioPtr2 != nullptr)
                *ppvAudioPtr2 = second > 0 ? HandOut(0, second) : nullptr;
            if (pdwAudioBytes2 != nullptr)
                *pdwAudioBytes2 = second;
            return DS_OK;
        },
        dwOffset, dwBytes, dwFlags);
}

// Requires the mixer's lock. The pointer must be one HandOut returned and not yet taken back, and
// `written` may not exceed the region's size. Only the first `written` bytes are copied, so 0
// releases the region without changing the sound.
HRESULT SoundBuffer::TakeBack(LPVOID pointer, DWORD written)
{
    const auto found = std::find_if(m_locks.begin(), m_locks.end(), [&](const LockedRegion& region) {
        return region.bytes.get() == pointer;
    });
    if (found == m_locks.end() || written > found->size)
        return DSERR_INVALIDPARAM;
    std::memcpy(m_voice.data.data() + found->offset, found->bytes.get(), written);
    // Frees the allocation, so the caller's pointer ends here and a second Unlock with it finds no
    // match.
    m_locks.erase(found);
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2, DWORD dwAudioBytes2)
{
    return RunHooked(
        SoundCall::Unlock, this,
        [&]() -> HRESULT {
            auto lock = m_mixer->LockCaughtUp();
            if (pvAudioPtr1 == nullptr)
                return DSERR_INVALIDPARAM;
            // A refused first part returns before the second is looked at, which then stays
            // locked.
            if (const HRESULT first = TakeBack(pvAudioPtr1, dwAudioBytes1); FAILED(first))
                return first;
            return pvAudioPtr2 != nullptr ? TakeBack(pvAudioPtr2, dwAudioBytes2) : DS_OK;
        },
        dwAudioBytes1, dwAudioBytes2);
}

HRESULT SoundBuffer::Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags)
{
    return RunHooked(
        SoundCall::Play, this,
        [&]() -> HRESULT {
            // A nonzero priority is accepted only for buffers created with DSBCAPS_LOCDEFER.
            if (dwReserved1 != 0 || (dwPriority != 0 && (m_voice.flags & DSBCAPS_LOCDEFER) == 0))
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            // Any nonzero level is enough to play, unlike the primary buffer's SetFormat, which
            // needs DSSCL_PRIORITY.
            if (m_mixer->cooperativeLevel == 0)
                return DSERR_PRIOLEVELNEEDED;
            if (m_voice.lost)
                return DSERR_BUFFERLOST;
            // The position is left alone, so playing resumes from the cursor; on a voice already
            // playing, only the looping choice can change.
            m_voice.playing = true;
            m_voice.looping = (dwFlags & DSBPLAY_LOOPING) != 0;
            return DS_OK;
        },
        dwFlags);
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD dwNewPosition)
{
    return RunHooked(
        SoundCall::SetCurrentPosition, this,
        [&]() -> HRESULT {
            if (dwNewPosition >= m_voice.data.size())
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            const DWORD frame = dwNewPosition / m_voice.format.nBlockAlign; // cursors stay on whole frames
            // The position holds the frame in its upper 32 bits and the fraction of a frame below.
            // With 4-byte frames, byte 1002 gives frame 250 and a zero fraction. An offset beyond
            // the last whole frame goes to the start.
            m_voice.position = frame < m_voice.FrameCount() ? static_cast<uint64_t>(frame) << 32 : 0;
            return DS_OK;
        },
        dwNewPosition);
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX)
{
    // Only the primary buffer's format can change.
    return RunHooked(SoundCall::SetFormat, this, [] { return DSERR_INVALIDCALL; });
}

HRESULT SoundBuffer::SetFrequency(DWORD dwFrequency)
{
    return RunHooked(
        SoundCall::SetFrequency, this,
        [&]() -> HRESULT {
            if ((m_voice.flags & DSBCAPS_CTRLFREQUENCY) == 0)
                return DSERR_CONTROLUNAVAIL;
            // DSBFREQUENCY_ORIGINAL lies outside the allowed range, so it is let through here and
            // turned into the format's own rate below.
            if (dwFrequency != DSBFREQUENCY_ORIGINAL &&
                (dwFrequency < DSBFREQUENCY_MIN || dwFrequency > DSBFREQUENCY_MAX))
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            m_voice.frequency =
                dwFrequency == DSBFREQUENCY_ORIGINAL ? m_voice.format.nSamplesPerSec : dwFrequency;
            return DS_OK;
        },
        dwFrequency);
}

HRESULT SoundBuffer::Stop()
{
    return RunHooked(SoundCall::Stop, this, [&]() -> HRESULT {
        auto lock = m_mixer->LockCaughtUp();
        m_voice.playing = false; // the cursor stays where it is
        return DS_OK;
    });
}

HRESULT SoundBuffer::Restore()
{
    return RunHooked(SoundCall::Restore, this, [&]() -> HRESULT {
        auto lock = m_mixer->LockCaughtUp();
        // Only the lost mark is cleared; the bytes, the cursor and the playing flag stay as they
        // are.
        m_voice.lost = false;
        return DS_OK;
    });
}

// Takes the whole snapshot under one lock so its fields agree with each other, and does not pass
// through RunHooked.
SoundBufferState SoundBuffer::State()
{
    auto lock = m_mixer->LockCaughtUp();
    SoundBufferState state;
    state.flags = m_voice.flags;
    state.bufferBytes = static_cast<DWORD>(m_voice.data.size());
    state.format = m_voice.format;
    state.playing = m_voice.playing;
    state.looping = m_voice.looping;
    state.lost = m_voice.lost;
    state.playCursor = m_voice.PlayCursorBytes();
    state.volume = m_voice.volume;
    state.pan = m_voice.pan;
    state.frequency = m_voice.frequency;
    state.params = m_voice.params;
    // Counts regions, not Lock calls: a lock that wrapped past the end adds two.
    state.openLocks = m_locks.size();
    return state;
}

bool GetSoundBufferState(IDirectSoundBuffer* buffer, SoundBufferState& state)
{
    // The cast gives null for a null pointer and for other implementations such as the primary
    // buffer; `state` is then left untouched.
    auto* ours = dynamic_cast<SoundBuffer*>(buffer);
    if (ours == nullptr)
        return false;
    state = ours->State();
    return true;
}

} // namespace Platform
