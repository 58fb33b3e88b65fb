/*
 * Holds a whole sound in one DirectSound buffer, optionally with a 3-D interface. Create picks a
 * reader for the format, makes a buffer of the decoded size, fills it and closes the reader, which
 * is kept so that a lost buffer can be filled again before playing. Volume requests are stored
 * unscaled and pass through a range and the mute flag on their way to the buffer. Each object also
 * enters itself in a shared list for as long as it lives.
 */
#include "Engine/Sound/SoundObject.h"

#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/SoundVolume.h"
#include "Engine/Sound/WaveSoundRead.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Platform/Win32.h"

#include <algorithm>
#include <cstring>

// Optional: FillBuffer calls it after each decoded chunk when it is set.
SoundObject::CLoadingProgressHandler* g_pSoundLoadingProgressHandler = nullptr;

namespace {

constexpr DWORD kLargestChunk = 100000;
constexpr int kRestoreTries = 50; // about half a second
constexpr DWORD kRestoreWaitMs = 10;
constexpr LONG kSilence = DSBVOLUME_MIN;

std::vector<SoundObject*>& SoundList()
{
    // Built on first use, so a sound constructed during static initialisation in another file
    // finds a ready list. It holds plain pointers and owns none of the sounds.
    static std::vector<SoundObject*> list;
    return list;
}

// An unknown format gives null, which makes CreateStaticBuffer fail.
std::unique_ptr<CSoundRead> MakeReader(int format)
{
    if (format == SoundObject::kFormatWav)
        return std::make_unique<CWaveSoundRead>();
    if (format == SoundObject::kFormatOgg)
        return std::make_unique<COggSoundRead>();
    return nullptr;
}

const char* NameForLog(const char* name)
{
    return name != nullptr ? name : "";
}

} // namespace

SoundObject::SoundObject()
{
    SoundList().push_back(this);
}

SoundObject::~SoundObject()
{
    // Leaves the list, so the all-sounds operations never reach a destroyed sound.
    std::erase(SoundList(), this);
    // The 3-D interface and the buffer each hold their own COM reference, so both need a Release.
    m_pReader.reset();
    if (m_p3DBuffer != nullptr)
        m_p3DBuffer->Release();
    if (m_pBuffer != nullptr)
        m_pBuffer->Release();
}

const std::vector<SoundObject*>& SoundObject::GetSoundList()
{
    return SoundList();
}

HRESULT SoundObject::Create(WORD resourceId, const char* name, int format, bool is3D, bool frequencyControl)
{
    if (GetDirectSound() == nullptr) {
        LogPrintf("  SoundObject error: No DirectSound interface\n");
        return E_FAIL;
    }
    const HRESULT hr = CreateStaticBuffer(resourceId, name, format, is3D, frequencyControl);
    if (FAILED(hr))
        return hr;
    FillBuffer();
    DSBCAPS caps{};
    GetCaps(caps);
    // Only the source is closed. The reader object stays, because RestoreBuffers opens it again.
    m_pReader->Close();
    if (name == nullptr || *name == '\0') {
        char generated[32];
        // A label for log messages only; reopening the source uses m_resourceId and m_source.
        std::snprintf(generated, sizeof generated, "Sound id %u", static_cast<unsigned>(resourceId));
        m_name = generated;
    } else {
        m_name = name;
    }
    return S_OK;
}

HRESULT SoundObject::CreateStaticBuffer(WORD resourceId, const char* name, int format, bool is3D,
                                        bool frequencyControl)
{
    IDirectSound8* device = GetDirectSound();
    if (device == nullptr || GetDirectSoundListener() == nullptr) {
        LogPrintf("  SoundObject::CreateStaticBuffer error: No DirectSoundListener interface\n");
        return E_FAIL;
    }
    // Drops what an earlier call created. The pointers are cleared at once, so a failure further
    // down leaves nothing that the destructor would release twice.
    m_pReader.reset();
    if (m_p3DBuffer != nullptr)
        m_p3DBuffer->Release();
    if (m_pBuffer != nullptr)
        m_pBuffer->Release();
    m_p3DBuffer = nullptr;
    m_pBuffer = nullptr;
    m_pReader = MakeReader(format);
    if (m_pReader == nullptr)
        return E_FAIL;
    m_resourceId = resourceId;
    m_source = NameForLog(name);
    if (const HRESULT hr = m_pReader->Open(resourceId, name); FAILED(hr))
        return hr;

    WAVEFORMATEX waveFormat{};
    m_pReader->GetFormat(&waveFormat);
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    // DirectSound refuses a control that wasn't requested at creation, so 3-D and frequency
    // changes work only if asked for here. DSBCAPS_GLOBALFOCUS keeps the sound audible when
    // another window has the focus.
    description.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | (is3D ? DSBCAPS_CTRL3D : 0) |
                          (frequencyControl ? DSBCAPS_CTRLFREQUENCY : 0);
    description.dwBufferBytes = m_pReader->GetSize();
    description.lpwfxFormat = &waveFormat;
    const HRESULT created = device->CreateSoundBuffer(&description, &m_pBuffer, nullptr);
    if (FAILED(created)) {
        LogPrintf("  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for %s returned %s\n",
                  NameForLog(name), DXGetErrorStringA(created));
        return created;
    }
    // The device refuses a format without a byte rate, so the division is safe.
    m_bufferBytes = description.dwBufferBytes;
    // For example, 352800 bytes at 176400 bytes per second last 2 seconds.
    m_duration = static_cast<float>(m_bufferBytes) / static_cast<float>(waveFormat.nAvgBytesPerSec);
    // Stays 0 when the buffer can't report its frequency.
    m_initialFrequency = GetFrequency();
    if (!is3D)
        return S_OK;

    if (created == DS_NO_VIRTUALIZATION)
        LogPrintf(
            "  SoundObject::CreateStaticBuffer warning: CreateSoundBuffer returned DS_NO_VIRTUALIZATION\n");
    HRESULT hr = m_pBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DBuffer));
    if (FAILED(hr)) {
        LogPrintf("  SoundObject::CreateStaticBuffer error: QueryInterface for %s returned %s\n",
                  NameForLog(name), DXGetErrorStringA(hr));
        return hr;
    }
    // DirectSound checks dwSize, so it must be set before the structure is filled. Failures of the
    // two parameter calls are only logged, and the sound is still created.
    m_params.dwSize = sizeof(DS3DBUFFER);
    hr = m_p3DBuffer->GetAllParameters(&m_params);
    if (FAILED(hr))
        LogPrintf("  SoundObject::CreateStaticBuffer error: GetAllParameters for %s returned %s\n",
                  NameForLog(name), DXGetErrorStringA(hr));
    m_params.dwMode = DS3DMODE_NORMAL;
    hr = m_p3DBuffer->SetAllParameters(&m_params, DS3D_IMMEDIATE);
    if (FAILED(hr))
        LogPrintf("  SoundObject::CreateStaticBuffer error: SetAllParameters for %s returned %s\n",
                  NameForLog(name), DXGetErrorStringA(hr));
    return S_OK;
}

// Decodes the whole sound into memory first and locks the buffer only for the copy. A read error
// therefore leaves the buffer's contents untouched.
HRESULT SoundObject::FillBuffer()
{
    if (m_pReader == nullptr || m_pBuffer == nullptr)
        return E_FAIL;
    const UINT size = m_pReader->GetSize();
    std::vector<BYTE> block(size);
    UINT read = 0;
    while (read < size) {
        UINT delivered = 0;
        const HRESULT hr =
            m_pReader->Read(std::min<UINT>(kLargestChunk, size - read), block.data() + read, &delivered);
        if (FAILED(hr))
            return hr;
        if (delivered == 0)
            return E_FAIL; // a reader with nothing more to give would never fill the buffer
        read += delivered;
        if (g_pSoundLoadingProgressHandler != nullptr)
            g_pSoundLoadingProgressHandler->OnLoadingProgress(0, 0);
    }
    m_pReader->Reset();
    void* bytes = nullptr;
    DWORD locked = 0;
    const HRESULT hr = m_pBuffer->Lock(0, m_bufferBytes, &bytes, &locked, nullptr, nullptr, 0);
    if (FAILED(hr)) {
        LogPrintf("  SoundObject::FillBuffer error: m_pDSBuffer->Lock for %s returned %s\n", m_name.c_str(),
                  DXGetErrorStringA(hr));
        return hr;
    }
    // Copies no more than either side holds, in case the locked size and the decoded size differ.
    std::memcpy(bytes, block.data(), std::min<size_t>(locked, block.size()));
    m_pBuffer->Unlock(bytes, locked, nullptr, 0);
    return S_OK;
}

// Brings back a buffer whose memory DirectSound has lost. Restore returns only the memory, not the
// sound in it, so the source is then opened and decoded again. A missing or intact buffer counts
// as success.
HRESULT SoundObject::RestoreBuffers()
{
    if (m_pBuffer == nullptr)
        return S_OK;
    DWORD status = 0;
    HRESULT hr = m_pBuffer->GetStatus(&status);
    if (FAILED(hr)) {
        LogPrintf("  SoundObject::RestoreBuffers error: m_pDSBuffer->GetStatus for %s returned %s\n",
                  m_name.c_str(), DXGetErrorStringA(hr));
        return hr;
    }
    if ((status & DSBSTATUS_BUFFERLOST) == 0)
        return S_OK;
    for (int attempt = 0; attempt < kRestoreTries; ++attempt) {
        hr = m_pBuffer->Restore();
        if (SUCCEEDED(hr))
            break;
        // Only a buffer that is still lost is worth waiting for; after other errors the next try
        // follows at once.
        if (hr == DSERR_BUFFERLOST)
            Sleep(kRestoreWaitMs);
    }
    if (FAILED(hr))
        return hr;
    // The reader was closed after the first filling: open it again for the refill.
    if (m_pReader == nullptr)
        return E_FAIL;
    if (hr = m_pReader->Open(m_resourceId, m_source.c_str()); FAILED(hr))
        return hr;
    hr = FillBuffer();
    m_pReader->Close();
    return FAILED(hr) ? hr : S_OK;
}

DSBCAPS& SoundObject::GetCaps(DSBCAPS& caps)
{
    // GetCaps fails unless dwSize holds the structure's size.
    caps.dwSize = sizeof(DSBCAPS);
    if (m_pBuffer != nullptr)
        m_pBuffer->GetCaps(&caps);
    return caps;
}

bool SoundObject::IsSoftwareBuffer()
{
    if (m_pBuffer == nullptr)
        return false;
    DSBCAPS caps{};
    // Hardware buffers carry DSBCAPS_LOCHARDWARE, so its absence is taken as software mixing.
    return (GetCaps(caps).dwFlags & DSBCAPS_LOCHARDWARE) == 0;
}

HRESULT SoundObject::PlayBuffer(bool looped)
{
    if (m_pBuffer == nullptr)
        return E_FAIL;
    // A lost buffer can't be played, so it is restored and refilled first; if that fails, nothing
    // is started.
    if (const HRESULT hr = RestoreBuffers(); FAILED(hr))
        return hr;
    DWORD status = 0;
    if (const HRESULT hr = m_pBuffer->GetStatus(&status); FAILED(hr)) {
        LogPrintf("  SoundObject::PlayBuffer error: m_pDSBuffer->GetStatus for %s returned %s\n",
                  m_name.c_str(), DXGetErrorStringA(hr));
        return hr;
    }
    if ((status & DSBSTATUS_PLAYING) != 0) {
        SetCurrentTime(0.0f); // restarts a 3-D sound; others play on where they are
    } else if (const HRESULT hr = m_pBuffer->Play(0, 0, looped ? DSBPLAY_LOOPING : 0); FAILED(hr)) {
        return hr;
    }
    m_playsRemaining = 1;
    m_looped = looped;
    m_playing = true;
    return S_OK;
}

// PlayBuffer's steps without looping (its log text too), with `count` plays to go.
HRESULT SoundObject::PlayTimes(int count)
{
    const HRESULT hr = PlayBuffer(false);
    // The buffer is started once; the count is only recorded here, replacing the 1 that PlayBuffer
    // stored.
    if (SUCCEEDED(hr))
        m_playsRemaining = count;
    return hr;
}

// DirectSound's Stop keeps the play position, so it is set to 0 here for the next play to begin at
// the start.
HRESULT SoundObject::Stop()
{
    if (m_pBuffer == nullptr)
        return E_FAIL;
    if (const HRESULT hr = m_pBuffer->Stop(); FAILED(hr))
        return hr;
    m_playing = false;
    return m_pBuffer->SetCurrentPosition(0);
}

// Asks the buffer itself, because m_playing stays true after a sound has run out on its own.
bool SoundObject::IsPlaying()
{
    DWORD status = 0;
    return m_pBuffer != nullptr && SUCCEEDED(m_pBuffer->GetStatus(&status)) &&
           (status & DSBSTATUS_PLAYING) != 0;
}

HRESULT SoundObject::SetCurrentTime(float seconds)
{
    // Written as a negated comparison so that a NaN is refused along with times at or past the
    // end. Sounds without a 3-D interface are refused too.
    if (m_p3DBuffer == nullptr || !(seconds < m_duration))
        return E_FAIL;
    // With 352800 bytes over 2 seconds, 0.5 seconds gives byte 88200.
    return m_pBuffer->SetCurrentPosition(
        static_cast<DWORD>(seconds / m_duration * static_cast<float>(m_bufferBytes)));
}

float SoundObject::GetCurrentTime()
{
    DWORD play = 0;
    // -1 marks a sound with no 3-D interface or a failed query, since 0 is a valid position.
    if (m_p3DBuffer == nullptr || FAILED(m_pBuffer->GetCurrentPosition(&play, nullptr)))
        return -1.0f;
    return static_cast<float>(play) / static_cast<float>(m_bufferBytes) * m_duration;
}

HRESULT SoundObject::SetVolume(int volume)
{
    // The request is stored before scaling and before the checks below, so a later unmute or range
    // change starts from the original value and the scaling doesn't add up. This also means a call
    // that returns E_FAIL because of the mute still takes effect at the unmute.
    m_volume = volume;
    if (m_pBuffer == nullptr)
        return E_FAIL;
    // With a range of 0 to 50, volume 50 becomes 0.5 * 50 + 0 = 25.
    if (m_volumeLow != 0 || m_volumeHigh != 100)
        volume = SaturatingCast<int>(static_cast<float>(volume) * 0.01f *
                                         static_cast<float>(m_volumeHigh - m_volumeLow) +
                                     static_cast<float>(m_volumeLow));
    if (m_muted)
        return E_FAIL; // the buffer keeps its silence until the unmute
    // DirectSound takes an attenuation in hundredths of a decibel instead of a percentage.
    const HRESULT hr = m_pBuffer->SetVolume(PercentToMillibels(volume));
    if (FAILED(hr))
        LogPrintf("  SoundObject::SetVolume error: SetVolume for %s returned %s\n", m_name.c_str(),
                  DXGetErrorStringA(hr));
    return hr;
}

// Reads the level in force at the buffer, after scaling and mute, so it can differ from the value
// given to SetVolume.
int SoundObject::GetVolume()
{
    if (m_pBuffer == nullptr)
        return 0;
    LONG level = 0;
    const HRESULT hr = m_pBuffer->GetVolume(&level);
    if (FAILED(hr)) {
        LogPrintf("  SoundObject::GetVolume error: GetVolume for %s returned %s\n", m_name.c_str(),
                  DXGetErrorStringA(hr));
        return 0;
    }
    return MillibelsToPercent(level);
}

HRESULT SoundObject::SetVolumeRange(int top)
{
    m_volumeLow = 0;
    m_volumeHigh = top;
    // Applies the new range at once to the stored volume; SetVolumeBounds leaves that to the next
    // SetVolume or unmute.
    return SetVolume(m_volume);
}

void SoundObject::SetVolumeBounds(int low, int high)
{
    m_volumeLow = low;
    m_volumeHigh = high;
}

HRESULT SoundObject::ToggleMute()
{
    if (m_muted) {
        // The flag has to be cleared first, as SetVolume doesn't touch the buffer while the sound
        // is muted.
        m_muted = false;
        return SetVolume(m_volume);
    }
    HRESULT hr = S_OK;
    if (m_pBuffer != nullptr)
        hr = m_pBuffer->SetVolume(kSilence);
    // Set even without a buffer or after a failure, so the next call always unmutes.
    m_muted = true;
    return hr;
}

HRESULT SoundObject::SetFrequency(DWORD hertz)
{
    if (m_pBuffer == nullptr)
        return E_FAIL;
    const DSCAPS& caps = GetSoundDeviceCaps();
    // Kept within the rates the device reports: with limits of 100 and 200000, a request for 50
    // becomes 100. A 0, which DirectSound itself takes as the original frequency, is raised to the
    // lower limit in the same way.
    const DWORD clamped = std::clamp(hertz, caps.dwMinSecondarySampleRate, caps.dwMaxSecondarySampleRate);
    return m_pBuffer->SetFrequency(clamped);
}

// Answers 0 when there is no buffer or the query fails, so 0 means unknown rather than a rate.
DWORD SoundObject::GetFrequency()
{
    DWORD frequency = 0;
    if (m_pBuffer == nullptr || FAILED(m_pBuffer->GetFrequency(&frequency)))
        return 0;
    return frequency;
}
