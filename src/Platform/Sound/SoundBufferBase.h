// What the primary and the secondary buffers do alike: the reference count, the mixer
// they belong to, and the calls whose checks and copies are the same for both (caps,
// format, volume, pan). Each buffer says where its own values live.
#pragma once

#include "Platform/Sound/DirectSoundInterfaces.h"
#include "Platform/Sound/SoundCallIds.h"
#include "Platform/Sound/SoundMixer.h"

#include <atomic>
#include <memory>

namespace Platform {

class SoundBufferBase : public IDirectSoundBuffer {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT GetCaps(LPDSBCAPS pDSBufferCaps) override;
    HRESULT GetFormat(LPWAVEFORMATEX pwfxFormat, DWORD dwSizeAllocated, LPDWORD pdwSizeWritten) override;
    HRESULT GetVolume(LPLONG plVolume) override;
    HRESULT GetPan(LPLONG plPan) override;
    HRESULT Initialize(LPDIRECTSOUND pDirectSound, LPCDSBUFFERDESC pcDSBufferDesc) override;
    HRESULT SetVolume(LONG lVolume) override;
    HRESULT SetPan(LONG lPan) override;

protected:
    explicit SoundBufferBase(std::shared_ptr<SoundMixer> mixer) : m_mixer(std::move(mixer)) {}

    // The flags the buffer was made with; they never change.
    virtual DWORD CreationFlags() const = 0;
    // The flags and size GetCaps reports; the buffer takes the mixer's lock if it needs it.
    virtual void DescribeCaps(DWORD& flags, DWORD& bytes) = 0;
    // A copy of the buffer's format; the buffer takes the mixer's lock if it needs it.
    virtual WAVEFORMATEX CurrentFormat() = 0;
    // Where the volume and the pan live; read and written with the mixer's lock held.
    virtual LONG& VolumeLocked() = 0;
    virtual LONG& PanLocked() = 0;

    std::shared_ptr<SoundMixer> m_mixer;

private:
    // Reads a control the buffer was made with `control` for.
    HRESULT ReadControl(SoundCall call, DWORD control, LPLONG value, LONG& (SoundBufferBase::*field)());
    // Sets a control the buffer was made with `control` for, within [lowest, highest].
    HRESULT WriteControl(SoundCall call, DWORD control, LONG value, LONG lowest, LONG highest,
                         LONG& (SoundBufferBase::*field)());

    std::atomic<ULONG> m_refs{1};
};

} // namespace Platform
