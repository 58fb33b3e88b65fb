/*
 * Checks what a spline sends to Direct3D 9 when it draws a segment or a direction line. Each test
 * gets a small windowed reference device and a three-point spline inside an open scene. The tests
 * start a call log, draw, and then read the logged calls, the vertices of the last draw and the
 * state left on the device. The device manager caches states, so some checks ask the manager and
 * others ask the device itself. The log must be started after any setup whose calls should not be
 * counted.
 */
#include "Units/Spline.h"

#include "UnitsTestSupport.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <optional>

namespace {

using Platform::D3D9Call;

class SplineDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration and the hooks are global, so they are put back before the device is
        // created and again after it is gone. Otherwise one test's settings would reach the next.
        Platform::ResetReferenceDeviceConfig();
        Hooks().Reset();
        m_Reference.emplace(Platform::WindowedDeviceDesc{.width = 64, .height = 64});
        ASSERT_EQ(m_Reference->Result(), D3D_OK);
        device = m_Reference->Device();
        manager = CDeviceManager::GetInstance();
        manager->SetDevice(device);
        device->BeginScene();
        spline.AddPoint({0, 0, 0});
        spline.AddPoint({10, 0, 0});
        spline.AddPoint({10, 10, 0});
        spline.Rebuild();
    }
    void TearDown() override
    {
        device->EndScene();
        // The manager was handed the raw device pointer, so it is destroyed before the reference
        // device that owns that pointer.
        CDeviceManager::DestroyInstance();
        m_Reference.reset();
        Hooks().Reset();
        Platform::ResetReferenceDeviceConfig();
    }

    static Platform::D3D9TestHooks& Hooks() { return Platform::GetD3D9TestHooks(); }
    static void StartCallLog()
    {
        Hooks().EnableCallLog();
        // Clearing after enabling makes the log start empty here, so counts and first-draw
        // searches see only what the test does next.
        Hooks().ClearCallLog();
    }
    // Keeps the order of the log, so the front is the earliest matching call and the back the
    // latest.
    static std::vector<Platform::D3D9CallRecord> Calls(D3D9Call call)
    {
        std::vector<Platform::D3D9CallRecord> found;
        for (const auto& record : Hooks().CallLog())
            if (record.call == call)
                found.push_back(record);
        return found;
    }
    // The value the state had at the first draw: the last setting logged before it.
    static int64_t StageStateAtDraw(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        // States are unsigned 32-bit values, so -1 in 64 bits cannot be mistaken for one and means
        // that nothing was set before the first draw.
        int64_t value = -1;
        for (const auto& record : Hooks().CallLog()) {
            if (record.call == D3D9Call::DrawPrimitiveUP)
                break;
            if (record.call == D3D9Call::SetTextureStageState && record.args[0] == stage &&
                record.args[1] == type)
                value = static_cast<int64_t>(record.args[2]);
        }
        return value;
    }
    // Reads the device rather than the manager's cache, so a restore that reached only the cache
    // would be noticed.
    DWORD DeviceStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        DWORD value = 0;
        device->GetTextureStageState(stage, type, &value);
        return value;
    }
    DWORD DeviceRenderState(D3DRENDERSTATETYPE state) const
    {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    }

    // Not owned: it is valid only while m_Reference holds the windowed device.
    IDirect3DDevice9* device = nullptr;
    CDeviceManager* manager = nullptr;
    CSpline spline;

private:
    // Optional so that the device can be created inside SetUp, after the configuration reset, and
    // destroyed at a chosen point in TearDown.
    std::optional<Platform::WindowedDevice> m_Reference;
};

TEST_F(SplineDrawTest, SegmentIsDrawnAsSingleLinesInTheFactorColour)
{
    const DWORD factorBefore = DeviceRenderState(D3DRS_TEXTUREFACTOR);
    StartCallLog();
    spline.DrawSegment(1, D3DXCOLOR(1.0f, 0.5f, 0.0f, 2.0f), 4);

    const auto draws = Calls(D3D9Call::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 4u);
    for (const auto& draw : draws) {
        EXPECT_EQ(draw.args[0], static_cast<uint64_t>(D3DPT_LINELIST));
        EXPECT_EQ(draw.args[1], 1u);
        // The stride is 12 bytes, one position of three floats and nothing else, which matches the
        // D3DFVF_XYZ format checked below.
        EXPECT_EQ(draw.args[3], 12u);
    }
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);

    const auto factors = Calls(D3D9Call::SetRenderState);
    bool factorSet = false;
    for (const auto& record : factors)
        if (record.args[0] == D3DRS_TEXTUREFACTOR && record.sequence < draws[0].sequence)
            factorSet = record.args[1] == 0xFFFF7F00u;
    EXPECT_TRUE(factorSet);
    EXPECT_EQ(StageStateAtDraw(0, D3DTSS_COLOROP), static_cast<int64_t>(D3DTOP_SELECTARG1));
    EXPECT_EQ(StageStateAtDraw(0, D3DTSS_COLORARG1), static_cast<int64_t>(D3DTA_TFACTOR));
    // Stage 1 starts disabled on a fresh device, so the cache makes no call for it.
    EXPECT_EQ(manager->GetTextureStageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(Calls(D3D9Call::SetFVF).back().args[0], static_cast<uint64_t>(D3DFVF_XYZ));

    // The lines follow the piece from point 1 to point 2.
    const std::vector<uint8_t> last = Platform::GetLastUserPointerVertices(device);
    // One line is two vertices of 12 bytes, so the end point starts at byte 12. The fourth draw is
    // the last step of the segment and must finish on point 2.
    ASSERT_EQ(last.size(), 24u);
    D3DXVECTOR3 end;
    std::memcpy(&end, last.data() + 12, sizeof end);
    UnitsTest::ExpectNear(end, D3DXVECTOR3(10, 10, 0), 1e-4f);

    // Everything is restored.
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
    // Modulate and texture are the Direct3D defaults for stage 0, which the fresh device had
    // before the draw replaced them.
    EXPECT_EQ(DeviceStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(DeviceStageState(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), factorBefore);
}

TEST_F(SplineDrawTest, NothingIsDrawnOffTheSpline)
{
    StartCallLog();
    // Three points make two pieces, so index 5 names none, and -1 lies before the start of the
    // curve. Both calls must also leave no state save level open.
    spline.DrawSegment(5, D3DXCOLOR(1, 1, 1, 1), 4);
    spline.DrawDirection(-1.0f, 2.0f, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_TRUE(Calls(D3D9Call::DrawPrimitiveUP).empty());
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);

    // The log was not cleared, so a count of one also confirms that the two calls above drew
    // nothing.
    spline.DrawDirection(1.0f, 2.0f, D3DXCOLOR(1, 1, 1, 1));
    ASSERT_EQ(Calls(D3D9Call::DrawPrimitiveUP).size(), 1u);
    const std::vector<uint8_t> line = Platform::GetLastUserPointerVertices(device);
    ASSERT_EQ(line.size(), 24u);
    D3DXVECTOR3 ends[2];
    std::memcpy(ends, line.data(), sizeof ends);
    // The second argument is the length of the drawn line, here 2.
    EXPECT_NEAR(UnitsTest::Distance(ends[0], ends[1]), 2.0f, 1e-4f);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

} // namespace
