// The primary buffer of a device: the mix's volume and format, and the way to the 3-D
// listener. Its state lives in the device's mixer, so every primary buffer object of a
// device shows the same buffer.
#pragma once

#include "Platform/Sound/SoundBufferBase.h"

#include <memory>

namespace Platform {

class PrimarySoundBuffer final : public SoundBufferBase {
public:
    PrimarySoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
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

private:
    DWORD CreationFlags() const override { return m_flags; }
    void DescribeCaps(DWORD& flags, DWORD& bytes) override;
    WAVEFORMATEX CurrentFormat() override;
    LONG& VolumeLocked() override { return m_mixer->primaryVolume; }
    LONG& PanLocked() override { return m_mixer->primaryPan; }

    DWORD m_flags;
};

} // namespace Platform
