// One sound effect held whole in a static DirectSound buffer, optionally with 3-D
// control: filled once from a sound reader, played once, looped or a number of
// times, with a volume 0..100 mapped into a per-object range, muted, following a scene
// object. Every sound enters the process-wide list when it is made and leaves it when
// it is destroyed. Main thread only.
#pragma once

#include "Engine/Sound/SoundRead.h"
#include "Platform/D3DX9Math.h"
#include "Platform/DirectSound.h"

#include <memory>
#include <string>
#include <vector>

class Object;

class SoundObject {
public:
    // Told after every chunk a sound loads; the sound code passes 0 and 0.
    class CLoadingProgressHandler {
    public:
        virtual ~CLoadingProgressHandler() = default;
        virtual void OnLoadingProgress(int done, int total) = 0;
    };

    enum Format { kFormatWav = 0, kFormatOgg = 1 };

    SoundObject();
    ~SoundObject();
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;

    // Loads the whole sound into a new buffer; the name is "Sound id <id>" when empty.
    HRESULT Create(WORD resourceId, const char* name, int format, bool is3D, bool frequencyControl);
    HRESULT CreateStaticBuffer(WORD resourceId, const char* name, int format, bool is3D,
                               bool frequencyControl);
    // Reads all sound data (in chunks of 100,000 bytes) and copies it into the buffer.
    HRESULT FillBuffer();
    // Restores a lost buffer (at most 50 tries) and refills it from the sound again.
    HRESULT RestoreBuffers();

    std::string GetName() const { return m_name; }
    DSBCAPS& GetCaps(DSBCAPS& caps);
    bool IsSoftwareBuffer();
    bool Is3D() const { return m_p3DBuffer != nullptr; }
    float GetDuration() const { return m_duration; }

    HRESULT PlayBuffer(bool looped);
    HRESULT PlayTimes(int count);
    HRESULT Stop();
    bool IsPlaying();
    // 3-D sounds only, for a time below the duration.
    HRESULT SetCurrentTime(float seconds);
    // -1 without 3-D control.
    float GetCurrentTime();

    HRESULT SetVolume(int volume);
    int GetVolume();
    HRESULT SetVolumeRange(int top);
    void SetVolumeBounds(int low, int high);
    HRESULT ToggleMute();
    HRESULT SetFrequency(DWORD hertz);
    DWORD GetFrequency();
    DWORD GetInitialFrequency() const { return m_initialFrequency; }

    // Positions and velocities in scene axes.
    void SetPosition(const D3DXVECTOR3& position);
    D3DXVECTOR3 GetPosition();
    HRESULT SetVelocity(const D3DXVECTOR3& velocity);
    D3DXVECTOR3 GetVelocity();
    void SetConeAngles(DWORD insideDegrees, DWORD outsideDegrees);
    HRESULT SetObjectProperties(float minDistance, float maxDistance);
    HRESULT SetObjectProperties(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float minDistance,
                                float maxDistance);
    void SetObjectProperties(const DS3DBUFFER& parameters);
    void GetObjectProperties(DS3DBUFFER& parameters);
    void GetMinMaxDistance(float& minDistance, float& maxDistance) const;

    // Null is ignored; a sound stops following with DetachObject.
    void AttachToObject(Object* object);
    void DetachObject() { m_pAttachedObject = nullptr; }
    Object* GetAttachedObject() const { return m_pAttachedObject; }
    HRESULT UpdatePosition();
    // Once a frame: follows the attached object and starts the next of counted plays.
    void Update();

    static void UpdateAll();
    static void ToggleMuteAll();
    static void UpdateAllPositions();
    static SoundObject* FindByObject(const Object* object);
    static const std::vector<SoundObject*>& GetSoundList();

private:
    HRESULT ApplyParameters(const char* failureFormat);
    void Set3DPosition(const D3DXVECTOR3& position);

    IDirectSoundBuffer* m_pBuffer = nullptr;
    IDirectSound3DBuffer* m_p3DBuffer = nullptr;
    DS3DBUFFER m_params{};
    DWORD m_bufferBytes = 0;
    float m_duration = 0.0f;
    std::unique_ptr<CSoundRead> m_pReader;
    std::string m_name;
    // Where the sound came from, to refill a restored buffer.
    WORD m_resourceId = 0;
    std::string m_source;
    int m_volumeLow = 0;
    int m_volumeHigh = 100;
    int m_volume = 100;
    bool m_muted = false;
    int m_playsRemaining = 0;
    bool m_looped = false;
    bool m_playing = false;
    D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    Object* m_pAttachedObject = nullptr;
    DWORD m_initialFrequency = 0;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
};

// Set by the application before it loads its sounds; null when none.
extern SoundObject::CLoadingProgressHandler* g_pSoundLoadingProgressHandler;
