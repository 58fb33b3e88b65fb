// The debug tuning handlers the shell binds: the console's place, the timer speed
// behind the debug-controls flag, and the depth bias of later material passes.
#include "Effects/MaterialTestFixture.h"

#include "Engine/D3DApplication/FrameworkTuning.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "support/TestSandbox.h"

#include <bit>
#include <cmath>
#include <filesystem>

namespace {

// The handlers are bound to the fixture's own timer, flag and debug info. Tests change a value
// through Edit and then look at those objects.
class FrameworkTuningTest : public MaterialTest::MaterialFixture {
protected:
    void SetUp() override
    {
        MaterialFixture::SetUp();
        // The working directory belongs to the whole process, so it is saved here and put back in
        // TearDown, before the temporary folder is destroyed with the fixture.
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path()); // where the overlay looks for fonts
        debugInfo = std::make_unique<CDebugInfo>(&parentTimer);
        // Binding also runs the handlers once with their starting values. The flag is read when a
        // handler runs, so a test can switch it later without binding again.
        BindDebugTuningHandlers(tuning, *debugInfo, frameTimer, debugControls);
    }
    void TearDown() override
    {
        debugInfo.reset();
        std::filesystem::current_path(previousFolder);
        MaterialFixture::TearDown();
    }

    // An edit of the value in the on-screen editor.
    void Edit(const std::string& name, float value)
    {
        *tuning.GetValuePtr(name) = value;
        // Writing through the pointer only stores the value; nothing reacts until the handlers of
        // that name are called.
        tuning.CallHandlers(name);
    }

    TestSupport::TempDir folder;
    std::filesystem::path previousFolder;
    CLocalTimer parentTimer{1.0f, 0.0, GetGlobalTimer()};
    CLocalTimer frameTimer{1.0f, 0.0, GetGlobalTimer()};
    bool debugControls = false;
    TuningControl tuning;
    std::unique_ptr<CDebugInfo> debugInfo;
};

TEST_F(FrameworkTuningTest, TheConsoleTakesTruncatedValuesAndItsLineGoesBackToY)
{
    Edit("Debug.Console.x", 12.9f);
    Edit("Debug.Console.LineHeight", 15.8f);
    debugInfo->PrintConsoleLine("one");
    // 15.8 is cut to 15, and the line moves from 0 to 15. Below, -3.7 becomes -3, which is
    // truncation towards zero and not rounding down, and the next line then ends at -3 + 15 = 12.
    EXPECT_EQ(debugInfo->GetConsoleCursorY(), 15);
    Edit("Debug.Console.y", -3.7f);
    EXPECT_EQ(debugInfo->GetConsoleCursorY(), -3) << "a change puts the line back to y";
    debugInfo->PrintConsoleLine("two");
    EXPECT_EQ(debugInfo->GetConsoleCursorY(), 12);
    const auto& texts = debugInfo->GetMainText().GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].x, texts[0].x) << "both at x = 12";
    EXPECT_EQ(texts[1].y - texts[0].y, -3.0f);
}

TEST_F(FrameworkTuningTest, TheTimerSpeedFollowsOnlyWhileDebugControlsAreOn)
{
    EXPECT_EQ(frameTimer.GetSpeed(), 1.0f) << "bound with the flag off: the value 0 changed nothing";
    Edit("Debug.TimerSpeed", 4.0f);
    EXPECT_EQ(frameTimer.GetSpeed(), 1.0f);
    // Setting the flag runs no handler, so the 4.0 stored above stays without effect and the timer
    // follows the next edit.
    debugControls = true;
    Edit("Debug.TimerSpeed", 0.25f);
    EXPECT_EQ(frameTimer.GetSpeed(), 0.25f);
}

TEST_F(FrameworkTuningTest, MultipassDepthBiasStartsAtItsDefaultAndReachesLaterPasses)
{
    EXPECT_EQ(tuning.GetValue("MultipassDepthBias", 1.0f)[0], kDefaultMultipassDepthBias);
    EXPECT_EQ(GetMultipassDepthBias(), kDefaultMultipassDepthBias) << "bound with the default";

    EnableLight(0, 10.0f);
    AddEffectFile("LitDiffuse.xml");
    AddEffectFile("AmbientDiffuse.xml");
    auto material = DiffuseMaterial("Lit");
    material->SetEffectPattern("Lit.*");
    material->SetAmbientEffectPattern("Ambient.*");
    ASSERT_GT(material->GetPassCount(), 1);
    ASSERT_EQ(material->Apply(device, 1), S_OK);
    // Render states are DWORDs, and Direct3D expects the bits of the float in them, so a numeric
    // conversion would give the wrong value.
    EXPECT_EQ(manager->GetRenderState(D3DRS_DEPTHBIAS), std::bit_cast<DWORD>(kDefaultMultipassDepthBias));

    // The material already exists, yet its next Apply uses the new bias. The bits of 0.0f are all
    // zero, so each pass can be compared with 0u.
    Edit("MultipassDepthBias", 0.0f);
    for (int pass = 0; pass < material->GetPassCount(); ++pass) {
        ASSERT_EQ(material->Apply(device, pass), S_OK);
        EXPECT_EQ(manager->GetRenderState(D3DRS_DEPTHBIAS), 0u) << "pass " << pass;
    }
}

} // namespace
