/*
 * Answers the DirectInput 8 mouse interfaces from a scripted mouse. Calls in Platform::SystemMouse
 * add movement and set buttons in one shared, locked record, and GetDeviceState copies that record
 * out and clears the movement. DirectInput8Create gives the object whose CreateDevice makes mouse
 * devices. A device must be given its data format and then be acquired before it can be read.
 */
#include "Platform/DirectInput/DirectInput.h"
#include "Platform/Win32/Com.h"

#include <cstring>
#include <mutex>

// The seven objects are three axes and four buttons. The object table is null, since SetDataFormat
// looks only at the data size.
const DIDATAFORMAT c_dfDIMouse{sizeof(DIDATAFORMAT), 24, DIDF_RELAXIS, sizeof(DIMOUSESTATE), 7, nullptr};

namespace {

constexpr int kButtonCount = 4;
// DirectInput marks a pressed button by the high bit, so readers test it with & 0x80.
constexpr BYTE kButtonDown = 0x80;

// What the scripted mouse has done and not yet been read. Every device reads the same
// mouse, as all devices of GUID_SysMouse share the system's pointer.
struct MouseScript {
    std::mutex lock;
    LONG dx = 0;
    LONG dy = 0;
    LONG wheel = 0;
    BYTE buttons[kButtonCount] = {};
    bool directInputMissing = false;
};

MouseScript& Script()
{
    // Built on first use, and the language makes that first call safe between threads.
    static MouseScript script;
    return script;
}

class SystemMouseDevice final : public Platform::RefCounted<IDirectInputDevice8A> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_IDirectInputDevice8A, ppvObject);
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT lpdf) override
    {
        if (lpdf == nullptr || lpdf->dwDataSize != sizeof(DIMOUSESTATE))
            return DIERR_INVALIDPARAM;
        // The format cannot change under an acquired device; the caller must unacquire it first.
        if (m_acquired)
            return DIERR_ACQUIRED;
        m_formatSet = true;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        if (!m_formatSet)
            return DIERR_INVALIDPARAM;
        // Returns before the clearing below, so acquiring twice does not lose pending movement.
        if (m_acquired)
            return DI_NOEFFECT;
        m_acquired = true;
        // Movement from before the acquisition is not this device's to report.
        MouseScript& script = Script();
        std::lock_guard guard(script.lock);
        // The movement is shared, so this drops it for other devices too. Buttons are kept because
        // they are a state: one held down before the call still reads as down.
        script.dx = script.dy = script.wheel = 0;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!m_acquired)
            return DI_NOEFFECT;
        // The format stays set, so the device can be acquired again without SetDataFormat.
        m_acquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) override
    {
        if (!m_acquired)
            return DIERR_NOTACQUIRED;
        if (lpvData == nullptr || cbData != sizeof(DIMOUSESTATE))
            return DIERR_INVALIDPARAM;
        MouseScript& script = Script();
        std::lock_guard guard(script.lock);
        DIMOUSESTATE state{script.dx, script.dy, script.wheel, {}};
        std::memcpy(state.rgbButtons, script.buttons, sizeof(state.rgbButtons));
        // Axes are relative, so each read uses up the movement: after Move(3, 0, 0) and Move(2,
        // -1, 0) one read gives 5 and -1, and the next gives 0 and 0. Copying and clearing under
        // one lock means no Move in between is lost.
        script.dx = script.dy = script.wheel = 0;
        std::memcpy(lpvData, &state, sizeof(state));
        return DI_OK;
    }

private:
    bool m_formatSet = false;
    bool m_acquired = false;
};

class DirectInput final : public Platform::RefCounted<IDirectInput8A> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_IDirectInput8A, ppvObject);
    }

    HRESULT CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN pUnkOuter) override
    {
        if (device == nullptr)
            return E_POINTER;
        *device = nullptr;
        // The output is already null here, so failures from this point on leave no stale pointer
        // with the caller.
        if (pUnkOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        if (!(rguid == GUID_SysMouse))
            return DIERR_DEVICENOTREG;
        *device = new SystemMouseDevice;
        return DI_OK;
    }
};

} // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut, LPUNKNOWN punkOuter)
{
    if (ppvOut == nullptr)
        return E_POINTER;
    *ppvOut = nullptr;
    if (punkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (dwVersion != DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (!(riidltf == IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    {
        MouseScript& script = Script();
        std::lock_guard guard(script.lock);
        // Only creation fails; objects made before the switch was set go on working.
        if (script.directInputMissing)
            return E_FAIL;
    }
    *ppvOut = static_cast<IDirectInput8A*>(new DirectInput);
    return DI_OK;
}

namespace Platform::SystemMouse {

void Move(LONG dx, LONG dy, LONG wheel)
{
    MouseScript& script = Script();
    std::lock_guard guard(script.lock);
    // Movement adds up until a device reads it or is acquired, so several calls between reads
    // arrive as one sum.
    script.dx += dx;
    script.dy += dy;
    script.wheel += wheel;
}

void SetButton(int button, bool down)
{
    // An index outside 0 to 3 is ignored, which keeps the write inside the array.
    if (button < 0 || button >= kButtonCount)
        return;
    MouseScript& script = Script();
    std::lock_guard guard(script.lock);
    script.buttons[button] = down ? kButtonDown : 0;
}

void SetDirectInputMissing(bool missing)
{
    MouseScript& script = Script();
    std::lock_guard guard(script.lock);
    script.directInputMissing = missing;
}

void Reset()
{
    // Clears the shared script only. Devices keep their format and stay acquired, so they read a
    // still mouse with no button down.
    MouseScript& script = Script();
    std::lock_guard guard(script.lock);
    script.dx = script.dy = script.wheel = 0;
    std::memset(script.buttons, 0, sizeof(script.buttons));
    script.directInputMissing = false;
}

} // namespace Platform::SystemMouse
