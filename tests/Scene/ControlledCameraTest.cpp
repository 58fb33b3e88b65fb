/*
 * Checks how the controlled camera picks its start state, turns key and mouse input into motion
 * and keeps its ten saved records, with simulated input in place of real devices. The camera,
 * mouse and DirectInput objects are process-wide instances, so the fixture drops them around each
 * test and works in a temporary folder that receives the state file. Records, a source camera or a
 * missing DirectInput are arranged before the first GetInstance call, because the start state is
 * taken there. The input tests go through MoveOnce, which runs one tick and returns the
 * displacement.
 */
#include "Engine/Scene/ControlledCamera.h"
#include "Engine/Utils/Input/DirectInputMouse.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Each test runs in a fresh working folder (the state file lives there) with a fresh,
// acquired mouse, no keys down and no camera instance.
class ControlledCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
        FreshMouse();
    }

    void TearDown() override
    {
        // The camera goes first, while the working folder is still the temporary one, because its
        // destruction writes the state file there. Restoring the folder last also means that the
        // process has left m_Folder before the fixture destroys it.
        CControlledCamera::SetInstance(nullptr);
        DirectInputMouse::SetInstance(nullptr);
        DirectInputObject::SetInstance(nullptr);
        Platform::SystemMouse::Reset();
        Platform::Keyboard::Reset();
        std::filesystem::current_path(m_PreviousFolder);
    }

    // The old instances are released before the simulated input is reset, so GetInstance builds a
    // new mouse that starts from the cleared state.
    static void FreshMouse()
    {
        DirectInputMouse::SetInstance(nullptr);
        DirectInputObject::SetInstance(nullptr);
        Platform::SystemMouse::Reset();
        Platform::Keyboard::Reset();
        DirectInputMouse::GetInstance().Acquire();
    }

    // Stores the raw memory of the array as the file content, so the file layout is the in-memory
    // layout of the records. It has to run before a test's first GetInstance call, or the camera
    // would start without them.
    static void WriteStates(const CControlledCamera::StateArray& states)
    {
        std::string bytes(sizeof(states), '\0');
        std::memcpy(bytes.data(), states.data(), bytes.size());
        TestSupport::WriteFile(CControlledCamera::kStatesFile, bytes);
    }

    // Value initialisation zeroes the fields that are not set here, and the identity rotation
    // means no turn. A test can pass a field of view of 0 or clear valid afterwards to build the
    // special cases of a restore.
    static ControlledCameraState ValidState(const D3DXVECTOR3& position, float fieldOfView)
    {
        ControlledCameraState state{};
        std::memcpy(state.position, &position, sizeof(state.position));
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        std::memcpy(state.rotation, &identity, sizeof(state.rotation));
        state.fieldOfView = fieldOfView;
        state.farPlane = 5000.0f;
        state.nearPlane = 1.0f;
        state.valid = 1;
        return state;
    }

    // A tick with the given keys held and mouse movement made before it.
    static D3DXVECTOR3 MoveOnce(CControlledCamera& camera, std::initializer_list<int> keys, LONG dx, LONG dy,
                                LONG wheel)
    {
        // This has to be a copy, since a reference to the camera's position would follow the move
        // and make the difference zero.
        const D3DXVECTOR3 before = camera.GetCameraPosition();
        for (int key : keys)
            Platform::Keyboard::SetKeyDown(key, true);
        Platform::SystemMouse::Move(dx, dy, wheel);
        camera.ProcessInput();
        for (int key : keys)
            Platform::Keyboard::SetKeyDown(key, false);
        return camera.GetCameraPosition() - before;
    }

    TestSupport::TempDir m_Folder;
    std::filesystem::path m_PreviousFolder;
};

TEST_F(ControlledCameraTest, StartsAtOriginWithWidePlanesWithoutFileOrCamera)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    EXPECT_EQ(camera, CControlledCamera::GetInstance(nullptr));
    EXPECT_EQ(camera->GetName(), "ControlledCamera");
    EXPECT_EQ(camera->GetCameraPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(camera->GetNearPlane(), 100.0f);
    EXPECT_FLOAT_EQ(camera->GetFarPlane(), 260000.0f);
    EXPECT_FLOAT_EQ(camera->GetMoveSpeed(), 40.0f);
}

TEST_F(ControlledCameraTest, ValidRecordOneGivesStartStateAndSpeedFromFarPlane)
{
    CControlledCamera::StateArray states{};
    states[1] = ValidState(D3DXVECTOR3(10.0f, 20.0f, 30.0f), 0.5f);
    WriteStates(states);
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    EXPECT_EQ(camera->GetCameraPosition(), D3DXVECTOR3(10.0f, 20.0f, 30.0f));
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetMoveSpeed(), 175.0f);
    // The scene position has y and z exchanged.
    const float* scene = camera->GetPosition();
    EXPECT_FLOAT_EQ(scene[1], 30.0f);
    EXPECT_FLOAT_EQ(scene[2], 20.0f);
}

TEST_F(ControlledCameraTest, TakesOverTheCurrentCamera)
{
    Camera source("Source");
    source.SetFarPlane(10000.0f);
    source.SetNearPlane(5.0f);
    D3DXMatrixTranslation(&source.GetWorldMatrix(), 1.0f, 2.0f, 3.0f);
    CControlledCamera* camera = CControlledCamera::GetInstance(&source);
    EXPECT_NEAR(camera->GetMoveSpeed(), 50.0f, 0.05f);
    EXPECT_NEAR(camera->GetNearPlane(), 5.0f, 1e-3f);
    const D3DXVECTOR3& position = camera->GetCameraPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 3.0f);
    EXPECT_FLOAT_EQ(position.z, 2.0f);
}

TEST_F(ControlledCameraTest, PitchPastTheVerticalIsDroppedWhileYawApplies)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // Looking almost straight up: acos(f.y) = 0.02.
    D3DXMATRIX almostUp;
    // With D3DX's row vectors, a turn by -a about x sends +z to (0, sin a, cos a). For a = pi/2 -
    // 0.02 the forward y is cos 0.02, so the view is 0.02 radians from straight up.
    D3DXMatrixRotationX(&almostUp, -(1.5707964f - 0.02f));
    camera->SetRotation(almostUp);
    // At 0.002 radians per mouse count, dy = -10 would pitch up by 0.02 and use up the whole
    // remaining angle, so it is dropped; dx = 100 still yaws by 0.2.
    MoveOnce(*camera, {VK_LBUTTON}, 100, -10, 0);
    D3DXMATRIX yawOnly;
    D3DXMatrixRotationY(&yawOnly, 100 * 0.002f);
    const D3DXMATRIX expected = almostUp * yawOnly;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(camera->GetRotation().m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5f) << i;

    // Within the range the pitch applies.
    camera->SetRotation(almostUp);
    // Here dy = 100 tilts away from the vertical by 0.2, so the angle grows from 0.02 to 0.22.
    MoveOnce(*camera, {VK_LBUTTON}, 0, 100, 0);
    D3DXVECTOR3 forward;
    const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
    D3DXVec3TransformNormal(&forward, &z, &camera->GetRotation());
    EXPECT_NEAR(std::acos(forward.y), 0.22f, 1e-4f);
}

TEST_F(ControlledCameraTest, DigitRestoresOnlyValidRecordsAndFieldOfViewZeroKeepsCurrent)
{
    CControlledCamera::StateArray states{};
    states[3] = ValidState(D3DXVECTOR3(7.0f, 8.0f, 9.0f), 0.0f);
    states[4] = ValidState(D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0.25f);
    states[4].valid = 0;
    WriteStates(states);
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    const float fieldOfView = camera->GetFieldOfView();

    MoveOnce(*camera, {'4'}, 0, 0, 0);
    EXPECT_EQ(camera->GetCameraPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    MoveOnce(*camera, {'3'}, 0, 0, 0);
    EXPECT_EQ(camera->GetCameraPosition(), D3DXVECTOR3(7.0f, 8.0f, 9.0f));
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), fieldOfView);

    // Shift + digit clears the record.
    MoveOnce(*camera, {VK_SHIFT, '3'}, 0, 0, 0);
    EXPECT_EQ(camera->GetStates()[3].valid, 0);
}

TEST_F(ControlledCameraTest, CtrlDigitAndDestructionWriteTheStateFile)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    camera->SetPosition(D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    MoveOnce(*camera, {VK_CONTROL, '7'}, 0, 0, 0);
    CControlledCamera::SetInstance(nullptr);

    const std::string bytes = TestSupport::ReadFile(CControlledCamera::kStatesFile);
    // The 1280 bytes are ten records of 128. In a record the position is at offset 0, the valid
    // flag at 108 and the far plane at 112, so record 7 begins at byte 896 and its flag is byte
    // 1004.
    ASSERT_EQ(bytes.size(), 1280u);
    for (int record = 0; record < 10; ++record)
        EXPECT_EQ(bytes[record * 128 + 108], record == 7 ? 1 : 0) << record;
    float position[3];
    std::memcpy(position, bytes.data() + 7 * 128, sizeof(position));
    EXPECT_FLOAT_EQ(position[2], 6.0f);
    float farPlane = 0.0f;
    std::memcpy(&farPlane, bytes.data() + 7 * 128 + 112, sizeof(farPlane));
    EXPECT_FLOAT_EQ(farPlane, 260000.0f);
}

struct SlowMove {
    const char* name;
    // An initializer_list does not own its elements. Brace-initialising the local array in the
    // test keeps the key lists alive as long as that array, but a SlowMove copied out of it must
    // not be used longer.
    std::initializer_list<int> keys;
    LONG dx, dy, wheel;
};

TEST_F(ControlledCameraTest, CapsLockMakesKeyPanAndWheelMovesFiveTimesSlower)
{
    const SlowMove moves[] = {
        {"forward key", {VK_UP}, 0, 0, 0}, {"strafe key", {VK_LEFT}, 0, 0, 0}, {"up key", {VK_END}, 0, 0, 0},
        {"pan", {VK_RBUTTON}, 20, 10, 0},  {"wheel", {}, 0, 0, 120},
    };
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    for (const SlowMove& move : moves) {
        Platform::Keyboard::SetKeyToggled(VK_CAPITAL, false);
        const float fast = D3DXVec3Length(
            &static_cast<const D3DXVECTOR3&>(MoveOnce(*camera, move.keys, move.dx, move.dy, move.wheel)));
        Platform::Keyboard::SetKeyToggled(VK_CAPITAL, true);
        const float slow = D3DXVec3Length(
            &static_cast<const D3DXVECTOR3&>(MoveOnce(*camera, move.keys, move.dx, move.dy, move.wheel)));
        // Without this check a move that does nothing would pass the comparison below, since 0
        // times 5 equals 0.
        EXPECT_GT(fast, 0.0f) << move.name;
        EXPECT_NEAR(slow * 5.0f, fast, fast * 1e-4f) << move.name;
    }
}

TEST_F(ControlledCameraTest, WithoutDirectInputTheMouseDoesNothingAndKeysMove)
{
    // SetUp has already created and acquired a working mouse, so both instances are dropped and
    // DirectInput is marked missing before the camera exists; creation is then tried again and
    // fails.
    DirectInputMouse::SetInstance(nullptr);
    DirectInputObject::SetInstance(nullptr);
    Platform::SystemMouse::SetDirectInputMissing(true);
    const size_t logStart = GetProgramLog().GetText().size();
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);

    EXPECT_EQ(MoveOnce(*camera, {VK_RBUTTON}, 50, 50, 120), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_NE(GetProgramLog().GetText().substr(logStart).find("Failed to create DirectInput8\n"),
              std::string::npos);
    const D3DXVECTOR3 moved = MoveOnce(*camera, {VK_UP}, 0, 0, 0);
    EXPECT_FLOAT_EQ(moved.z, camera->GetMoveSpeed());
}

TEST_F(ControlledCameraTest, HandlesItsKeysOnly)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // The element type is spelled out because character literals and integer key codes together
    // would not deduce to one type.
    for (int key : std::initializer_list<int>{VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL,
                                              VK_CAPITAL, '0', '9', 255, VK_END, VK_LEFT, VK_DOWN, VK_INSERT})
        EXPECT_TRUE(camera->HandlesKey(key)) << key;
    for (int key : std::initializer_list<int>{VK_ESCAPE, VK_SPACE, VK_DELETE, 'A', 'W', VK_F1})
        EXPECT_FALSE(camera->HandlesKey(key)) << key;
    camera->SetAlternativeKeys(true);
    EXPECT_TRUE(camera->HandlesKey('W'));
}

} // namespace
