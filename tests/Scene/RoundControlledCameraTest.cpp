/*
 * Feeds simulated key states to the shared round camera and checks its view matrix, its zoom and
 * angle steps and which keys it claims. The fixture works from a temporary folder and clears the
 * keyboard on both sides of a test, and it drops the camera at the end, so no position or key
 * carries over. Tests press keys through one helper, which runs a single input pass and then
 * releases them.
 */
#include "Engine/Scene/RoundControlledCamera.h"
#include "Engine/Utils/Input/DirectInputMouse.h"
#include "Platform/Windows/Keyboard.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class RoundControlledCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
        Platform::Keyboard::Reset();
    }
    void TearDown() override
    {
        CRoundControlledCamera::SetInstance(nullptr);
        Platform::Keyboard::Reset();
        // Leave the temporary folder before m_Folder is destroyed: Windows does not delete a
        // directory that is a process's current one.
        std::filesystem::current_path(m_PreviousFolder);
    }

    static void Tick(CRoundControlledCamera& camera, std::initializer_list<int> keys)
    {
        for (int key : keys)
            Platform::Keyboard::SetKeyDown(key, true);
        camera.ProcessInput();
        Platform::Keyboard::Reset();
    }

    TestSupport::TempDir m_Folder;
    std::filesystem::path m_PreviousFolder;
};

TEST_F(RoundControlledCameraTest, ViewLooksFromItsPositionWithTheAxisAsDepth)
{
    CRoundControlledCamera* camera = CRoundControlledCamera::GetInstance(false);
    EXPECT_EQ(camera, CRoundControlledCamera::GetInstance(false));
    camera->UpdateView();
    D3DXVECTOR3 eye;
    const D3DXVECTOR3 position(0.0f, 0.0f, 20000.0f);
    D3DXVec3TransformCoord(&eye, &position, &camera->GetViewMatrix());
    EXPECT_NEAR(D3DXVec3Length(&eye), 0.0f, 1e-2f);
    // Ten units along +Y from the position must come out as depth 10, so the camera at z 20000
    // looks along Y and not along Z.
    const D3DXVECTOR3 ahead(0.0f, 10.0f, 20000.0f);
    D3DXVECTOR3 viewed;
    D3DXVec3TransformCoord(&viewed, &ahead, &camera->GetViewMatrix());
    EXPECT_NEAR(viewed.z, 10.0f, 1e-2f) << "the look axis is the view's depth";
    EXPECT_FLOAT_EQ(camera->GetPosition()[2], 20000.0f) << "scene coordinates";
}

TEST_F(RoundControlledCameraTest, ZoomAngleAndDigitKeys)
{
    CRoundControlledCamera* camera = CRoundControlledCamera::GetInstance(false);
    camera->SetOptions(true, true, true, false);
    Tick(*camera, {VK_END});
    EXPECT_FLOAT_EQ(camera->GetCameraPosition().z, 20100.0f);
    Tick(*camera, {VK_NEXT});
    EXPECT_FLOAT_EQ(camera->GetAngle(), 0.01f);

    // Control with 5 stores z 20100 and angle 0.01. Two Insert passes take z down by 100 each to
    // 19900, and 5 alone brings the stored pair back.
    Tick(*camera, {VK_CONTROL, '5'});
    Tick(*camera, {VK_INSERT});
    Tick(*camera, {VK_INSERT});
    EXPECT_FLOAT_EQ(camera->GetCameraPosition().z, 19900.0f);
    Tick(*camera, {'5'});
    EXPECT_FLOAT_EQ(camera->GetCameraPosition().z, 20100.0f);
    EXPECT_FLOAT_EQ(camera->GetAngle(), 0.01f);

    camera->SetOptions(true, false, false, false);
    Tick(*camera, {VK_END, VK_NEXT});
    EXPECT_FLOAT_EQ(camera->GetCameraPosition().z, 20100.0f) << "zoom keys off";
    EXPECT_FLOAT_EQ(camera->GetAngle(), 0.01f) << "angle keys off";
}

TEST_F(RoundControlledCameraTest, HandlesItsKeys)
{
    CRoundControlledCamera* camera = CRoundControlledCamera::GetInstance(false);
    for (int key : std::initializer_list<int>{VK_LBUTTON, VK_CONTROL, VK_CAPITAL, '3', 255, VK_NEXT,
                                              VK_DELETE, VK_LEFT})
        EXPECT_TRUE(camera->HandlesKey(key)) << key;
    for (int key : std::initializer_list<int>{VK_RBUTTON, VK_SHIFT, VK_ESCAPE, 'W'})
        EXPECT_FALSE(camera->HandlesKey(key)) << key;
    camera->SetAlternativeKeys(true);
    EXPECT_TRUE(camera->HandlesKey('W'));
    EXPECT_FALSE(camera->HandlesKey(VK_LEFT));
}

} // namespace
