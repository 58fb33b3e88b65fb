// A secondary sound buffer: its bytes and mixing state (a voice of the mixer) and, when
// made with DSBCAPS_CTRL3D, its 3-D interface on the same object.
#pragma once

#include "Platform/Sound/SoundBufferBase.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <memory>
#include <vector>

namespace Platform {

class SoundBuffer final : public SoundBufferBase, public IDirectSound3DBuffer {
public:
    // `description` passed CheckSecondaryDescription.
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC1& description);
    ~SoundBuffer() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    // Both interfaces share the one count.
    ULONG AddRef() override;
    ULONG Release() override;

    // IDirectSoundBuffer
    HRESULT GetCurrentPosition(LPDWORD pdwCurrentPlayCursor, LPDWORD pdwCurrentWriteCursor) override;
    HRESULT GetFrequency(LPDWORD pdwFrequency) override;
    HRESULT GetStatus(LPDWORD pdwStatus) override;
    HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                 LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) override;
    HRESULT Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags) override;
    HRESULT SetCurrentPosition(DWORD dwNewPosition) override;
    HRESULT SetFormat(LPCWAVEFORMATEX pcfxFormat) override;
    HRESULT SetFrequency(DWORD dwFrequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2, DWORD dwAudioBytes2) override;
    HRESULT Restore() override;

    // IDirectSound3DBuffer (SoundBuffer3D.cpp)
    HRESULT GetAllParameters(LPDS3DBUFFER pDs3dBuffer) override;
    HRESULT GetConeAngles(LPDWORD pdwInsideConeAngle, LPDWORD pdwOutsideConeAngle) override;
    HRESULT GetConeOrientation(D3DVECTOR* pvOrientation) override;
    HRESULT GetConeOutsideVolume(LPLONG plConeOutsideVolume) override;
    HRESULT GetMaxDistance(D3DVALUE* pflMaxDistance) override;
    HRESULT GetMinDistance(D3DVALUE* pflMinDistance) override;
    HRESULT GetMode(LPDWORD pdwMode) override;
    HRESULT GetPosition(D3DVECTOR* pvPosition) override;
    HRESULT GetVelocity(D3DVECTOR* pvVelocity) override;
    HRESULT SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD dwApply) override;
    HRESULT SetConeAngles(DWORD dwInsideConeAngle, DWORD dwOutsideConeAngle, DWORD dwApply) override;
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT SetConeOutsideVolume(LONG lConeOutsideVolume, DWORD dwApply) override;
    HRESULT SetMaxDistance(D3DVALUE flMaxDistance, DWORD dwApply) override;
    HRESULT SetMinDistance(D3DVALUE flMinDistance, DWORD dwApply) override;
    HRESULT SetMode(DWORD dwMode, DWORD dwApply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;

    SoundBufferState State();

private:
    // A region handed out by Lock: its own allocation of exactly the locked bytes, so
    // a write past it is caught; Unlock copies it into the buffer.
    struct LockedRegion {
        std::unique_ptr<uint8_t[]> bytes;
        DWORD offset = 0;
        DWORD size = 0;
    };

    DWORD CreationFlags() const override { return m_voice.flags; }
    void DescribeCaps(DWORD& flags, DWORD& bytes) override;
    WAVEFORMATEX CurrentFormat() override { return m_voice.format; }
    LONG& VolumeLocked() override { return m_voice.volume; }
    LONG& PanLocked() override { return m_voice.pan; }

    DWORD WrapBytes() const;
    DWORD WriteCursorLocked() const;
    LPVOID HandOut(DWORD offset, DWORD size);
    HRESULT TakeBack(LPVOID pointer, DWORD written);
    // Applies `change` to the 3-D parameters now or at the next commit; a change that
    // leaves them invalid is refused.
    template <typename Change> HRESULT Change3D(DWORD apply, Change change);

    SoundVoice m_voice;
    std::vector<LockedRegion> m_locks;
};

} // namespace Platform
