/*
 * Checks what happens around a device reset. Objects derived from CDeviceObject are told that the
 * device is lost, then the device is reset, and on success the manager seeds its render state
 * cache with the defaults again while its transforms stay. A failed reset still notifies the
 * objects but keeps the cached states, writes a log line and waits. The last tests cover objects
 * that are destroyed after the manager, and the device caps.
 */
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/DeviceObject.h"
#include "Platform/D3DX9Math.h"
#include "Platform/Win32/TestClock.h"

#include <chrono>
#include <memory>

using namespace GraphicsTest;

namespace {

// Appends its id to a shared list at each loss notice, so the list shows who was told and in which
// order. The list is held by reference and must outlive the object.
class RecordingObject : public CDeviceObject {
public:
    RecordingObject(std::vector<int>& calls, int id) : m_Calls(calls), m_Id(id) {}
    void OnLostDevice() override { m_Calls.push_back(m_Id); }

private:
    std::vector<int>& m_Calls;
    int m_Id;
};

using DeviceResetTest = DeviceLayerTest;

TEST_F(DeviceResetTest, ResetTellsEveryLiveObjectInRegistrationOrder)
{
    std::vector<int> calls;
    auto first = std::make_unique<RecordingObject>(calls, 1);
    auto second = std::make_unique<RecordingObject>(calls, 2);
    auto third = std::make_unique<RecordingObject>(calls, 3);
    // Destroying the object must also take it off the manager's list, or the reset would call into
    // freed memory. The fourth object goes to the end, which gives 1, 3, 4.
    second.reset();
    auto fourth = std::make_unique<RecordingObject>(calls, 4);

    StartCallLog();
    EXPECT_TRUE(manager->ResetDevice(&params));
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Calls(D3D9Call::Reset), 1u);

    calls.clear();
    // Sends the same notices without a reset, so the Reset count below stays at 1.
    manager->NotifyDeviceObjectsLost();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Calls(D3D9Call::Reset), 1u);
}

TEST_F(DeviceResetTest, SuccessfulResetSeedsTheCachesAgain)
{
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0, 0, 5);
    manager->SetTransform(D3DTS_VIEW, &view);

    ASSERT_TRUE(manager->ResetDevice(&params));
    // The device forgot the state, and so did the cache: setting it reaches the device.
    EXPECT_EQ(manager->GetRenderState(D3DRS_ZENABLE), 1u);
    StartCallLog();
    // If the cache still held FALSE, this call would be dropped as redundant and the device would
    // keep its default TRUE.
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);
    EXPECT_EQ(Calls(D3D9Call::SetRenderState), 1u);
    // Transforms keep their cached values.
    EXPECT_EQ(manager->GetTransform(D3DTS_VIEW)->_43, 5.0f);
}

TEST_F(DeviceResetTest, FailedResetIsLoggedAndLeavesTheCaches)
{
    // The 500 ms wait after a failed reset is measured on the test clock, so the scope has to be
    // open before ResetDevice runs.
    Platform::TestClock::Scope clock;
    std::vector<int> calls;
    RecordingObject object(calls, 7);
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);

    Hooks().FailNext(D3D9Call::Reset, D3DERR_DEVICELOST);
    EXPECT_FALSE(manager->ResetDevice(&params));
    EXPECT_EQ(calls, std::vector<int>{7});
    EXPECT_EQ(manager->GetRenderState(D3DRS_ZENABLE), 0u);
    EXPECT_NE(NewLogText().find("FAILED to reset device: D3DERR_DEVICELOST\n"), std::string::npos)
        << NewLogText();
    EXPECT_EQ(Platform::TestClock::Elapsed(), std::chrono::milliseconds(500));
}

TEST_F(DeviceResetTest, ObjectsOutliveTheManagerSafely)
{
    std::vector<int> calls;
    auto object = std::make_unique<RecordingObject>(calls, 1);
    CDeviceManager::DestroyInstance();
    object.reset(); // must not bring the manager back
    EXPECT_EQ(CDeviceManager::GetExistingInstance(), nullptr);
}

TEST_F(DeviceResetTest, CapsComeFromTheDevice)
{
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    const D3DCAPS9* managerCaps = manager->GetCaps();
    EXPECT_EQ(managerCaps->DevCaps2, caps.DevCaps2);
    EXPECT_EQ(managerCaps->MaxTextureWidth, caps.MaxTextureWidth);
    // A second call must return the same pointer, so callers see one shared caps structure.
    EXPECT_EQ(manager->GetCaps(), managerCaps);
}

} // namespace
