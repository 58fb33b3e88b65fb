/*
 * Opens the mixer's device, hands out its buffers and keeps the device-wide settings.
 * DirectSoundCreate8 checks the request, opens a sink and gives it to a new SoundDevice, which
 * builds the mixer around it. Each buffer made by CreateSoundBuffer shares that mixer, so the
 * mixer object can outlive the device. Speaker setup and cooperative level live in the mixer and
 * are touched under its lock.
 */
#include "Platform/Sound/SoundDevice.h"

#include "Platform/Sound/PrimarySoundBuffer.h"
#include "Platform/Sound/SoundBuffer.h"
#include "Platform/Sound/SoundFormats.h"

#include <cstring>
#include <new>

namespace Platform {

SoundDevice::SoundDevice(std::unique_ptr<SoundSink> sink)
    : m_mixer(std::make_shared<SoundMixer>(std::move(sink)))
{
    auto lock = m_mixer->LockCaughtUp();
    m_mixer->speakerConfig = GetSoundTestHooks().SpeakerConfig();
}

SoundDevice::~SoundDevice()
{
    // Buffers may still hold the mixer through their shared pointers, so dropping m_mixer alone
    // might not end it; the shutdown has to be asked for here.
    m_mixer->ShutDown();
}

ULONG SoundDevice::Release()
{
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT SoundDevice::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    // All three ids get the same pointer, with a reference added for the caller to release.
    if (riid == IID_IUnknown || riid == IID_IDirectSound || riid == IID_IDirectSound8) {
        AddRef();
        *ppvObject = static_cast<IDirectSound8*>(this);
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// Checks the description by the rules for its kind, then builds the buffer on the shared mixer. On
// failure the target is either untouched or null, so the caller clears it beforehand.
HRESULT SoundDevice::CreateBuffer(const DSBUFFERDESC1& description, bool hrtfAsked,
                                  LPDIRECTSOUNDBUFFER* buffer)
{
    const bool primary = (description.dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    const HRESULT check =
        primary ? CheckPrimaryDescription(description) : CheckSecondaryDescription(description);
    if (FAILED(check))
        return check;
    if (primary) {
        *buffer = new (std::nothrow) PrimarySoundBuffer(m_mixer, description.dwFlags);
    } else {
        // Building a SoundBuffer may throw bad_alloc; it is turned into a null pointer here, so
        // that both kinds share the check below and no exception crosses the interface.
        try {
            *buffer = static_cast<IDirectSoundBuffer*>(new SoundBuffer(m_mixer, description));
        } catch (const std::bad_alloc&) {
            *buffer = nullptr;
        }
    }
    if (*buffer == nullptr)
        return DSERR_OUTOFMEMORY;
    // The mixer has no head-related filters: such a buffer gets the plain panning.
    const bool substituted = hrtfAsked && (description.dwFlags & DSBCAPS_CTRL3D) != 0;
    // DS_NO_VIRTUALIZATION is a success code: the buffer exists, so callers must test with FAILED
    // and not compare with DS_OK. Asking for the filters without DSBCAPS_CTRL3D gives plain DS_OK.
    return substituted ? DS_NO_VIRTUALIZATION : DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc, LPDIRECTSOUNDBUFFER* ppDSBuffer,
                                       LPUNKNOWN pUnkOuter)
{
    // The flags and size after the lambda are evaluated before it runs, so they need their own
    // null test.
    return RunHooked(
        SoundCall::CreateSoundBuffer, this,
        [&]() -> HRESULT {
            if (ppDSBuffer == nullptr || pcDSBufferDesc == nullptr)
                return DSERR_INVALIDPARAM;
            *ppDSBuffer = nullptr;
            if (pUnkOuter != nullptr)
                return DSERR_NOAGGREGATION;
            // The size is that of this build's record (40 bytes with 8-byte pointers),
            // or of the older record without the 3-D algorithm.
            if (pcDSBufferDesc->dwSize != sizeof(DSBUFFERDESC) &&
                pcDSBufferDesc->dwSize != sizeof(DSBUFFERDESC1))
                return DSERR_INVALIDPARAM;
            DSBUFFERDESC1 description{};
            // Copies just the part both records share. With 8-byte pointers that is 24 bytes, the
            // 40 of the full record less its 16-byte GUID.
            std::memcpy(&description, pcDSBufferDesc, sizeof(DSBUFFERDESC1));
            // The GUID may be read only if dwSize says it is there; in the shorter record it would
            // lie past the end.
            const bool full = pcDSBufferDesc->dwSize == sizeof(DSBUFFERDESC);
            const bool hrtf = full && (pcDSBufferDesc->guid3DAlgorithm == DS3DALG_HRTF_FULL ||
                                       pcDSBufferDesc->guid3DAlgorithm == DS3DALG_HRTF_LIGHT);
            return CreateBuffer(description, hrtf, ppDSBuffer);
        },
        pcDSBufferDesc != nullptr ? pcDSBufferDesc->dwFlags : 0,
        pcDSBufferDesc != nullptr ? pcDSBufferDesc->dwBufferBytes : 0);
}

HRESULT SoundDevice::GetCaps(LPDSCAPS pDSCaps)
{
    return RunHooked(SoundCall::DeviceGetCaps, this, [&]() -> HRESULT {
        if (pDSCaps == nullptr || pDSCaps->dwSize != sizeof(DSCAPS))
            return DSERR_INVALIDPARAM;
        *pDSCaps = GetSoundTestHooks().DeviceCaps();
        // The assignment above has overwritten the caller's dwSize, so it is set again.
        pDSCaps->dwSize = sizeof(DSCAPS);
        return DS_OK;
    });
}

HRESULT SoundDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER* ppDSBufferDuplicate)
{
    // Duplication is refused, but the target is cleared so that the caller is not left with a
    // stale pointer.
    if (ppDSBufferDuplicate != nullptr)
        *ppDSBufferDuplicate = nullptr;
    return DSERR_UNSUPPORTED;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND hwnd, DWORD dwLevel)
{
    return RunHooked(
        SoundCall::SetCooperativeLevel, this,
        [&]() -> HRESULT {
            // Accepts the four levels from 1 to 4; 0 and 5 are refused. The window handle is only
            // passed along to RunHooked and not stored.
            if (dwLevel < DSSCL_NORMAL || dwLevel > DSSCL_WRITEPRIMARY)
                return DSERR_INVALIDPARAM;
            auto lock = m_mixer->LockCaughtUp();
            m_mixer->cooperativeLevel = dwLevel;
            return DS_OK;
        },
        static_cast<const void*>(hwnd), dwLevel);
}

HRESULT SoundDevice::Compact()
{
    return DS_OK;
}

HRESULT SoundDevice::GetSpeakerConfig(LPDWORD pdwSpeakerConfig)
{
    return RunHooked(SoundCall::GetSpeakerConfig, this, [&]() -> HRESULT {
        if (pdwSpeakerConfig == nullptr)
            return DSERR_INVALIDPARAM;
        auto lock = m_mixer->LockCaughtUp();
        *pdwSpeakerConfig = m_mixer->speakerConfig;
        return DS_OK;
    });
}

HRESULT SoundDevice::SetSpeakerConfig(DWORD dwSpeakerConfig)
{
    return RunHooked(
        SoundCall::SetSpeakerConfig, this,
        [&]() -> HRESULT {
            auto lock = m_mixer->LockCaughtUp();
            // Stored as given, without a check; GetSpeakerConfig returns the same value.
            m_mixer->speakerConfig = dwSpeakerConfig;
            return DS_OK;
        },
        dwSpeakerConfig);
}

HRESULT SoundDevice::Initialize(LPCGUID)
{
    return DSERR_ALREADYINITIALIZED;
}

HRESULT SoundDevice::VerifyCertification(LPDWORD pdwCertified)
{
    if (pdwCertified == nullptr)
        return DSERR_INVALIDPARAM;
    *pdwCertified = DS_UNCERTIFIED;
    return DS_OK;
}

SoundListenerState SoundDevice::ListenerState()
{
    auto lock = m_mixer->LockCaughtUp();
    // All four values are copied under one lock, so they belong to the same moment.
    return {m_mixer->listener, m_mixer->primaryVolume, m_mixer->primaryFormat, m_mixer->cooperativeLevel};
}

bool GetSoundListenerState(IDirectSound8* device, SoundListenerState& state)
{
    // Gives null for a null pointer as well as for another implementation of the interface;
    // `state` stays untouched in both cases.
    auto* ours = dynamic_cast<SoundDevice*>(device);
    if (ours == nullptr)
        return false;
    state = ours->ListenerState();
    return true;
}

} // namespace Platform

using namespace Platform;

HRESULT DirectSoundCreate8(LPCGUID pcGuidDevice, LPDIRECTSOUND8* ppDS8, LPUNKNOWN pUnkOuter)
{
    return RunHooked(SoundCall::DirectSoundCreate8, nullptr, [&]() -> HRESULT {
        if (ppDS8 == nullptr)
            return DSERR_INVALIDPARAM;
        *ppDS8 = nullptr;
        if (pUnkOuter != nullptr)
            return DSERR_NOAGGREGATION;
        // A null GUID, the default playback device and the mixer's own GUID all lead to the same
        // mixer; any other device is unknown.
        if (pcGuidDevice != nullptr && *pcGuidDevice != DSDEVID_DefaultPlayback &&
            *pcGuidDevice != kMixerDeviceGuid)
            return DSERR_NODRIVER;
        auto sink = OpenSoundSinkFromEnvironment();
        if (sink == nullptr)
            return DSERR_NODRIVER;
        *ppDS8 = new SoundDevice(std::move(sink));
        return DS_OK;
    });
}

HRESULT DirectSoundCreate(LPCGUID pcGuidDevice, LPDIRECTSOUND* ppDS, LPUNKNOWN pUnkOuter)
{
    if (ppDS == nullptr)
        return DSERR_INVALIDPARAM;
    // The two interface pointer types differ, so the result goes through a local. It starts as
    // null, and a failed creation therefore leaves *ppDS null.
    LPDIRECTSOUND8 device = nullptr;
    const HRESULT result = DirectSoundCreate8(pcGuidDevice, &device, pUnkOuter);
    *ppDS = device;
    return result;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA pDSEnumCallback, LPVOID pContext)
{
    if (pDSEnumCallback == nullptr)
        return DSERR_INVALIDPARAM;
    // The first entry is the default device, with a null GUID. A callback that returns false ends
    // the enumeration, which still counts as success.
    if (!pDSEnumCallback(nullptr, "Primary Sound Driver", "", pContext))
        return DS_OK;
    // A local copy, because the callback takes a pointer to a non-const GUID. It is gone after the
    // return, so a callback must copy the GUID to keep it.
    GUID device = kMixerDeviceGuid;
    pDSEnumCallback(&device, "Software mixer", "glimm-mixer", pContext);
    return DS_OK;
}
