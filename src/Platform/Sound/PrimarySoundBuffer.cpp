/*
 * Answers the primary buffer's calls from the fields primaryFormat and primaryPlaying of the
 * shared mixer, reached under the lock that LockCaughtUp returns; the object adds only its
 * creation flags. Interface calls run their body through RunHooked, tagged with their SoundCall.
 * No sample memory is handed out here, so Lock, Unlock and the cursor and frequency calls answer
 * with errors. SetFormat depends on the device's cooperative level having been raised first.
 */
#include "Platform/Sound/PrimarySoundBuffer.h"

#include "Platform/Sound/SoundFormats.h"
#include "Platform/Sound/SoundListener.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <utility>

namespace Platform {

PrimarySoundBuffer::PrimarySoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags)
    : SoundBufferBase(std::move(mixer)), m_flags(flags)
{
}

void PrimarySoundBuffer::DescribeCaps(DWORD& flags, DWORD& bytes)
{
    auto lock = m_mixer->LockCaughtUp();
    flags = m_flags | DSBCAPS_LOCSOFTWARE;
    bytes = m_mixer->primaryFormat.nAvgBytesPerSec; // one second of the mix
}

// Returns a copy, so the caller can keep using it after the lock is released and a later SetFormat
// does not alter it.
WAVEFORMATEX PrimarySoundBuffer::CurrentFormat()
{
    auto lock = m_mixer->LockCaughtUp();
    return m_mixer->primaryFormat;
}

HRESULT PrimarySoundBuffer::QueryInterface(REFIID riid, void** ppvObject)
{
    return RunHooked(SoundCall::BufferQueryInterface, this, [&]() -> HRESULT {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = nullptr;
        // Only this branch counts a reference on the buffer itself, because it hands out this very
        // object.
        if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
            AddRef();
            *ppvObject = static_cast<IDirectSoundBuffer*>(this);
            return S_OK;
        }
        // Each successful query creates a new SoundListener over the same mixer. A buffer created
        // without DSBCAPS_CTRL3D falls through to E_NOINTERFACE, with *ppvObject already null.
        if (riid == IID_IDirectSound3DListener && (m_flags & DSBCAPS_CTRL3D) != 0) {
            *ppvObject = static_cast<IDirectSound3DListener*>(new SoundListener(m_mixer, this));
            return S_OK;
        }
        return E_NOINTERFACE;
    });
}

HRESULT PrimarySoundBuffer::GetCurrentPosition(LPDWORD pdwCurrentPlayCursor, LPDWORD pdwCurrentWriteCursor)
{
    // Only a program that writes the primary buffer itself may read its cursors.
    return RunHooked(SoundCall::GetCurrentPosition, this, [&]() -> HRESULT {
        if (pdwCurrentPlayCursor == nullptr && pdwCurrentWriteCursor == nullptr)
            return DSERR_INVALIDPARAM;
        return DSERR_PRIOLEVELNEEDED;
    });
}

HRESULT PrimarySoundBuffer::GetFrequency(LPDWORD)
{
    return RunHooked(SoundCall::GetFrequency, this, [] { return DSERR_CONTROLUNAVAIL; });
}

HRESULT PrimarySoundBuffer::GetStatus(LPDWORD pdwStatus)
{
    return RunHooked(SoundCall::GetStatus, this, [&]() -> HRESULT {
        if (pdwStatus == nullptr)
            return DSERR_INVALIDPARAM;
        // Playing is reported together with looping because Play accepts no request without
        // DSBPLAY_LOOPING.
        auto lock = m_mixer->LockCaughtUp();
        *pdwStatus = m_mixer->primaryPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD)
{
    return RunHooked(SoundCall::Lock, this, [] { return DSERR_PRIOLEVELNEEDED; });
}

HRESULT PrimarySoundBuffer::Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags)
{
    return RunHooked(
        SoundCall::Play, this,
        [&]() -> HRESULT {
            // The reserved value and the priority must be zero and looping must be asked for; a
            // refused call leaves primaryPlaying as it was.
            if (dwReserved1 != 0 || dwPriority != 0 || (dwFlags & DSBPLAY_LOOPING) == 0)
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            m_mixer->primaryPlaying = true;
            return DS_OK;
        },
        dwFlags);
}

HRESULT PrimarySoundBuffer::SetCurrentPosition(DWORD dwNewPosition)
{
    return RunHooked(
        SoundCall::SetCurrentPosition, this, [] { return DSERR_INVALIDCALL; }, dwNewPosition);
}

HRESULT PrimarySoundBuffer::SetFormat(LPCWAVEFORMATEX pcfxFormat)
{
    return RunHooked(SoundCall::SetFormat, this, [&]() -> HRESULT {
        if (const HRESULT check = CheckPcmFormat(pcfxFormat); FAILED(check))
            return check;
        auto lock = m_mixer->LockCaughtUp();
        // The level is read under the same lock that covers the store, so it cannot change in
        // between. Below DSSCL_PRIORITY the previous format stays in place.
        if (m_mixer->cooperativeLevel < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
        // Kept and reported; the mix itself always runs at the sinks' format.
        m_mixer->primaryFormat = *pcfxFormat;
        // cbSize counts extra bytes that follow a WAVEFORMATEX. The assignment copies the
        // structure alone, so a nonzero count would promise bytes that are not there.
        m_mixer->primaryFormat.cbSize = 0;
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::SetFrequency(DWORD dwFrequency)
{
    return RunHooked(
        SoundCall::SetFrequency, this, [] { return DSERR_CONTROLUNAVAIL; }, dwFrequency);
}

HRESULT PrimarySoundBuffer::Stop()
{
    return RunHooked(SoundCall::Stop, this, [&]() -> HRESULT {
        auto lock = m_mixer->LockCaughtUp();
        m_mixer->primaryPlaying = false;
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD)
{
    return RunHooked(SoundCall::Unlock, this, [] { return DSERR_INVALIDCALL; });
}

HRESULT PrimarySoundBuffer::Restore()
{
    // This class keeps no lost state, so there is nothing to bring back and the call succeeds.
    return RunHooked(SoundCall::Restore, this, [] { return DS_OK; });
}

} // namespace Platform
