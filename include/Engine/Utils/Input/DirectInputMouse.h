// The system mouse read through DirectInput 8, with the movement summed since creation.
//
// One process-wide DirectInput object and one mouse, both created on first use. Without
// DirectInput or without the device the totals never change. No cooperative level is
// set; the application acquires the device after creating its own device.
#pragma once

#include "Engine/Utils/ComReference.h"
#include "Platform/DirectInput/DirectInput.h"

#include <cstdint>
#include <memory>

// The process-wide IDirectInput8 (none when DirectInput8Create failed).
class DirectInputObject {
public:
    DirectInputObject();
    DirectInputObject(const DirectInputObject&) = delete;
    DirectInputObject& operator=(const DirectInputObject&) = delete;

    IDirectInput8* GetInterface() const { return m_pInterface.Get(); }

    // Created on first use.
    static DirectInputObject& GetInstance();
    // The current instance or null.
    static DirectInputObject* GetInstancePointer();
    // Destroys the previous instance; null leaves none (the next GetInstance creates one).
    static void SetInstance(std::unique_ptr<DirectInputObject> instance);

private:
    ComReference<IDirectInput8> m_pInterface;
};

class DirectInputMouse {
public:
    struct Totals {
        int32_t x = 0;
        int32_t y = 0;
        int32_t wheel = 0;
        int32_t spare = 0;
    };

    // Creates the device of the system mouse; with setDataFormat also sets c_dfDIMouse.
    explicit DirectInputMouse(bool setDataFormat = true);
    ~DirectInputMouse();
    DirectInputMouse(const DirectInputMouse&) = delete;
    DirectInputMouse& operator=(const DirectInputMouse&) = delete;

    // Reads the device state; on DI_OK adds the movement to the totals. Returns the
    // totals also when nothing was read.
    const Totals& Update();
    const Totals& GetTotals() const { return m_Totals; }
    // The buttons of the last successful read (0x80 while down).
    const BYTE* GetButtons() const { return m_LastState.rgbButtons; }

    IDirectInputDevice8* GetDevice() const { return m_pDevice.Get(); }
    HRESULT SetDataFormat(LPCDIDATAFORMAT format);
    // E_FAIL without a device.
    HRESULT GetDeviceState(DIMOUSESTATE* state);
    // The application's acquisition after device creation; E_FAIL without a device.
    HRESULT Acquire();
    void ReleaseDevice();

    static DirectInputMouse& GetInstance();
    static DirectInputMouse* GetInstancePointer();
    static void SetInstance(std::unique_ptr<DirectInputMouse> instance);

private:
    ComReference<IDirectInputDevice8> m_pDevice;
    Totals m_Totals;
    DIMOUSESTATE m_LastState{};
};
