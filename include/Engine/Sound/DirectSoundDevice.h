// The process-wide DirectSound 8 device of the renderer, its primary buffer and the
// 3-D listener of that primary buffer. Opened once on the main window when the
// application sets up its sounds, released in its final clean-up; main thread only.
//
// Vectors handed to the listener are in scene axes (z up) and are stored with y and z
// exchanged, in DirectSound's axes.
#pragma once

#include "Platform/DirectSound.h"
#include "Platform/Win32.h"

#include <string>

// Opens the device, the primary buffer (44,100 Hz 16-bit stereo) and the listener.
// Each failure is logged and returned at once; what was made before it stays.
HRESULT InitDirectSound(HWND window);
// Restores the saved primary volume when muted, releases the primary buffer, the
// listener and the device (each after its log line), then CoUninitialize. Returns 0.
HRESULT ReleaseDirectSound();

// The device; null until InitDirectSound succeeds and after ReleaseDirectSound.
IDirectSound8* GetDirectSound();
IDirectSoundBuffer* GetDirectSoundPrimaryBuffer();
// Secondary 3-D buffers are not created while this is null.
IDirectSound3DListener* GetDirectSoundListener();
// The caps copied at open (zero before); their secondary sample rates bound every
// frequency change of a sound.
const DSCAPS& GetSoundDeviceCaps();

// E_FAIL without listener, else the listener's call (DS3D_IMMEDIATE); the value is
// kept in the listener record also when the call fails.
HRESULT SetRolloffFactor(float rolloffFactor);
HRESULT SetDistanceFactor(float metresPerUnit);
// 0 without listener or when the call fails.
float GetDistanceFactor();
// Applies position, velocity, front and top (three floats each, scene axes) and the
// Doppler factor to the listener at once; E_FAIL without listener.
HRESULT SetSoundListener(const float* position, const float* velocity, const float* front, const float* top,
                         float dopplerFactor);

// Sets dwSize and reads the device's caps into `caps` when the device exists.
DSCAPS& GetSoundDeviceBufferCaps(DSCAPS& caps);
// The text of the device's speaker configuration; "unknown speaker config" without
// device, on failure and for values outside the table.
std::string GetSoundDeviceSpeakerConfig();
// Mutes the primary buffer or gives it back its saved volume.
void ToggleMutePrimaryBuffer();
