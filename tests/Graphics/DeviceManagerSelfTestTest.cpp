#include "support/GraphicsTestDevice.h"

using namespace GraphicsTest;

namespace {

using SelfTestTest = DeviceLayerTest;

TEST_F(SelfTestTest, CacheAndDeviceAgreeAndDisagreementsAreLogged)
{
    manager->PushStates();
    manager->SelfTestStateCache();
    EXPECT_EQ(NewLogText().find("Error:"), std::string::npos) << NewLogText().substr(0, 2000);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 1u); // the levels it opened are closed again
    manager->PopStates();

    // A device that drops one texture-stage change leaves the cache ahead of it.
    Hooks().FailNext(D3D9Call::SetTextureStageState, D3DERR_INVALIDCALL);
    Hooks().FailNext(D3D9Call::SetRenderState, D3DERR_INVALIDCALL);
    manager->SelfTestStateCache();
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Error: TextureStageState values not equal(Stage: "), std::string::npos);
    EXPECT_NE(log.find("Error: RenderState values not equal(State: "), std::string::npos);
}

} // namespace
