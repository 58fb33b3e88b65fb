// The DirectSound 8 device: creates the buffers and owns the mixer's sink. Releasing
// the device closes the sink (the WAV file is complete then); buffers still held keep
// their state.
#pragma once

#include "Platform/Sound/DirectSoundInterfaces.h"
#include "Platform/Sound/SoundMixer.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <atomic>
#include <memory>

namespace Platform {

// The GUID DirectSoundEnumerate gives for the mixer's device.
inline constexpr GUID kMixerDeviceGuid{
    0x5D1E0C27, 0x3B8A, 0x4F61, {0x9A, 0x52, 0x47, 0x6C, 0x69, 0x6D, 0x6D, 0x01}};

class SoundDevice final : public IDirectSound8 {
public:
    explicit SoundDevice(std::unique_ptr<SoundSink> sink);
    ~SoundDevice() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc, LPDIRECTSOUNDBUFFER* ppDSBuffer,
                              LPUNKNOWN pUnkOuter) override;
    HRESULT GetCaps(LPDSCAPS pDSCaps) override;
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER pDSBufferOriginal,
                                 LPDIRECTSOUNDBUFFER* ppDSBufferDuplicate) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwLevel) override;
    HRESULT Compact() override;
    HRESULT GetSpeakerConfig(LPDWORD pdwSpeakerConfig) override;
    HRESULT SetSpeakerConfig(DWORD dwSpeakerConfig) override;
    HRESULT Initialize(LPCGUID pcGuidDevice) override;
    HRESULT VerifyCertification(LPDWORD pdwCertified) override;

    SoundListenerState ListenerState();

private:
    HRESULT CreateBuffer(const DSBUFFERDESC1& description, bool hrtfAsked, LPDIRECTSOUNDBUFFER* buffer);

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<SoundMixer> m_mixer;
};

} // namespace Platform
