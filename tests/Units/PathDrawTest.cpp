// A path in the debug overlay: the lines of each kind and the end markers, in their colours.
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/SimpleMesh.h"
#include "support/GraphicsTestDevice.h"
#include "Units/Path.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
// A marker is seven lines.
constexpr size_t kMarkerLines = 7;

class PathDrawTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        overlay = std::make_unique<CDebugInfo>();
    }
    // The overlay is released before the base class tears down the device layer, the reverse of
    // the order in SetUp.
    void TearDown() override
    {
        overlay.reset();
        DeviceLayerTest::TearDown();
    }

    // The colour of every line drawn, in order.
    std::vector<D3DCOLOR> LineColors() const
    {
        std::vector<D3DCOLOR> colors;
        const auto& vertices = overlay->GetLines().GetVertices();
        // Vertices come in pairs, one pair to a line, and the first of each pair gives the colour.
        // Writing the bound as i + 1 keeps an empty list from wrapping below zero.
        for (size_t i = 0; i + 1 < vertices.size(); i += 2)
            colors.push_back(vertices[i].color);
        return colors;
    }

    std::unique_ptr<CDebugInfo> overlay;
};

TEST_F(PathDrawTest, PolylinePiecesAlternateBetweenMarkers)
{
    CPath path;
    path.SetLoop(true);
    ASSERT_TRUE(path.BuildCustomPathPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // Set again after the build, so that looping is on when drawing starts whatever the build did
    // to the flag.
    path.SetLoop(true);
    path.DebugDraw(*overlay);
    // Sixteen lines in all: seven for the start marker, two pieces for three points, seven for the
    // end marker. Looping adds no closing piece.
    std::vector<D3DCOLOR> expected(kMarkerLines, kRed);
    expected.push_back(kBlue);
    expected.push_back(kRed);
    expected.insert(expected.end(), kMarkerLines, kRed);
    EXPECT_EQ(LineColors(), expected);
    EXPECT_TRUE(path.GetLoop()) << "restored after drawing";
    const auto& vertices = overlay->GetLines().GetVertices();
    EXPECT_FLOAT_EQ(vertices[1].z, 100.0f) << "the marker's size without a net";
}

TEST_F(PathDrawTest, LineAndArc)
{
    CPath path;
    path.BuildLinePath({0, 0, 0}, {0, 5, 0});
    path.DebugDraw(*overlay);
    // A line path gives a single blue line and no markers.
    EXPECT_EQ(LineColors(), std::vector<D3DCOLOR>{kBlue});

    // A fresh overlay, so that the line drawn above is not counted among the arc's vertices.
    auto arcOverlay = std::make_unique<CDebugInfo>();
    path.SetUseSurface(false);
    ASSERT_TRUE(path.BuildArcPath({2, 0, 0}, {0, 0, 0}, CPath::kArcClockwise, 3.0f));
    path.DebugDraw(*arcOverlay);
    const auto& vertices = arcOverlay->GetLines().GetVertices();
    ASSERT_EQ(vertices.size(), 18u) << "nine pieces";
    EXPECT_EQ(vertices[0].color, kGreen);
}

} // namespace
