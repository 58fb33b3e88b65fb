#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using Platform::D3D9Call;

const D3DXCOLOR kRed(1.0f, 0.0f, 0.0f, 1.0f);

// Runs each test in an empty working folder, where the overlay looks for its
// fonts.
class DebugInfoTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        timer.SetSpeed(0.5f);
    }
    void TearDown() override
    {
        info.reset();
        std::filesystem::current_path(previousFolder);
        DeviceLayerTest::TearDown();
    }

    CDebugInfo& Info()
    {
        if (info == nullptr)
            info = std::make_unique<CDebugInfo>(&timer);
        return *info;
    }

    // Writes an embedded font resource as a file of the working folder.
    static void WriteFontFile(const char* resource, const char* file)
    {
        const HMODULE module = GetModuleHandleA(nullptr);
        const HRSRC found = FindResourceA(module, resource, RT_RCDATA);
        ASSERT_NE(found, nullptr);
        std::ofstream(file, std::ios::binary)
            .write(static_cast<const char*>(LockResource(LoadResource(module, found))),
                   SizeofResource(module, found));
    }

    TestSupport::TempDir dir;
    std::filesystem::path previousFolder;
    CGlobalDebugTimer timer;
    std::unique_ptr<CDebugInfo> info;
};

TEST_F(DebugInfoTest, LoadsTheSmallFontElseTheLargeOneElseLogs)
{
    Info();
    EXPECT_NE(NewLogText().find("CDebugInfo: FAILED to find any fonts\n"), std::string::npos);
    EXPECT_EQ(Info().GetLineHeight(), 0);
    info.reset();

    WriteFontFile("NEWFONT.FNT", "NewFont.fnt");
    EXPECT_EQ(Info().GetLineHeight(), 43);
    info.reset();

    WriteFontFile("SMALLFONT.FNT", "SmallFont.fnt");
    EXPECT_EQ(Info().GetLineHeight(), 20);
    EXPECT_NE(Info().GetFont().GetTexture(), nullptr);
    EXPECT_GT(Info().GetTextWidth("Overlay"), 0);
}

TEST_F(DebugInfoTest, ShapesAddTheirLines)
{
    const D3DXVECTOR3 c(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 corners[8] = {};
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, 0.5f);
    const std::vector<std::pair<const char*, std::function<void(CDebugInfo&)>>> shapes = {
        {"line", [&](CDebugInfo& i) { i.DrawLine(c, c, kRed); }},
        {"circle", [&](CDebugInfo& i) { i.DrawCircle(2.0f, c, D3DXVECTOR3(0.0f, 0.0f, 1.0f), kRed); }},
        {"sphere", [&](CDebugInfo& i) { i.DrawSphere(2.0f, c, kRed); }},
        {"octahedron", [&](CDebugInfo& i) { i.DrawOctahedron(2.0f, c, kRed); }},
        {"aligned box", [&](CDebugInfo& i) { i.DrawAlignedBox(c, 1.0f, 2.0f, 3.0f, kRed); }},
        {"box", [&](CDebugInfo& i) { i.DrawBox(c, D3DXVECTOR3(1.0f, 2.0f, 3.0f), rotation, kRed); }},
        {"hexahedron", [&](CDebugInfo& i) { i.DrawHexahedron(corners, kRed); }},
        {"grid 0 x 1", [&](CDebugInfo& i) { i.DrawGrid(c, 4.0f, 4.0f, 0, 1, kRed); }},
        {"grid 2 x 1", [&](CDebugInfo& i) { i.DrawGrid(c, 4.0f, 4.0f, 2, 1, kRed); }},
        {"cone", [&](CDebugInfo& i) { i.DrawCone(c, kRed); }},
        {"cylinder",
         [&](CDebugInfo& i) {
             i.DrawCylinder(c, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2.0f, 1.0f, 0.0f, false, false, kRed);
         }},
        {"cylinder with fans",
         [&](CDebugInfo& i) {
             i.DrawCylinder(c, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2.0f, 1.0f, 0.0f, true, true, kRed);
         }},
    };
    const size_t expectedLines[] = {1, 40, 120, 12, 12, 12, 12, 0, 5, 41, 240, 400};
    for (size_t k = 0; k < shapes.size(); ++k) {
        Info().Reset();
        shapes[k].second(Info());
        EXPECT_EQ(Info().GetLines().GetIndexCount(), 2 * expectedLines[k]) << shapes[k].first;
        EXPECT_EQ(Info().GetLines().GetVertexCount(), 2 * expectedLines[k]) << shapes[k].first;
    }
}

TEST_F(DebugInfoTest, ASphereIsThreeCirclesOfItsRadius)
{
    const D3DXVECTOR3 centre(1.0f, 2.0f, 3.0f);
    Info().DrawSphere(2.0f, centre, kRed);
    for (const SimpleMesh::TVertex& v : Info().GetLines().GetVertices()) {
        const float distance = std::sqrt((v.x - 1.0f) * (v.x - 1.0f) + (v.y - 2.0f) * (v.y - 2.0f) +
                                         (v.z - 3.0f) * (v.z - 3.0f));
        EXPECT_NEAR(distance, 2.0f, 1e-5f);
        EXPECT_EQ(v.color, 0xFFFF0000u);
    }
}

TEST_F(DebugInfoTest, AnArrowIsSixTriangles)
{
    Info().DrawArrow(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(5.0f, 0.0f, 0.0f), kRed);
    EXPECT_EQ(Info().GetTriangles().GetIndexCount(), 18u);
    const auto& tip = Info().GetTriangles().GetVertices()[2];
    EXPECT_FLOAT_EQ(tip.x, 6.0f) << "the head reaches one unit past the end";
}

TEST_F(DebugInfoTest, CollectorsGrowByAFifth)
{
    SimpleMesh mesh(SimpleMesh::EKind::Lines);
    const auto addVertices = [&](int count) {
        for (int k = 0; k < count; ++k)
            mesh.AddIndex(mesh.AddVertex(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kRed));
    };
    addVertices(10);
    StartCallLog();
    mesh.Draw();
    EXPECT_EQ(mesh.GetVertexCapacity(), 12);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    EXPECT_EQ(GraphicsTest::CallArgs(D3D9Call::DrawIndexedPrimitive).back()[5], 5u) << "lines";
    addVertices(2);
    mesh.Draw();
    EXPECT_EQ(mesh.GetVertexCapacity(), 12);
    addVertices(1);
    mesh.Draw();
    EXPECT_EQ(mesh.GetVertexCapacity(), 15);
    mesh.Clear();
    mesh.Draw();
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 3u) << "an empty collector draws nothing";
    EXPECT_EQ(mesh.GetVertexCapacity(), 15) << "capacities stay";
}

TEST_F(DebugInfoTest, ATimedMessageIsPrintedUntilItsTimeRunsOut)
{
    Info().SetConsole(10, 100, 12);
    Info().AddTimedMessage(2.0f, "%d seconds", 2);
    // Each render lowers the time by the frame time, 0.5 s.
    for (int render = 1; render <= 4; ++render) {
        Info().Render();
        const bool shown = render < 4;
        EXPECT_EQ(Info().GetTimedMessages().size(), shown ? 1u : 0u) << render;
        EXPECT_EQ(Info().GetMainText().GetTexts().size(), shown ? 1u : 0u) << render;
        Info().Reset();
    }
}

TEST_F(DebugInfoTest, ConsoleLinesMoveTheCursorAndResetKeepsTheLastingState)
{
    WriteFontFile("NEWFONT.FNT", "NewFont.fnt");
    Info().SetConsole(10, 100, 12);
    Info().PrintConsoleLine("short");
    Info().PrintConsoleLine("a longer line");
    EXPECT_EQ(Info().GetConsoleCursorY(), 124);
    const auto& texts = Info().GetMainText().GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].y, 112.5f);
    EXPECT_EQ(texts[1].color.r, 1.0f);
    EXPECT_EQ(Info().GetConsoleWidth(), Info().GetTextWidth("a longer line"));

    Info().AddMessage("%s", std::string(3000, 'x').c_str());
    ASSERT_EQ(Info().GetMessages().size(), 1u);
    EXPECT_EQ(Info().GetMessages()[0].size(), 2046u);
    Info().AddTimedMessage(5.0f, "stays");
    Info().DrawLine2D({0.0f, 0.0f}, {1.0f, 1.0f}, kRed);

    Info().Reset();
    EXPECT_EQ(Info().GetConsoleCursorY(), 100);
    EXPECT_TRUE(Info().GetMainText().GetTexts().empty());
    EXPECT_TRUE(Info().GetMessages().empty());
    EXPECT_EQ(Info().GetScreenLines().GetIndexCount(), 0u);
    EXPECT_EQ(Info().GetTimedMessages().size(), 1u);
    EXPECT_GT(Info().GetConsoleWidth(), 0);
}

TEST_F(DebugInfoTest, AGraphDrawsItsNewestValuesInAFrame)
{
    for (float value : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        Info().AddGraphValue("fps", value);
    Info().DrawGraph(0, 0, 5, 10, "fps", 2.0f, kRed, kRed);
    // Width 5 shows the three newest values, then the four frame lines.
    const auto& lines = Info().GetScreenLines().GetScreenVertices();
    ASSERT_EQ(lines.size(), 2u * (3 + 4));
    EXPECT_EQ(lines[0].x, 3.0f);
    EXPECT_EQ(lines[0].y, 5.0f);
    EXPECT_EQ(lines[1].y, -5.0f) << "mid - scale x newest";
    EXPECT_EQ(lines[4].x, 1.0f);
    EXPECT_EQ(Info().GetMainText().GetTexts().size(), 1u) << "the name";
}

TEST_F(DebugInfoTest, ImmediateTextIsDrawnAtOnce)
{
    WriteFontFile("NEWFONT.FNT", "NewFont.fnt");
    StartCallLog();
    Info().DrawText(5, 5, "now", kRed, true);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    EXPECT_TRUE(Info().GetMainText().GetTexts().empty());
    Info().DrawText(5, 5, "later", kRed);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    EXPECT_EQ(Info().GetMainText().GetTexts().size(), 1u);
}

TEST_F(DebugInfoTest, RenderDrawsEachCollectorOnceAndRestoresStates)
{
    WriteFontFile("NEWFONT.FNT", "NewFont.fnt");
    Info().DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), kRed);
    Info().DrawLine2D({0.0f, 0.0f}, {1.0f, 1.0f}, kRed);
    Info().DrawTriangle(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f),
                        D3DXVECTOR3(0.0f, 1.0f, 0.0f), kRed);
    Info().DrawText(5, 5, "text", kRed);
    StartCallLog();
    Info().Render();
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 4u);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

TEST_F(DebugInfoTest, LabelsFollowTheirProjectionLineByLine)
{
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    manager->SetTransform(D3DTS_VIEW, &view);
    manager->SetTransform(D3DTS_PROJECTION, &projection);
    Info().SetConsole(0, 0, 15);
    Info().DrawText3D(D3DXVECTOR3(0.0f, 0.0f, 10.0f), "a\nb", kRed, 1.0f);
    Info().DrawText3D(D3DXVECTOR3(0.0f, 0.0f, -10.0f), "behind", kRed, 1.0f);
    Info().Render();
    const auto& texts = Info().GetLabelText().GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "a");
    EXPECT_EQ(texts[1].text, "b");
    EXPECT_EQ(texts[1].y - texts[0].y, 15.0f);
    EXPECT_EQ(texts[0].x, 320.5f) << "the viewport centre";
}

} // namespace
