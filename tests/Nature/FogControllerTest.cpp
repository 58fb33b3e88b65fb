// The fog colour for where the camera looks: eight horizon points and two pitch bands.
#include "Nature/FogController.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/DegToRad.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr float kTolerance = 1e-4f;
const std::string kPrefix = "Fog.Controller";

// Compares channel by channel within the tolerance; the text in what tells the cases of a loop
// apart when one fails.
void ExpectColor(const D3DXCOLOR& actual, const D3DXCOLOR& expected, const std::string& what = "")
{
    EXPECT_NEAR(actual.r, expected.r, kTolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, kTolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, kTolerance) << what;
    EXPECT_NEAR(actual.a, expected.a, kTolerance) << what;
}

// The blend factor is not clamped, which the inverted band test relies on when it passes -0.5.
D3DXCOLOR Mix(const D3DXCOLOR& a, const D3DXCOLOR& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A colour of its own for point k.
D3DXCOLOR PointColor(int k)
{
    // Point 3, for example, gets (0.3, 0.7, 0.15, 1), so picking a wrong neighbour shows in three
    // channels.
    return {0.1f * static_cast<float>(k), 1.0f - 0.1f * static_cast<float>(k), 0.05f * static_cast<float>(k),
            1.0f};
}

class FogControllerTest : public ::testing::Test {
protected:
    // The controller is given a plain pointer; the fixture keeps ownership of the camera.
    FogControllerTest() : camera(std::make_unique<Camera>("FogCamera")) { fog.SetCamera(camera.get()); }

    // Headings turn from x towards -y (clockwise seen from above); a positive pitch looks up.
    void Look(float headingDegrees, float upDegrees)
    {
        // The target lies on the unit sphere: heading 90 with level pitch gives (0, -1, 0). It
        // equals the view direction only for a camera standing at the origin.
        const float h = headingDegrees * 3.14159265f / 180.0f;
        const float p = upDegrees * 3.14159265f / 180.0f;
        camera->SetTargetPoint({std::cos(p) * std::cos(h), -std::cos(p) * std::sin(h), std::sin(p)});
    }

    D3DXCOLOR ColorLooking(float headingDegrees, float upDegrees)
    {
        Look(headingDegrees, upDegrees);
        D3DXCOLOR color;
        fog.GetColor(color);
        return color;
    }

    // Points with colours of their own; the bands out of reach unless a test moves them.
    void RegisterDistinctPoints(float startAngle = 0.0f)
    {
        // The values have to be in the store before RegisterTuning runs at the end, which then
        // takes them up instead of its own defaults.
        tuning.GetValue(kPrefix + ".StartAngle", startAngle);
        for (int k = 0; k < 8; ++k) {
            const std::string name = kPrefix + ".Points." + std::to_string(45 * k) + ".";
            const D3DXCOLOR color = PointColor(k);
            tuning.GetValue(name + "R", color.r);
            tuning.GetValue(name + "G", color.g);
            tuning.GetValue(name + "B", color.b);
            tuning.GetValue(name + "Density", 0.1f * static_cast<float>(k));
        }
        // Pitch cannot exceed 90 degrees, where a band starting at 90 has only just reached a fade
        // of zero, so the horizon colours show unmixed.
        for (const char* band : {".HorizHiAngle.", ".HorizLowAngle."}) {
            tuning.GetValue(kPrefix + band + "MinAngle", 90.0f);
            tuning.GetValue(kPrefix + band + "MaxAngle", 100.0f);
        }
        fog.RegisterTuning(tuning, kPrefix);
    }

    // As the editor changes a value: stored, then reported.
    void Change(const std::string& name, float value)
    {
        *tuning.GetValuePtr(name) = value;
        // Writing through the pointer only stores the number; the notification is what makes the
        // controller's handler take it over.
        tuning.NotifyChange(name, value);
    }

    // Members are destroyed in reverse order, so the controller goes first, while the camera it
    // points to and the tuning store it registered with still exist.
    TuningControl tuning;
    std::unique_ptr<Camera> camera;
    FogController fog;
};

TEST_F(FogControllerTest, AHeadingAtAPointsAngleGivesItsColour)
{
    RegisterDistinctPoints();
    for (int k = 0; k < 8; ++k) {
        const float heading = 45.0f * static_cast<float>(k);
        ExpectColor(ColorLooking(heading, 0.0f), PointColor(k), std::to_string(k));
        EXPECT_NEAR(fog.GetDensity(), 0.1f * static_cast<float>(k), kTolerance) << k;
    }
}

TEST_F(FogControllerTest, BetweenPointsTheColourIsInterpolatedAlsoAcrossTheWrap)
{
    RegisterDistinctPoints();
    // Heading 100 is 10 degrees past point 2 at 90, and points are 45 degrees apart, which gives
    // the factor 10/45.
    ExpectColor(ColorLooking(100.0f, 0.0f), Mix(PointColor(2), PointColor(3), 10.0f / 45.0f), "100");
    // 350 degrees lies between point 7 (315) and point 0 (360).
    ExpectColor(ColorLooking(350.0f, 0.0f), Mix(PointColor(7), PointColor(0), 35.0f / 45.0f), "350");
    // Point 0 has density 0, so only point 7's share remains: 0.7 * 10/45, about 0.156.
    EXPECT_NEAR(fog.GetDensity(), 0.7f * (10.0f / 45.0f), kTolerance);
}

TEST_F(FogControllerTest, TheStartAngleTurnsEveryPoint)
{
    RegisterDistinctPoints(30.0f);
    EXPECT_NEAR(fog.GetPoints()[0].angle, DegToRad(30.0f), kTolerance);
    // The last point lies seven steps past the start: 30 + 7 * 45 = 345.
    EXPECT_NEAR(fog.GetPoints()[7].angle, DegToRad(345.0f), kTolerance);
    ExpectColor(ColorLooking(30.0f, 0.0f), PointColor(0), "30");
    // 10 degrees lies between point 7 (345) and point 0 (30).
    ExpectColor(ColorLooking(10.0f, 0.0f), Mix(PointColor(7), PointColor(0), 25.0f / 45.0f), "10");

    // A new start angle re-spreads the points and keeps their colours.
    Change(kPrefix + ".StartAngle", 90.0f);
    // The comparison is exact because the angle should come from this very multiplication, with no
    // rounding from further steps.
    EXPECT_EQ(fog.GetPoints()[0].angle, 90.0f * 0.017453292f);
    ExpectColor(ColorLooking(135.0f, 0.0f), PointColor(1), "135");
}

TEST_F(FogControllerTest, BandsFadeInPastTheirMinimumPitch)
{
    RegisterDistinctPoints();
    const D3DXCOLOR horizon = PointColor(0);
    const D3DXCOLOR high(1.0f, 0.0f, 0.0f, 1.0f);
    const D3DXCOLOR low(0.0f, 0.0f, 1.0f, 1.0f);
    // These calls replace the unreachable 90 to 100 degree bands that the registration has just
    // set.
    fog.SetHighBand(DegToRad(20.0f), DegToRad(30.0f), high);
    // The low band takes positive angles measured downwards, so 40 to 80 covers the pitches from
    // -40 to -80.
    fog.SetLowBand(DegToRad(40.0f), DegToRad(80.0f), low);
    fog.SetHighBandDensity(1.0f);
    const struct {
        float up;
        D3DXCOLOR expected;
    } cases[] = {
        {20.0f, horizon},                  // at the high band's minimum: s = 0
        {25.0f, Mix(horizon, high, 0.5f)}, // half way
        {30.0f, high},                     // at its maximum
        {60.0f, high},                     // beyond: held at 1
        {-40.0f, horizon},                 // at the low band's minimum
        {-60.0f, Mix(horizon, low, 0.5f)}, // looking down
        {-80.0f, low},
    };
    for (const auto& c : cases)
        ExpectColor(ColorLooking(0.0f, c.up), c.expected, std::to_string(c.up));
    Look(0.0f, 25.0f);
    // The density follows the camera by itself, with no GetColor call after Look. Point 0 has
    // density 0 and the band 1, so half way up the band gives 0.5.
    EXPECT_NEAR(fog.GetDensity(), 0.5f, kTolerance);

    // Kept as it stands: a maximum below the minimum extrapolates.
    fog.SetLowBand(DegToRad(40.0f), DegToRad(30.0f), low);
    // The fade works out as (45 - 40) / (30 - 40) = -0.5, which pushes the colour away from the
    // band's instead of towards it.
    ExpectColor(ColorLooking(0.0f, -45.0f), Mix(horizon, low, -0.5f), "inverted band");
}

TEST_F(FogControllerTest, ShippedValuesGiveOneColourAndTheHighBandAtTwentyFiveDegreesUp)
{
    const std::filesystem::path defaults =
        TestSupport::DataFolder() / ".." / ".." / "resources" / "tuning" / "defaults.txt";
    ASSERT_TRUE(tuning.LoadValuesFile(defaults.string(), TuningControl::LOAD_MARK_UNUSED));
    // The file holds no densities: the high band's alone shows how far it has faded in.
    tuning.GetValue(kPrefix + ".HorizHiAngle.Density", 1.0f);
    // Registration comes after the file and the added density, so that the controller picks up
    // both.
    fog.RegisterTuning(tuning, kPrefix);

    // The expected colour is the same for every heading and pitch, so it cannot show whether a
    // band is active; the density checks below do that.
    const D3DXCOLOR shipped(0.45f, 0.35f, 1.0f, 1.0f);
    for (const float heading : {0.0f, 44.0f, 200.0f, 359.0f})
        for (const float up : {0.0f, 25.0f, 45.0f, -50.0f, -85.0f})
            ExpectColor(ColorLooking(heading, up), shipped,
                        std::to_string(heading) + " " + std::to_string(up));
    Look(123.0f, 25.0f);
    // With no density at the horizon, the result equals the high band's fade: half at 25 degrees
    // up and nothing at 15, below the band.
    EXPECT_NEAR(fog.GetDensity(), 0.5f, kTolerance);
    Look(123.0f, 15.0f);
    EXPECT_NEAR(fog.GetDensity(), 0.0f, kTolerance);
}

TEST_F(FogControllerTest, RegistrationNamesEveryPointAndConvertsDegrees)
{
    // The store is empty at this point, so every name found below was created by the registration
    // itself.
    fog.RegisterTuning(tuning, kPrefix);
    ASSERT_EQ(fog.GetPoints().size(), 8u);
    for (int d = 0; d < 360; d += 45)
        for (const char* part : {"R", "G", "B", "Density"}) {
            const std::string name = kPrefix + ".Points." + std::to_string(d) + "." + part;
            EXPECT_TRUE(tuning.HasParameter(name)) << name;
            // Exactly one handler per name means that a change is applied once.
            EXPECT_EQ(tuning.CountHandlers(name), 1u) << name;
        }
    for (const char* name : {".StartAngle", ".HorizHiAngle.MinAngle", ".HorizHiAngle.Color.B",
                             ".HorizHiAngle.Density", ".HorizLowAngle.MaxAngle", ".HorizLowAngle.Density"})
        EXPECT_TRUE(tuning.HasParameter(kPrefix + name)) << name;
    EXPECT_EQ(fog.GetPoints()[3].angle, 135.0f * 0.017453292f);
    EXPECT_EQ(DegToRad(180.0f), 180.0f * 0.017453292f);

    // Each handler passes its point's colour with A = 1.
    Change(kPrefix + ".Points.90.G", 0.5f);
    EXPECT_EQ(fog.GetPoints()[2].color.g, 0.5f);
    EXPECT_EQ(fog.GetPoints()[2].color.a, 1.0f);
}

TEST(FogControllerWithoutCamera, KeepsTheLastValue)
{
    FogController fog;
    // The nines make sure that GetColor really writes: without a camera or points it has to return
    // zeros.
    D3DXCOLOR color(9, 9, 9, 9);
    fog.GetColor(color);
    ExpectColor(color, {0, 0, 0, 0});
    EXPECT_EQ(fog.GetDensity(), 0.0f);

    fog.AddPoint(0.0f, {0.2f, 0.4f, 0.6f, 1.0f}, 0.3f);
    // Heading and pitch are passed directly since there is no camera. A lone point answers for any
    // heading, and GetColor then returns this last result.
    fog.Evaluate(1.0f, 0.0f);
    fog.GetColor(color);
    ExpectColor(color, {0.2f, 0.4f, 0.6f, 1.0f});
    EXPECT_NEAR(fog.GetDensity(), 0.3f, kTolerance);
}

TEST(FogControllerPoints, AddPointWrapsItsAngle)
{
    FogController fog;
    // Angles are in radians and wrap into one turn: -0.5 becomes about 5.783 and 7.0 about 0.717.
    // The points keep the order in which they were added.
    fog.AddPoint(-0.5f, {1, 0, 0, 1}, 0.0f);
    fog.AddPoint(7.0f, {0, 1, 0, 1}, 0.0f);
    EXPECT_NEAR(fog.GetPoints()[0].angle, FogController::kTwoPi - 0.5f, kTolerance);
    EXPECT_NEAR(fog.GetPoints()[1].angle, 7.0f - FogController::kTwoPi, kTolerance);
}

} // namespace
