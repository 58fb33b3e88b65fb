// The surface net's debug drawing on the gl backend: its links as white lines of the
// debug overlay, seen from the fixture scene's camera straight above the field.
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"
#include "Nature/SurfaceNet.h"
#include "Render/NatureFixture.h"
#include "SurfaceNetTestSupport.h"

#include <memory>

namespace {

using namespace SurfaceNetTest;

constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

class SurfaceNetDebugDrawTest : public NatureRenderTest::NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // checked here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        terrain = std::make_unique<TerrainScene>(device);
        overlay = std::make_unique<CDebugInfo>();
        Camera* camera = terrain->scene->GetCamera("Camera");
        ASSERT_NE(camera, nullptr);
        camera->Apply(device);
    }

    void TearDown() override
    {
        // The overlay and the scene were made on top of the base fixture's device, so they go
        // before its TearDown.
        overlay.reset();
        terrain.reset();
        NatureFixture::TearDown();
    }

    // The net's lines alone over black; every line vertex white.
    TestSupport::Image Draw(const RegularNet& net)
    {
        net.DebugDraw(*overlay);
        // Links are summed over the flat list, so the net must have its list built before it is
        // drawn. A line has two vertices: 10 links give 20. A link held by both of its nodes
        // counts twice and is expected as two lines.
        int links = 0;
        for (int index = 0; index < net.GetFlatNodeCount(); ++index)
            links += net.GetFlatNode(index)->GetLinkCount();
        EXPECT_EQ(overlay->GetLines().GetVertices().size(), 2u * links) << "a line per link";
        for (const SimpleMesh::TVertex& vertex : overlay->GetLines().GetVertices())
            EXPECT_EQ(vertex.color, kWhite);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        overlay->Render();
        return Frame();
    }

    std::unique_ptr<TerrainScene> terrain;
    std::unique_ptr<CDebugInfo> overlay;
};

TEST_F(SurfaceNetDebugDrawTest, GeneratedNetShowsItsLinks)
{
    SurfaceNet net;
    ASSERT_TRUE(net.Generate(terrain->Object("Grass_Surface01"), 4, 4));
    EXPECT_TRUE(TestSupport::MatchesGolden(Draw(net.GetNet()), "SurfaceNetGenerated"));
}

TEST_F(SurfaceNetDebugDrawTest, NetBuiltInCodeLeavesItsEmptySlotUnlinked)
{
    constexpr int kNodes = 4;
    const std::pair<int, int> kEmpty{1, 2};
    RegularNet net;
    // The 60 units span the first node to the last, so 4 nodes lie 60 / 3 = 20 apart. The empty
    // slot at row 1, column 2 is then at x = -20 + 2 * 20 = 20 and y = -10 + 20 = 10, the point
    // looked for below.
    net.Init(-20.0f, -10.0f, 60.0f, 60.0f, kNodes, kNodes);
    for (int row = 0; row < kNodes; ++row)
        for (int column = 0; column < kNodes; ++column)
            if (std::pair{row, column} != kEmpty)
                net.AddNode(row, column, 5.0f * static_cast<float>(row));
    // Comes after the last AddNode, since links join nodes that are already there; Draw then walks
    // the flat list built from them.
    net.BuildLinks();
    net.BuildFlatList();
    const TestSupport::Image image = Draw(net);
    for (const SimpleMesh::TVertex& vertex : overlay->GetLines().GetVertices())
        EXPECT_FALSE(vertex.x == 20.0f && vertex.y == 10.0f) << "a line reaches the empty slot";
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "SurfaceNetBuiltInCode"));
}

} // namespace
