// The scene's fixed-function fog: the fog controller's colour for the first frame's view
// and the tuned mode and range on the device, read once for the run.
#include "SceneSetUpFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using AppTest::SceneSetUpFixture;
using Platform::D3D9Call;

// Lists the parameters that SetUp copies from the defaults resource: five fog names and the 34
// controller names, which are 8 directions by 3 channels and 2 bands by 5 values. A fog parameter
// that is not listed here is not copied.
std::vector<std::string> ShippedFogNames()
{
    std::vector<std::string> names = {"Fog.Mode", "Fog.Density", "Fog.LinearStart", "Fog.LinearEnd",
                                      "Fog.Controller.StartAngle"};
    const std::vector<std::string> controller = AppTest::FogControllerNames();
    names.insert(names.end(), controller.begin(), controller.end());
    return names;
}

class SceneFogTest : public SceneSetUpFixture {
protected:
    void SetUp() override
    {
        // The base set-up must run first, because it makes the application whose tuning tree the
        // next call fills. The values are then in place before a test calls InitScene.
        SceneSetUpFixture::SetUp();
        UseBuiltInTuning(ShippedFogNames());
    }

    // The values the frame's SetRenderState calls gave the state, in order.
    static std::vector<DWORD> StateCalls(D3DRENDERSTATETYPE state)
    {
        // Looks only at calls logged since the last StartCallLog. args[0] is the render state and
        // args[1] its value, and repeated calls stay in the list, so the tests can check counts as
        // well as values.
        std::vector<DWORD> values;
        for (const auto& args : GraphicsTest::CallArgs(D3D9Call::SetRenderState))
            if (args[0] == state)
                values.push_back(DWORD(args[1]));
        return values;
    }
};

TEST_F(SceneFogTest, ShippedValuesGiveTheControllersColourAndTheLinearRange)
{
    app->InitScene();
    StartCallLog();
    RenderFrame();
    // 0.45, 0.35, 1 at every heading: the start camera's view gets it, not black.
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0xFF7359FFu);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
    // Direct3D takes float render states as the bits of the float in a DWORD. A plain conversion
    // of 100.0f would give the integer 100 and never match.
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGSTART), std::bit_cast<DWORD>(100.0f));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGEND), std::bit_cast<DWORD>(2000.0f));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), DWORD(TRUE));
    EXPECT_TRUE(StateCalls(D3DRS_FOGDENSITY).empty());
}

TEST_F(SceneFogTest, ModeChoosesDensityOrRangeAndZeroSwitchesTheFogOff)
{
    struct Case {
        float mode;
        bool densitySet;
        bool rangeSet;
        DWORD enable;
    };
    // The mode is cut to a whole number: 2.7 becomes 2 and still takes the density branch, while
    // 3.0 is D3DFOG_LINEAR and takes the range. Mode 0 still sends the density, but with the fog
    // disabled.
    const Case cases[] = {{0.0f, true, false, FALSE},
                          {1.0f, true, false, TRUE},
                          {2.7f, true, false, TRUE},
                          {3.0f, false, true, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // The fog values are read once for a run, so each case needs a fresh application. The test
        // framework has already called SetUp, hence TearDown comes first, and the framework's own
        // TearDown matches the last SetUp.
        TearDown();
        SetUp();
        *app->m_Tuning.GetValue("Fog.Mode", 0.0f) = c.mode;
        *app->m_Tuning.GetValue("Fog.Density", 0.0f) = 0.25f;
        app->InitScene();
        // States unlike every value the fog can set, so each one set shows as a call.
        for (D3DRENDERSTATETYPE state : {D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY})
            manager->SetRenderState(state, 0xDEADu);
        manager->SetRenderState(D3DRS_FOGCOLOR, 0u);
        manager->SetRenderState(D3DRS_FOGVERTEXMODE, 0xDEADu);
        // This state has only two values, so it starts at the opposite of the expected one.
        manager->SetRenderState(D3DRS_FOGENABLE, c.enable ? FALSE : TRUE);
        // Starts after the preparing calls above, which would otherwise be counted as the frame's.
        StartCallLog();
        RenderFrame();
        EXPECT_EQ(StateCalls(D3DRS_FOGDENSITY),
                  c.densitySet ? std::vector<DWORD>{std::bit_cast<DWORD>(0.25f)} : std::vector<DWORD>{});
        EXPECT_EQ(StateCalls(D3DRS_FOGSTART).size(), c.rangeSet ? 1u : 0u);
        EXPECT_EQ(StateCalls(D3DRS_FOGEND).size(), c.rangeSet ? 1u : 0u);
        // 0.45 * 255 = 114.75 rounds to 0x73, 0.35 * 255 = 89.25 to 0x59, and 1 gives 0xFF.
        EXPECT_EQ(StateCalls(D3DRS_FOGCOLOR), std::vector<DWORD>{0xFF7359FFu});
        EXPECT_EQ(StateCalls(D3DRS_FOGVERTEXMODE), std::vector<DWORD>{DWORD(c.mode)});
        const std::vector<DWORD> enables = StateCalls(D3DRS_FOGENABLE);
        // front() on an empty vector is undefined, so the test stops here. Only the first enable
        // call is compared.
        ASSERT_FALSE(enables.empty());
        EXPECT_EQ(enables.front(), c.enable);
    }
}

TEST_F(SceneFogTest, FogValuesAreReadOnceAndLaterFramesMakeNoFogCalls)
{
    app->InitScene();
    RenderFrame();
    *app->m_Tuning.GetValue("Fog.Mode", 0.0f) = 1.0f;
    *app->m_Tuning.GetValue("Fog.LinearEnd", 0.0f) = 500.0f;
    // The controller's colour still follows its tuning, but the device keeps the first frame's.
    SetTuning("Fog.Controller.Points.0.R", 0.0f);
    // SetTuning also runs the handlers, whereas the two direct writes to the mode and the range
    // end change nothing but the tree.
    SetTuning("Fog.Controller.Points.45.R", 0.0f);
    StartCallLog();
    RenderFrame();
    for (D3DRENDERSTATETYPE state :
         {D3DRS_FOGCOLOR, D3DRS_FOGVERTEXMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY})
        EXPECT_TRUE(StateCalls(state).empty()) << "state " << state;
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGEND), std::bit_cast<DWORD>(2000.0f));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0xFF7359FFu);
}

TEST_F(SceneFogTest, SetUpRegistersTheControllersTuning)
{
    app->InitScene();
    ASSERT_EQ(app->m_FogController.GetPoints().size(), FogController::kPointCount);
    // The points stand 45 degrees apart, so index 2 is the 90 degree point that the edit below
    // names.
    EXPECT_FLOAT_EQ(app->m_FogController.GetPoints()[2].color.b, 1.0f);
    SetTuning("Fog.Controller.Points.90.B", 0.5f);
    EXPECT_FLOAT_EQ(app->m_FogController.GetPoints()[2].color.b, 0.5f);
}

} // namespace
