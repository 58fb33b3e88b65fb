// The end of the application: FinalCleanup and the program entry's last steps.
#include "D3DAppTestSupport.h"

#include <string>
#include <vector>

namespace {

using D3DAppTest::D3DAppFixture;
using D3DAppTest::EndsWith;
using D3DAppTest::LogWatch;
using Platform::D3D9Call;

// Records the clean-up hooks in the order they run.
class HookRecorder : public CD3DApplication {
public:
    HRESULT InvalidateDeviceObjects() override { return Note("invalidate"); }
    HRESULT DeleteDeviceObjects() override { return Note("delete"); }
    HRESULT OnFinalCleanup() override
    {
        Note("final");
        return finalResult;
    }
    HRESULT Note(const char* hook)
    {
        hooks.push_back(hook);
        hooksSawDevice.push_back(m_pd3dDevice != nullptr);
        return 0;
    }
    std::vector<std::string> hooks;
    std::vector<bool> hooksSawDevice;
    HRESULT finalResult = 0;
};

class ShutdownTest : public D3DAppFixture {
protected:
    HookRecorder& RecorderWithDevice()
    {
        auto recorder = std::make_unique<HookRecorder>();
        HookRecorder& result = *recorder;
        app = std::move(recorder);
        CD3DApplication& base = AppWithDirect3D();
        base.m_d3dpp.BackBufferWidth = 640;
        base.m_d3dpp.BackBufferHeight = 480;
        base.m_d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
        base.m_d3dpp.BackBufferCount = 1;
        base.m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        base.m_d3dpp.Windowed = TRUE;
        EXPECT_EQ(base.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                            &base.m_d3dpp, &base.m_pd3dDevice),
                  D3D_OK);
        base.m_pPresentParameters = &base.m_d3dpp;
        base.m_bActive = TRUE;
        base.m_bReady = TRUE;
        return result;
    }

    static void StartCallLog()
    {
        Platform::GetD3D9TestHooks().EnableCallLog();
        Platform::GetD3D9TestHooks().ClearCallLog();
    }
};

TEST_F(ShutdownTest, FinalCleanupWithoutADeviceWritesTheKeptMessagesAndStops)
{
    auto recorder = std::make_unique<HookRecorder>();
    recorder->finalResult = static_cast<HRESULT>(0x80001234u);
    recorder->m_bActive = TRUE;
    recorder->m_bReady = TRUE;
    LogWatch log;
    GetProgramLog().SetLineLimit(0);
    LogPrintf("held back\n");
    EXPECT_EQ(log.NewText(), "") << "a suspended log keeps its messages";

    EXPECT_EQ(recorder->FinalCleanup(), static_cast<HRESULT>(0x80001234u)) << "the result of OnFinalCleanup";
    EXPECT_FALSE(recorder->m_bActive);
    EXPECT_FALSE(recorder->m_bReady);
    EXPECT_EQ(recorder->hooks, (std::vector<std::string>{"final"}));
    const std::string text = log.NewText();
    EXPECT_NE(text.find("held back\n"), std::string::npos) << text;
    EXPECT_TRUE(EndsWith(text, " - FinalCleanup\n")) << text;
    EXPECT_EQ(text.find("Release"), std::string::npos) << text;
}

TEST_F(ShutdownTest, FinalCleanupReleasesTheDeviceObjectsThenTheDevice)
{
    HookRecorder& recorder = RecorderWithDevice();
    LogWatch log;
    StartCallLog();
    EXPECT_EQ(recorder.FinalCleanup(), 0);
    EXPECT_EQ(recorder.hooks, (std::vector<std::string>{"invalidate", "delete", "final"}));
    EXPECT_EQ(recorder.hooksSawDevice, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 0u);
    EXPECT_EQ(recorder.m_pd3dDevice, nullptr);
    EXPECT_EQ(recorder.m_pD3D, nullptr);
    const std::string text = log.NewText();
    const size_t device = text.find("Release m_pd3dDevice\n");
    const size_t direct3D = text.find("Release m_pD3D\n");
    const size_t final = text.find("FinalCleanup\n");
    ASSERT_NE(device, std::string::npos) << text;
    EXPECT_LT(device, direct3D);
    EXPECT_LT(direct3D, final);
}

TEST_F(ShutdownTest, ResetBeforeExitResetsWithTheParametersInUse)
{
    HookRecorder& recorder = RecorderWithDevice();
    recorder.m_bResetBeforeExit = true;
    StartCallLog();
    recorder.FinalCleanup();
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 1u);
}

TEST_F(ShutdownTest, Cleanup3DEnvironmentReleasesWhatIsLeft)
{
    HookRecorder& recorder = RecorderWithDevice();
    recorder.m_bResetBeforeExit = true;
    LogWatch log;
    StartCallLog();
    recorder.Cleanup3DEnvironment();
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 1u);
    EXPECT_EQ(recorder.m_pd3dDevice, nullptr);
    EXPECT_EQ(recorder.m_pD3D, nullptr);
    EXPECT_TRUE(recorder.hooks.empty()) << "the device objects were the close sequence's to release";
    const std::string text = log.NewText();
    EXPECT_NE(text.find("Release m_pd3dDevice\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Release m_pD3D\n"), std::string::npos) << text;

    // After a normal close nothing is left to release.
    recorder.Cleanup3DEnvironment();
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 1u);
}

} // namespace
