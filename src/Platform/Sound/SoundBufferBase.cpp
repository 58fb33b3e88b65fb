/*
 * Carries out the calls that work alike for all buffers: releasing, describing caps and format,
 * and reading or setting volume and pan. The values themselves come from the derived buffer
 * through virtual functions. Volume and pan share one path: the public call names a control flag
 * and an accessor, and ReadControl or WriteControl checks the flag and the argument, takes the
 * mixer's lock and then goes through the accessor.
 */
#include "Platform/Sound/SoundBufferBase.h"

#include "Platform/Sound/SoundTestHooks.h"

#include <cstring>

namespace Platform {

ULONG SoundBufferBase::Release()
{
    // The result is kept in a local because m_refs is gone after the delete. The decrement is
    // atomic, so just one caller sees zero.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT SoundBufferBase::GetCaps(LPDSBCAPS pDSBufferCaps)
{
    return RunHooked(SoundCall::BufferGetCaps, this, [&]() -> HRESULT {
        if (pDSBufferCaps == nullptr || pDSBufferCaps->dwSize != sizeof(DSBCAPS))
            return DSERR_INVALIDPARAM;
        DescribeCaps(pDSBufferCaps->dwFlags, pDSBufferCaps->dwBufferBytes);
        pDSBufferCaps->dwUnlockTransferRate = 0;
        pDSBufferCaps->dwPlayCpuOverhead = 0;
        return DS_OK;
    });
}

HRESULT SoundBufferBase::GetFormat(LPWAVEFORMATEX pwfxFormat, DWORD dwSizeAllocated, LPDWORD pdwSizeWritten)
{
    return RunHooked(SoundCall::GetFormat, this, [&]() -> HRESULT {
        // Without a target this is a size query: it reports the bytes needed and succeeds,
        // whatever dwSizeAllocated says.
        if (pwfxFormat == nullptr) {
            if (pdwSizeWritten == nullptr)
                return DSERR_INVALIDPARAM;
            *pdwSizeWritten = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        if (dwSizeAllocated < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        const WAVEFORMATEX format = CurrentFormat();
        std::memcpy(pwfxFormat, &format, sizeof(WAVEFORMATEX));
        if (pdwSizeWritten != nullptr)
            *pdwSizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    });
}

// `field` points to a virtual function, so calling it through `this` reaches the derived buffer's
// own value. A null target is reported before a missing control.
HRESULT SoundBufferBase::ReadControl(SoundCall call, DWORD control, LPLONG value,
                                     LONG& (SoundBufferBase::*field)())
{
    return RunHooked(call, this, [&]() -> HRESULT {
        if (value == nullptr)
            return DSERR_INVALIDPARAM;
        if ((CreationFlags() & control) == 0)
            return DSERR_CONTROLUNAVAIL;
        auto lock = m_mixer->LockCaughtUp();
        *value = (this->*field)();
        return DS_OK;
    });
}

HRESULT SoundBufferBase::WriteControl(SoundCall call, DWORD control, LONG value, LONG lowest, LONG highest,
                                      LONG& (SoundBufferBase::*field)())
{
    return RunHooked(
        call, this,
        [&]() -> HRESULT {
            if ((CreationFlags() & control) == 0)
                return DSERR_CONTROLUNAVAIL;
            // Values out of range are refused, not clamped: a volume of 1, above DSBVOLUME_MAX
            // (0), leaves the old volume in place.
            if (value < lowest || value > highest)
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            (this->*field)() = value;
            return DS_OK;
        },
        value);
}

HRESULT SoundBufferBase::GetVolume(LPLONG plVolume)
{
    return ReadControl(SoundCall::GetVolume, DSBCAPS_CTRLVOLUME, plVolume, &SoundBufferBase::VolumeLocked);
}

HRESULT SoundBufferBase::GetPan(LPLONG plPan)
{
    return ReadControl(SoundCall::GetPan, DSBCAPS_CTRLPAN, plPan, &SoundBufferBase::PanLocked);
}

HRESULT SoundBufferBase::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC)
{
    return DSERR_ALREADYINITIALIZED;
}

HRESULT SoundBufferBase::SetVolume(LONG lVolume)
{
    return WriteControl(SoundCall::SetVolume, DSBCAPS_CTRLVOLUME, lVolume, DSBVOLUME_MIN, DSBVOLUME_MAX,
                        &SoundBufferBase::VolumeLocked);
}

HRESULT SoundBufferBase::SetPan(LONG lPan)
{
    return WriteControl(SoundCall::SetPan, DSBCAPS_CTRLPAN, lPan, DSBPAN_LEFT, DSBPAN_RIGHT,
                        &SoundBufferBase::PanLocked);
}

} // namespace Platform
