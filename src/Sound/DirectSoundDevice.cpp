/*
 * Owns the process's DirectSound device, its primary buffer and the 3-D listener, and offers
 * functions to set them up, query, mute and release them. The functions share one DeviceState
 * reached through State(). InitDirectSound must come first: until then the getters return null and
 * the listener setters fail. Listener settings are mirrored in a record that SetSoundListener
 * sends as a whole, so the single-value setters update it as well. ReleaseDirectSound undoes the
 * setup and clears the pointers.
 */
#include "Engine/Sound/DirectSoundDevice.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <utility>

namespace {

// The pointers are owned references, null before setup and after release. listenerRecord holds the
// listener settings last requested, and savedPrimaryVolume the level that unmuting returns to.
struct DeviceState {
    IDirectSound8* device = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    DSCAPS caps{};
    DS3DLISTENER listenerRecord{};
    LONG savedPrimaryVolume = 0;
    bool primaryMuted = false;
    // Secondary buffers are made without DSBCAPS_LOCSOFTWARE, so the device may mix
    // them in hardware.
    bool hardwareMixingAllowed = false;
};

// The state is constructed on the first call, so it does not depend on the order in which static
// objects of other files are initialized.
DeviceState& State()
{
    static DeviceState state;
    return state;
}

// The listener can be queried only from a primary buffer with 3-D control, and muting needs volume
// control.
constexpr DWORD kPrimaryFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;

// The caps flags InitDirectSound describes, in the order of its log.
constexpr std::pair<DWORD, const char*> kCapsLines[] = {
    {DSCAPS_EMULDRIVER, "  is being emulated through the waveform-audio functions\n"},
    {DSCAPS_PRIMARY16BIT, "  supports primary sound buffers with 16-bit samples\n"},
    {DSCAPS_PRIMARYSTEREO, "  supports stereo primary buffers\n"},
    {DSCAPS_SECONDARY16BIT, "  supports hardware-mixed secondary sound buffers with 16-bit samples\n"},
    {DSCAPS_SECONDARYSTEREO, "  supports hardware-mixed stereo secondary buffers\n"},
};

// Indexed by the DirectSound speaker value, from direct output at 0 to 7.1 at 7, so the order must
// not change. The stereo text ends in a line break because an arc text may follow it.
constexpr const char* kSpeakerTexts[] = {
    "The audio is passed through directly, without being configured for speakers.",
    "The audio is played through headphones.",
    "The audio is played through a single speaker.",
    "The audio is played through quadraphonic speakers.",
    "The audio is played through stereo speakers.\n",
    "The audio is played through surround speakers.",
    "The audio is played through a speaker arrangement of five surround speakers with a subwoofer.",
    "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer.",
};

// Looked up for stereo alone.
constexpr std::pair<DWORD, const char*> kStereoGeometryTexts[] = {
    {DSSPEAKER_GEOMETRY_WIDE, "The speakers are directed over an arc of 20 degrees."},
    {DSSPEAKER_GEOMETRY_NARROW, "The speakers are directed over an arc of 10 degrees."},
    {DSSPEAKER_GEOMETRY_MIN, "The speakers are directed over an arc of 5 degrees."},
    {DSSPEAKER_GEOMETRY_MAX, "The speakers are directed over an arc of 180 degrees."},
};

constexpr const char* kUnknownSpeakerConfig = "unknown speaker config";

// Scene axes have y and z exchanged against DirectSound's.
D3DVECTOR ToDirectSoundAxes(const float* vector)
{
    // For example (1, 2, 3) becomes (1, 3, 2). The exchange is its own inverse.
    return {vector[0], vector[2], vector[1]};
}

// Called by DirectSoundEnumerate once for each device; returning TRUE asks for the next one.
BOOL LogSoundDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID)
{
    LogPrintf(" Sound device: %s\n", description);
    LogPrintf(" Device module: %s\n", module);
    return TRUE;
}

void LogDeviceParameters(const DSCAPS& caps)
{
    LogPrintf(" Sound device parameters:\n");
    for (const auto& [flag, text] : kCapsLines) {
        if ((caps.dwFlags & flag) != 0)
            LogPrintf("%s", text);
    }
    LogPrintf("  supports sample rates from %u Hz to %u Hz\n", caps.dwMinSecondarySampleRate,
              caps.dwMaxSecondarySampleRate);
    LogPrintf("  number of unallocated static buffers %u\n", caps.dwFreeHwMixingStaticBuffers);
    LogPrintf("  maximum number of static buffers %u\n", caps.dwMaxHwMixingStaticBuffers);
    LogPrintf("  number of unallocated 3-D buffers %u\n", caps.dwFreeHw3DStaticBuffers);
    LogPrintf("  maximum number of static 3-D buffers %u\n", caps.dwMaxHw3DStaticBuffers);
    // This text comes from the device and not from caps, so the device must exist by now;
    // InitDirectSound logs after creating it.
    LogPrintf("%s\n", GetSoundDeviceSpeakerConfig().c_str());
}

// Tries with volume control first and falls back to a buffer without it, so sound still works
// where the control is refused. Returns the result of the last attempt.
HRESULT CreatePrimaryBuffer(DeviceState& state)
{
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = kPrimaryFlags;
    HRESULT hr = state.device->CreateSoundBuffer(&description, &state.primary, nullptr);
    if (SUCCEEDED(hr))
        return hr;
    LogPrintf("  InitDirectSound error: CreateSoundBuffer with DSBCAPS_CTRLVOLUME returned %s\n",
              DXGetErrorStringA(hr));
    description.dwFlags = kPrimaryFlags & ~DSBCAPS_CTRLVOLUME;
    hr = state.device->CreateSoundBuffer(&description, &state.primary, nullptr);
    if (FAILED(hr))
        LogPrintf("  InitDirectSound error: CreateSoundBuffer returned %s\n", DXGetErrorStringA(hr));
    return hr;
}

HRESULT SetPrimaryFormat(DeviceState& state)
{
    // The sizes follow from each other: 2 channels of 16 bits make 4 bytes a block, and 44100
    // blocks make 176400 bytes a second. Change them together.
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    format.wBitsPerSample = 16;
    const HRESULT hr = state.primary->SetFormat(&format);
    if (FAILED(hr))
        LogPrintf("  InitDirectSound error: SetFormat returned %s\n", DXGetErrorStringA(hr));
    return hr;
}

// Takes the pointer by reference to clear it, which makes a second release harmless and silent.
template <typename Interface> void ReleaseLogged(Interface*& pointer, const char* line)
{
    if (pointer == nullptr)
        return;
    LogPrintf("%s", line);
    pointer->Release();
    pointer = nullptr;
}

} // namespace

// Each step needs the one before it. A failure returns at once and leaves what was already created
// in the state, where ReleaseDirectSound can find it.
HRESULT InitDirectSound(HWND window)
{
    DeviceState& state = State();
    state.hardwareMixingAllowed = true;
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        LogPrintf("  InitDirectSound error: CoInitialize returned %s\n", DXGetErrorStringA(hr));
        return hr;
    }
    DirectSoundEnumerate(LogSoundDevice, nullptr);
    hr = DirectSoundCreate8(nullptr, &state.device, nullptr);
    if (FAILED(hr)) {
        LogPrintf("  InitDirectSound error: DirectSoundCreate8 returned %s\n", DXGetErrorStringA(hr));
        return hr;
    }
    GetSoundDeviceBufferCaps(state.caps);
    LogDeviceParameters(state.caps);
    // DirectSound lets an application set the primary format only at priority level or above, so
    // this comes before SetPrimaryFormat.
    hr = state.device->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(hr)) {
        LogPrintf("  InitDirectSound error: SetCooperativeLevel returned %s\n", DXGetErrorStringA(hr));
        return hr;
    }
    hr = CreatePrimaryBuffer(state);
    if (FAILED(hr))
        return hr;
    hr = state.primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&state.listener));
    if (FAILED(hr)) {
        LogPrintf("  InitDirectSound error: QueryInterface( IID_IDirectSound3DListener8 ) returned %s\n",
                  DXGetErrorStringA(hr));
        return hr;
    }
    // DirectSound rejects the record unless its size is filled in. Reading the defaults first
    // matters because SetSoundListener sends every field, also the rolloff and distance factors it
    // does not set itself.
    state.listenerRecord.dwSize = sizeof(DS3DLISTENER);
    state.listener->GetAllParameters(&state.listenerRecord);
    hr = SetPrimaryFormat(state);
    if (FAILED(hr))
        return hr;
    // Read once, here; ToggleMutePrimaryBuffer and ReleaseDirectSound return to this level.
    state.primary->GetVolume(&state.savedPrimaryVolume);
    return S_OK;
}

HRESULT ReleaseDirectSound()
{
    DeviceState& state = State();
    // The volume goes back before the buffer is released, as it can no longer be reached
    // afterwards.
    if (state.primaryMuted && state.primary != nullptr) {
        state.primary->SetVolume(state.savedPrimaryVolume);
        state.primaryMuted = false;
    }
    ReleaseLogged(state.primary, " Release g_pDSBPrimary\n");
    ReleaseLogged(state.listener, " Release g_pDSListener\n");
    ReleaseLogged(state.device, " Release g_pDS\n");
    // Balances CoInitialize and comes last, after the interfaces are gone.
    CoUninitialize();
    return 0;
}

IDirectSound8* GetDirectSound()
{
    return State().device;
}

IDirectSoundBuffer* GetDirectSoundPrimaryBuffer()
{
    return State().primary;
}

IDirectSound3DListener* GetDirectSoundListener()
{
    return State().listener;
}

const DSCAPS& GetSoundDeviceCaps()
{
    return State().caps;
}

HRESULT SetRolloffFactor(float rolloffFactor)
{
    DeviceState& state = State();
    if (state.listener == nullptr)
        return E_FAIL;
    const HRESULT hr = state.listener->SetRolloffFactor(rolloffFactor, DS3D_IMMEDIATE);
    if (FAILED(hr))
        LogPrintf("  SetRolloffFactor error: SetRolloffFactor returned %s\n", DXGetErrorStringA(hr));
    // Recorded even when the call failed, so the next SetSoundListener sends this factor again.
    state.listenerRecord.flRolloffFactor = rolloffFactor;
    return hr;
}

HRESULT SetDistanceFactor(float metresPerUnit)
{
    DeviceState& state = State();
    if (state.listener == nullptr)
        return E_FAIL;
    const HRESULT hr = state.listener->SetDistanceFactor(metresPerUnit, DS3D_IMMEDIATE);
    if (FAILED(hr))
        LogPrintf("  SetDistanceFactor error: SetDistanceFactor returned %s\n", DXGetErrorStringA(hr));
    // Without this, the next SetSoundListener would put the old factor back.
    state.listenerRecord.flDistanceFactor = metresPerUnit;
    return hr;
}

// Asks the listener and not the record. Zero stands for no listener or a failed query, so check it
// before dividing.
float GetDistanceFactor()
{
    DeviceState& state = State();
    if (state.listener == nullptr)
        return 0.0f;
    float factor = 0.0f;
    const HRESULT hr = state.listener->GetDistanceFactor(&factor);
    if (FAILED(hr)) {
        LogPrintf("  GetDistanceFactor error: GetDistanceFactor returned %s\n", DXGetErrorStringA(hr));
        return 0.0f;
    }
    return factor;
}

HRESULT SetSoundListener(const float* position, const float* velocity, const float* front, const float* top,
                         float dopplerFactor)
{
    DeviceState& state = State();
    // The record is filled before the listener is checked, so it holds the values even when E_FAIL
    // follows. All fields then go to DirectSound in one call and take effect together.
    state.listenerRecord.vPosition = ToDirectSoundAxes(position);
    state.listenerRecord.vVelocity = ToDirectSoundAxes(velocity);
    state.listenerRecord.vOrientFront = ToDirectSoundAxes(front);
    state.listenerRecord.vOrientTop = ToDirectSoundAxes(top);
    state.listenerRecord.flDopplerFactor = dopplerFactor;
    if (state.listener == nullptr)
        return E_FAIL;
    return state.listener->SetAllParameters(&state.listenerRecord, DS3D_IMMEDIATE);
}

DSCAPS& GetSoundDeviceBufferCaps(DSCAPS& caps)
{
    // GetCaps requires the size to be set. Without a device this is the one field written, and the
    // rest of the caller's record stays as it was.
    caps.dwSize = sizeof(DSCAPS);
    IDirectSound8* device = State().device;
    if (device != nullptr) {
        const HRESULT hr = device->GetCaps(&caps);
        if (FAILED(hr))
            LogPrintf("  GetSoundDeviceBufferCaps error: GetCaps returned %s\n", DXGetErrorStringA(hr));
    }
    return caps;
}

std::string GetSoundDeviceSpeakerConfig()
{
    IDirectSound8* device = State().device;
    if (device == nullptr)
        return kUnknownSpeakerConfig;
    DWORD config = 0;
    const HRESULT hr = device->GetSpeakerConfig(&config);
    if (FAILED(hr)) {
        LogPrintf("  GetSoundDeviceSpeakerConfig error: GetSpeakerConfig returned %s\n",
                  DXGetErrorStringA(hr));
        return kUnknownSpeakerConfig;
    }
    // One value packs both parts: 0x00140004 holds 4 for stereo in its low byte and 20, the wide
    // geometry, in its third byte.
    const DWORD speakers = DSSPEAKER_CONFIG(config);
    // Guards the table against speaker values beyond its eight texts.
    if (speakers >= std::size(kSpeakerTexts))
        return kUnknownSpeakerConfig;
    std::string text = kSpeakerTexts[speakers];
    if (speakers == DSSPEAKER_STEREO) {
        // A geometry not in the table, such as none being set, adds nothing to the stereo text.
        for (const auto& [geometry, arc] : kStereoGeometryTexts) {
            if (DSSPEAKER_GEOMETRY(config) == geometry)
                text += arc;
        }
    }
    return text;
}

void ToggleMutePrimaryBuffer()
{
    DeviceState& state = State();
    if (state.primary == nullptr)
        return;
    if (state.primaryMuted) {
        state.primary->SetVolume(state.savedPrimaryVolume);
        state.primaryMuted = false;
    } else {
        // The saved level is not read again here, so unmuting returns to the level found at setup.
        state.primary->SetVolume(DSBVOLUME_MIN);
        state.primaryMuted = true;
    }
}
