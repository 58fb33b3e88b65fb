// DirectInput 8 with one device: the system mouse.
//
// There is no mouse driver behind the layer: the movement the mouse reports comes from
// Platform::SystemMouse, which tests (or an input source) script. The device reports
// relative movement: each GetDeviceState hands out the movement since the previous one.
#pragma once

#include "Platform/Types.h"

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DI_NOEFFECT = S_FALSE;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);

inline constexpr IID IID_IDirectInput8A{
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
inline constexpr IID IID_IDirectInputDevice8A{
    0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
inline constexpr GUID GUID_SysMouse{
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The state of the mouse in the c_dfDIMouse format: movement since the last read and
// the buttons (0x80 while down; left, right, middle, fourth).
struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const void* rgodf;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

inline constexpr DWORD DIDF_RELAXIS = 0x2;
// The mouse's format: relative axes into a DIMOUSESTATE.
extern const DIDATAFORMAT c_dfDIMouse;

struct IDirectInputDevice8A : IUnknown {
    // DIERR_INVALIDPARAM for a format the device cannot fill; the format is fixed
    // while the device is acquired.
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT lpdf) = 0;
    // DI_NOEFFECT when already acquired; DIERR_INVALIDPARAM before a data format.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // DIERR_NOTACQUIRED until Acquire; DIERR_INVALIDPARAM when cbData is not the
    // size of the data format.
    virtual HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) = 0;
};
using IDirectInputDevice8 = IDirectInputDevice8A;
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8A*;

struct IDirectInput8A : IUnknown {
    // GUID_SysMouse is the only device; others give DIERR_DEVICENOTREG.
    virtual HRESULT CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8A* lplpDirectInputDevice,
                                 LPUNKNOWN pUnkOuter) = 0;
};
using IDirectInput8 = IDirectInput8A;
using LPDIRECTINPUT8A = IDirectInput8A*;
using LPDIRECTINPUT8 = IDirectInput8A*;

// DIERR_OLDDIRECTINPUTVERSION for a version other than 0x0800, DIERR_NOINTERFACE for
// an interface other than IID_IDirectInput8A, E_FAIL while the test switch below says
// DirectInput is missing.
HRESULT DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut,
                           LPUNKNOWN punkOuter);

namespace Platform::SystemMouse {

// Movement (and wheel) the mouse makes; it adds up until a device reads it.
void Move(LONG dx, LONG dy, LONG wheel = 0);
// Button 0 left, 1 right, 2 middle, 3 the fourth; others are ignored.
void SetButton(int button, bool down);
// DirectInput8Create fails while set (a system without DirectInput).
void SetDirectInputMissing(bool missing);
// No pending movement, every button up, DirectInput present.
void Reset();

} // namespace Platform::SystemMouse
