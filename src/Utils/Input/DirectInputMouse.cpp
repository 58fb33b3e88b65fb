/*
 * Reads the system mouse through DirectInput 8 and adds its movements up into running totals. The
 * mouse and the DirectInput object are each a shared instance made on first request, and
 * constructing a mouse requests the DirectInput object too. A failed creation leaves an empty
 * pointer, after which the device calls return E_FAIL and the totals stand still. The device needs
 * a data format and then Acquire before Update can read it; the constructor sets the format only
 * when asked and does not acquire.
 */
#include "Engine/Utils/Input/DirectInputMouse.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32.h"

namespace {

// The one place the instance lives; the three static accessors all go through it, and it is built
// on first use.
std::unique_ptr<DirectInputObject>& DirectInputSlot()
{
    static std::unique_ptr<DirectInputObject> instance;
    return instance;
}

std::unique_ptr<DirectInputMouse>& MouseSlot()
{
    static std::unique_ptr<DirectInputMouse> instance;
    return instance;
}

} // namespace

// On failure the object still exists with an empty interface. GetInstance then keeps returning it
// and does not try again.
DirectInputObject::DirectInputObject()
{
    void* object = nullptr;
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                  nullptr))) {
        LogPrintf("Failed to create DirectInput8\n");
        return;
    }
    // DirectInput8Create returns the interface with a reference already counted for the caller,
    // and m_pInterface takes that one over.
    m_pInterface = ComReference<IDirectInput8>::Adopt(static_cast<IDirectInput8*>(object));
}

DirectInputObject& DirectInputObject::GetInstance()
{
    auto& slot = DirectInputSlot();
    if (!slot)
        slot = std::make_unique<DirectInputObject>();
    return *slot;
}

// Creates nothing: the result is null until GetInstance has run or an instance has been set.
DirectInputObject* DirectInputObject::GetInstancePointer()
{
    return DirectInputSlot().get();
}

// Destroys the previous instance, so references obtained earlier from GetInstance become invalid.
// Passing null makes the next GetInstance build a new one.
void DirectInputObject::SetInstance(std::unique_ptr<DirectInputObject> instance)
{
    DirectInputSlot() = std::move(instance);
}

DirectInputMouse::DirectInputMouse(bool setDataFormat)
{
    IDirectInput8* input = DirectInputObject::GetInstance().GetInterface();
    if (input == nullptr)
        return;
    if (FAILED(input->CreateDevice(GUID_SysMouse, m_pDevice.Receive(), nullptr)))
        m_pDevice.Reset();
    if (m_pDevice && setDataFormat)
        SetDataFormat(&c_dfDIMouse);
}

DirectInputMouse::~DirectInputMouse()
{
    ReleaseDevice();
}

void DirectInputMouse::ReleaseDevice()
{
    m_pDevice.Reset();
}

HRESULT DirectInputMouse::SetDataFormat(LPCDIDATAFORMAT format)
{
    return m_pDevice ? m_pDevice->SetDataFormat(format) : E_FAIL;
}

HRESULT DirectInputMouse::GetDeviceState(DIMOUSESTATE* state)
{
    return m_pDevice ? m_pDevice->GetDeviceState(sizeof(DIMOUSESTATE), state) : E_FAIL;
}

HRESULT DirectInputMouse::Acquire()
{
    return m_pDevice ? m_pDevice->Acquire() : E_FAIL;
}

// The standard mouse format reports relative axes, the movement since the last read, so the values
// are added: reads of 5 and then -2 bring x to 3. When a read fails, the totals and the last state
// keep their values.
const DirectInputMouse::Totals& DirectInputMouse::Update()
{
    DIMOUSESTATE state{};
    if (GetDeviceState(&state) == DI_OK) {
        m_Totals.x += state.lX;
        m_Totals.y += state.lY;
        m_Totals.wheel += state.lZ;
        m_LastState = state;
    }
    return m_Totals;
}

DirectInputMouse& DirectInputMouse::GetInstance()
{
    auto& slot = MouseSlot();
    if (!slot)
        slot = std::make_unique<DirectInputMouse>();
    return *slot;
}

DirectInputMouse* DirectInputMouse::GetInstancePointer()
{
    return MouseSlot().get();
}

void DirectInputMouse::SetInstance(std::unique_ptr<DirectInputMouse> instance)
{
    MouseSlot() = std::move(instance);
}
