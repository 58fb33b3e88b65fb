#include "Platform/Sound/PrimarySoundBuffer.h"

#include "Platform/Sound/SoundFormats.h"
#include "Platform/Sound/SoundListener.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <cstring>

namespace Platform {

PrimarySoundBuffer::PrimarySoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags)
    : m_mixer(std::move(mixer)), m_flags(flags)
{
}

ULONG PrimarySoundBuffer::Release()
{
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT PrimarySoundBuffer::QueryInterface(REFIID riid, void** ppvObject)
{
    return RunHooked(SoundCall::BufferQueryInterface, this, [&]() -> HRESULT {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
            AddRef();
            *ppvObject = static_cast<IDirectSoundBuffer*>(this);
            return S_OK;
        }
        if (riid == IID_IDirectSound3DListener && (m_flags & DSBCAPS_CTRL3D) != 0) {
            *ppvObject = static_cast<IDirectSound3DListener*>(new SoundListener(m_mixer, this));
            return S_OK;
        }
        return E_NOINTERFACE;
    });
}

HRESULT PrimarySoundBuffer::GetCaps(LPDSBCAPS pDSBufferCaps)
{
    return RunHooked(SoundCall::BufferGetCaps, this, [&]() -> HRESULT {
        if (pDSBufferCaps == nullptr || pDSBufferCaps->dwSize != sizeof(DSBCAPS))
            return DSERR_INVALIDPARAM;
        auto lock = m_mixer->LockCaughtUp();
        pDSBufferCaps->dwFlags = m_flags | DSBCAPS_LOCSOFTWARE;
        pDSBufferCaps->dwBufferBytes = m_mixer->primaryFormat.nAvgBytesPerSec; // one second of the mix
        pDSBufferCaps->dwUnlockTransferRate = 0;
        pDSBufferCaps->dwPlayCpuOverhead = 0;
        return DS_OK;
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

HRESULT PrimarySoundBuffer::GetFormat(LPWAVEFORMATEX pwfxFormat, DWORD dwSizeAllocated,
                                      LPDWORD pdwSizeWritten)
{
    return RunHooked(SoundCall::GetFormat, this, [&]() -> HRESULT {
        if (pwfxFormat == nullptr) {
            if (pdwSizeWritten == nullptr)
                return DSERR_INVALIDPARAM;
            *pdwSizeWritten = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        if (dwSizeAllocated < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        auto lock = m_mixer->LockCaughtUp();
        std::memcpy(pwfxFormat, &m_mixer->primaryFormat, sizeof(WAVEFORMATEX));
        if (pdwSizeWritten != nullptr)
            *pdwSizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::GetVolume(LPLONG plVolume)
{
    return RunHooked(SoundCall::GetVolume, this, [&]() -> HRESULT {
        if (plVolume == nullptr)
            return DSERR_INVALIDPARAM;
        if ((m_flags & DSBCAPS_CTRLVOLUME) == 0)
            return DSERR_CONTROLUNAVAIL;
        auto lock = m_mixer->LockCaughtUp();
        *plVolume = m_mixer->primaryVolume;
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::GetPan(LPLONG plPan)
{
    return RunHooked(SoundCall::GetPan, this, [&]() -> HRESULT {
        if (plPan == nullptr)
            return DSERR_INVALIDPARAM;
        if ((m_flags & DSBCAPS_CTRLPAN) == 0)
            return DSERR_CONTROLUNAVAIL;
        auto lock = m_mixer->LockCaughtUp();
        *plPan = m_mixer->primaryPan;
        return DS_OK;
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
        auto lock = m_mixer->LockCaughtUp();
        *pdwStatus = m_mixer->primaryPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC)
{
    return DSERR_ALREADYINITIALIZED;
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
        if (m_mixer->cooperativeLevel < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
        // Kept and reported; the mix itself always runs at the sinks' format.
        m_mixer->primaryFormat = *pcfxFormat;
        m_mixer->primaryFormat.cbSize = 0;
        return DS_OK;
    });
}

HRESULT PrimarySoundBuffer::SetVolume(LONG lVolume)
{
    return RunHooked(
        SoundCall::SetVolume, this,
        [&]() -> HRESULT {
            if ((m_flags & DSBCAPS_CTRLVOLUME) == 0)
                return DSERR_CONTROLUNAVAIL;
            if (lVolume < DSBVOLUME_MIN || lVolume > DSBVOLUME_MAX)
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            m_mixer->primaryVolume = lVolume;
            return DS_OK;
        },
        lVolume);
}

HRESULT PrimarySoundBuffer::SetPan(LONG lPan)
{
    return RunHooked(
        SoundCall::SetPan, this,
        [&]() -> HRESULT {
            if ((m_flags & DSBCAPS_CTRLPAN) == 0)
                return DSERR_CONTROLUNAVAIL;
            if (lPan < DSBPAN_LEFT || lPan > DSBPAN_RIGHT)
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            m_mixer->primaryPan = lPan;
            return DS_OK;
        },
        lPan);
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
    return RunHooked(SoundCall::Restore, this, [] { return DS_OK; });
}

} // namespace Platform
