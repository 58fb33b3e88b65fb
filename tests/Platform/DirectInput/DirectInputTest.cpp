/*
 * Drives an emulated DirectInput mouse with scripted movement and checks the order a caller has to
 * keep: create, set the data format, acquire, then read. Movement and button state live in the
 * process-wide SystemMouse, so the fixture resets it on both sides of a test. The remaining tests
 * confirm that calls out of order or with unsuitable arguments are refused.
 */
#include "Platform/DirectInput/DirectInput.h"

#include <gtest/gtest.h>

namespace {

class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::SystemMouse::Reset(); }
    void TearDown() override
    {
        // The device goes before the DirectInput object that created it. Both may be null, as one
        // test never calls CreateMouse.
        if (m_device != nullptr)
            m_device->Release();
        if (m_input != nullptr)
            m_input->Release();
        Platform::SystemMouse::Reset();
    }

    void CreateMouse()
    {
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&m_input), nullptr),
                  DI_OK);
        ASSERT_EQ(m_input->CreateDevice(GUID_SysMouse, &m_device, nullptr), DI_OK);
    }

    // Passes the exact structure size, which GetDeviceState checks, and leaves the result to the
    // caller.
    HRESULT Read(DIMOUSESTATE& state) { return m_device->GetDeviceState(sizeof(state), &state); }

    IDirectInput8A* m_input = nullptr;
    IDirectInputDevice8A* m_device = nullptr;
};

TEST_F(DirectInputTest, ReportsScriptedMovementOnlyAfterAcquire)
{
    CreateMouse();
    ASSERT_EQ(m_device->SetDataFormat(&c_dfDIMouse), DI_OK);
    DIMOUSESTATE state{};
    // This movement comes before Acquire and must be lost: the first good read gives an x of 4,
    // not 9.
    Platform::SystemMouse::Move(5, 5);
    EXPECT_EQ(Read(state), DIERR_NOTACQUIRED);

    ASSERT_EQ(m_device->Acquire(), DI_OK);
    EXPECT_EQ(m_device->Acquire(), DI_NOEFFECT);
    // Moves add up until they are read: x is 3 + 1 = 4, y is -4 + 1 = -3, and the wheel stays at
    // 120.
    Platform::SystemMouse::Move(3, -4, 120);
    Platform::SystemMouse::Move(1, 1);
    Platform::SystemMouse::SetButton(1, true);
    ASSERT_EQ(Read(state), DI_OK);
    EXPECT_EQ(state.lX, 4);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[0], 0);
    // A pressed button sets the high bit of its byte.
    EXPECT_EQ(state.rgbButtons[1], 0x80);

    // The movement is relative: a second read without movement reports none.
    ASSERT_EQ(Read(state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);

    ASSERT_EQ(m_device->Unacquire(), DI_OK);
    EXPECT_EQ(Read(state), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, RefusesWrongFormatsSizesAndDevices)
{
    CreateMouse();
    EXPECT_EQ(m_device->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    DIDATAFORMAT keyboardSized = c_dfDIMouse;
    // The format's data size has to match the mouse state, so 256 bytes is refused.
    keyboardSized.dwDataSize = 256;
    EXPECT_EQ(m_device->SetDataFormat(&keyboardSized), DIERR_INVALIDPARAM);
    ASSERT_EQ(m_device->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(m_device->Acquire(), DI_OK);
    // The format is fixed while the device is acquired, even when the same one is passed again.
    EXPECT_EQ(m_device->SetDataFormat(&c_dfDIMouse), DIERR_ACQUIRED);
    // DIMOUSESTATE takes 16 bytes, three LONGs and four button bytes, so eight is too small.
    BYTE small[8] = {};
    EXPECT_EQ(m_device->GetDeviceState(sizeof(small), small), DIERR_INVALIDPARAM);

    IDirectInputDevice8A* other = nullptr;
    constexpr GUID kKeyboard{0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    EXPECT_EQ(m_input->CreateDevice(kKeyboard, &other, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DirectInputTest, CreationChecksVersionInterfaceAndPresence)
{
    // Starts as a non-null value so that the null check proves the failed call wrote to it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &object, nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IUnknown, &object, nullptr),
              DIERR_NOINTERFACE);
    // This switch outlives the test body; the Reset in TearDown turns it off again.
    Platform::SystemMouse::SetDirectInputMissing(true);
    EXPECT_TRUE(
        FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr)));
    EXPECT_EQ(object, nullptr);
}

} // namespace
