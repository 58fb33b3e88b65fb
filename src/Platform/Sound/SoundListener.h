// The 3-D listener of a device, reached through its primary buffer. It keeps the
// primary buffer alive while it is held.
#pragma once

#include "Platform/Sound/DirectSoundInterfaces.h"
#include "Platform/Sound/SoundMixer.h"

#include <atomic>
#include <memory>

namespace Platform {

class SoundListener final : public IDirectSound3DListener {
public:
    SoundListener(std::shared_ptr<SoundMixer> mixer, IDirectSoundBuffer* primary);
    ~SoundListener() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT GetAllParameters(LPDS3DLISTENER pListener) override;
    HRESULT GetDistanceFactor(D3DVALUE* pflDistanceFactor) override;
    HRESULT GetDopplerFactor(D3DVALUE* pflDopplerFactor) override;
    HRESULT GetOrientation(D3DVECTOR* pvOrientFront, D3DVECTOR* pvOrientTop) override;
    HRESULT GetPosition(D3DVECTOR* pvPosition) override;
    HRESULT GetRolloffFactor(D3DVALUE* pflRolloffFactor) override;
    HRESULT GetVelocity(D3DVECTOR* pvVelocity) override;
    HRESULT SetAllParameters(LPCDS3DLISTENER pcListener, DWORD dwApply) override;
    HRESULT SetDistanceFactor(D3DVALUE flDistanceFactor, DWORD dwApply) override;
    HRESULT SetDopplerFactor(D3DVALUE flDopplerFactor, DWORD dwApply) override;
    HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                           D3DVALUE zTop, DWORD dwApply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT SetRolloffFactor(D3DVALUE flRolloffFactor, DWORD dwApply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT CommitDeferredSettings() override;

private:
    // Applies `change` now or at the next commit; a change that leaves the listener
    // invalid is refused.
    template <typename Change> HRESULT ChangeListener(DWORD apply, Change change);
    template <typename T, typename Read> HRESULT ReadOut(T* target, Read read);

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<SoundMixer> m_mixer;
    IDirectSoundBuffer* m_primary; // one reference held
};

} // namespace Platform
