// A unit in the debug overlay: its text block at its place on the screen, and the facing
// lines, path, destination marker and box it draws wherever it stands.
#include "Units/UnitSceneFixture.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/SimpleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using UnitsTest::At;

// Draws one unit into the shared debug overlay and reads the texts and line vertices back. SetUp
// aims the camera at the unit and sets the projection, so the unit's screen place is known; the
// tests then call DrawDebugInfo directly, or Update, which draws and afterwards clears the unit's
// debug strings. The overlay keeps what it is given until Reset, so each drawing that is checked
// alone needs a Reset before it.
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr size_t kFacingLines = 3;
// Both shapes have 12 edges, one line each.
constexpr size_t kOctahedronLines = 12;
constexpr size_t kBoxLines = 12;

class UnitDebugDrawTest : public UnitsTest::UnitSceneFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the device and the scene must exist before transforms
        // are set and a unit is made. The overlay is a single instance that outlives the test, so
        // it is emptied here and again in TearDown.
        UnitSceneFixture::SetUp();
        overlay = CDebugInfo::GetInstance();
        overlay->Reset();
        LookAt(D3DXVECTOR3(5.0f, -10.0f, 5.0f), D3DXVECTOR3(5.0f, 5.0f, 0.0f));
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, UnitMath::kHalfPi, 1.0f, 0.1f, 1000.0f);
        CDeviceManager::GetInstance()->SetTransform(D3DTS_PROJECTION, &projection);
        ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
        unit = MakeUnit(0, 5, 5);
        ASSERT_NE(unit, nullptr);
        unit->SetDebugOutput(true);
    }
    void TearDown() override
    {
        overlay->Reset();
        UnitSceneFixture::TearDown();
    }

    static void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        D3DXMATRIX view;
        // Up is +z, so eye and target must not stand straight above one another, or the view
        // matrix has no sideways axis. The projection from SetUp stays in force.
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        CDeviceManager::GetInstance()->SetTransform(D3DTS_VIEW, &view);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : overlay->GetMainText().GetTexts())
            texts.push_back(entry.text);
        return texts;
    }

    // The colour of every line drawn, in order.
    std::vector<D3DCOLOR> LineColors() const
    {
        std::vector<D3DCOLOR> colors;
        const auto& vertices = overlay->GetLines().GetVertices();
        // Two vertices make a line, so the step is 2 and the colour is read from the first of
        // them.
        for (size_t i = 0; i + 1 < vertices.size(); i += 2)
            colors.push_back(vertices[i].color);
        return colors;
    }

    D3DXVECTOR3 LineEnd(size_t line, int end) const
    {
        // The argument end is 0 for the start of the line and 1 for its finish.
        const auto& vertex = overlay->GetLines().GetVertices()[2 * line + end];
        return D3DXVECTOR3(vertex.x, vertex.y, vertex.z);
    }

    CDebugInfo* overlay = nullptr;
    CUnit* unit = nullptr;
    D3DVIEWPORT9 viewport{};
};

TEST_F(UnitDebugDrawTest, TextBlockStandsAtTheUnitsScreenPlaceTenPixelsALine)
{
    unit->SetAngle(UnitMath::kHalfPi);
    unit->SetSpeed(2.5f);
    unit->SetVariable("mood", "calm");
    unit->SetVariable("goal", "pond");
    unit->AddDebugString("first");
    unit->AddDebugString("second");
    unit->DrawDebugInfo(*overlay);

    // The block has a fixed order: name, angle in degrees, speed, state and position, then the
    // debug strings as they were added, then the variables. Here goal comes before mood although
    // it was set second.
    const std::vector<std::string> expected{"U0",
                                            "Angle: 90.000000",
                                            "Speed: 2.500000",
                                            std::string("State: ") + unit->GetUnitState(),
                                            "Position: 5.0, 5.0, 0.0",
                                            "first",
                                            "second",
                                            "goal: pond",
                                            "mood: calm"};
    EXPECT_EQ(Texts(), expected);
    const auto& entries = overlay->GetMainText().GetTexts();
    ASSERT_EQ(entries.size(), expected.size());
    // The unit stands where the camera looks: the middle of the viewport.
    const float middleX = std::floor(static_cast<float>(viewport.Width) * 0.5f) + 0.5f;
    // Half the height, taken to the centre of a pixel: a height of 600 gives 300.5. The ninth line
    // then stands 80 pixels lower.
    const float middleY = std::floor(static_cast<float>(viewport.Height) * 0.5f) + 0.5f;
    for (size_t line = 0; line < entries.size(); ++line) {
        EXPECT_NEAR(entries[line].x, middleX, 1.0f) << line;
        EXPECT_NEAR(entries[line].y, middleY + 10.0f * static_cast<float>(line), 1.0f) << line;
    }
}

TEST_F(UnitDebugDrawTest, BehindTheCameraOnlyTheWorldShapesAreDrawn)
{
    // Straight behind the eye: the projection mirrors the unit into the middle of the frame.
    LookAt(D3DXVECTOR3(5.0f, 20.0f, 0.0f), D3DXVECTOR3(5.0f, 40.0f, 0.0f));
    // The unit is 15 behind the eye on its axis, so its projected x and y alone look valid. The
    // text has to be held back by depth, while the lines are world geometry and are drawn
    // regardless.
    unit->DrawDebugInfo(*overlay);
    EXPECT_TRUE(Texts().empty());
    const std::vector<D3DCOLOR> colors = LineColors();
    // That makes 3 + 12 + 12 = 27 lines. The unit has no path here, so none is drawn for it.
    ASSERT_EQ(colors.size(), kFacingLines + kOctahedronLines + kBoxLines);
    for (size_t line = 0; line < kFacingLines; ++line)
        EXPECT_EQ(colors[line], kRed) << line;
    for (size_t line = colors.size() - kBoxLines; line < colors.size(); ++line)
        EXPECT_EQ(colors[line], kWhite) << line;
}

TEST_F(UnitDebugDrawTest, FacingLinesAreFiveRadiiLong)
{
    struct Case {
        float radius;
        float length;
    };
    // Radius 0.5 gives 2.5, and a negative radius gives a fixed 100. Radius 0 still yields lines,
    // with both ends at the unit. The second line points upward at half the length, so 1.25 and
    // 50.
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.5f, 2.5f}, Case{-1.0f, 100.0f}}) {
        SCOPED_TRACE(c.radius);
        overlay->Reset();
        unit->SetRadius(c.radius);
        unit->SetDirection(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        unit->DrawDebugInfo(*overlay);
        UnitsTest::ExpectNear(LineEnd(0, 0), At(5, 5), 1e-4f);
        UnitsTest::ExpectNear(LineEnd(0, 1), At(5, 5 + c.length), 1e-4f);
        UnitsTest::ExpectNear(LineEnd(1, 1), At(5, 5, 0.5f * c.length), 1e-4f);
    }
}

TEST_F(UnitDebugDrawTest, ADebugStringShowsInOneFrameOnly)
{
    unit->AddDebugString("once");
    unit->Update(lua.Get());
    const std::vector<std::string> first = Texts();
    EXPECT_NE(std::find(first.begin(), first.end(), "once"), first.end());
    EXPECT_TRUE(unit->GetDebugStrings().empty());

    overlay->Reset();
    unit->Update(lua.Get());
    const std::vector<std::string> second = Texts();
    // The rest of the block must still be there, so that the missing string is not explained by
    // nothing having been drawn.
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(std::find(second.begin(), second.end(), "once"), second.end());
}

TEST_F(UnitDebugDrawTest, NothingIsDrawnWithDebugOutputOff)
{
    unit->SetDebugOutput(false);
    unit->AddDebugString("hidden");
    unit->DrawDebugInfo(*overlay);
    // Update discards the strings even with the output off, so they do not pile up and appear
    // together when it is switched on.
    unit->Update(lua.Get());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(overlay->GetLines().GetVertices().size(), 0u);
    EXPECT_TRUE(unit->GetDebugStrings().empty());
}

} // namespace
