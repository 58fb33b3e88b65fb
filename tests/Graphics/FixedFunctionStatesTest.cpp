/*
 * Applies a small table of render, texture stage and sampler states through the manager twice: the
 * first time the three entries cost one device call each, the second time none.
 */
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/FixedFunctionStates.h"

using namespace GraphicsTest;

namespace {

using FixedFunctionStatesTest = DeviceLayerTest;

TEST_F(FixedFunctionStatesTest, EveryFamilyReachesTheDeviceOnceThroughTheCache)
{
    static constexpr FixedFunctionState kStates[] = {
        RenderState(D3DRS_ALPHABLENDENABLE, TRUE),
        StageState(1, D3DTSS_COLOROP, D3DTOP_ADD),
        SamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP),
    };
    StartCallLog();
    ApplyFixedFunctionStates(*manager, kStates);
    // Counted before the values are read back, so the Get calls below cannot add to the three.
    EXPECT_EQ(AllCalls(), 3u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    DWORD value = 0;
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_ADD));
    device->GetSamplerState(2, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));

    StartCallLog();
    ApplyFixedFunctionStates(*manager, kStates);
    EXPECT_EQ(AllCalls(), 0u) << "unchanged states make no device call";
}

} // namespace
