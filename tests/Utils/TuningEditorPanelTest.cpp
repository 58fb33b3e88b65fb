// The editor's panel as the application drives it: the layout read from the "Tuning"
// parameters, the header line, the whole panel, and saving the edits on Escape.
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "TuningEditorTestCanvas.h"
#include "TuningTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TuningTest::DrawnRect;
using TuningTest::FindLeaf;
using TuningTest::MakeTestLayout;
using TuningTest::ParseLines;
using TuningTest::RecordingCanvas;

// Alpha is compared too: the parameters give r, g and b, and the fourth component must come out as
// exactly 1.
void ExpectColour(const D3DXCOLOR& colour, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(colour.r, r);
    EXPECT_FLOAT_EQ(colour.g, g);
    EXPECT_FLOAT_EQ(colour.b, b);
    EXPECT_EQ(colour.a, 1.0f);
}

// Components left out of the lines must read as 0, so Branches with r 1 and g 0.4 becomes (1, 0.4,
// 0).
TEST(TuningEditorLayout, ReadsEveryFieldUnderThePrefix)
{
    TuningControl tuning;
    ASSERT_TRUE(ParseLines(tuning, {
                                       "Tuning.Colors.ActiveAdd.r 0.79",
                                       "Tuning.Colors.ActiveAdd.g 0.65",
                                       "Tuning.Colors.ActiveAdd.b 0.6",
                                       "Tuning.Colors.Branches.r 1",
                                       "Tuning.Colors.Branches.g 0.4",
                                       "Tuning.Colors.Leaves.g 0.6",
                                       "Tuning.Colors.Values.b 0.5",
                                       "Tuning.Colors.Details.r 0.18",
                                       "Tuning.Colors.BackgroundColor.b 0.1",
                                       "Tuning.Colors.Filter.r 0.8",
                                       "Tuning.Colors.Path.g 0.2",
                                       "Tuning.EnableBackground 0.5",
                                       "Tuning.BackgroundDispl.x 2.5",
                                       "Tuning.BackgroundDispl.y -1",
                                       "#Tuning.TabShift 15.9 (int)",
                                       "Tuning.FontScale 1.25",
                                       "Tuning.Pos.x 30",
                                       "Tuning.Pos.y 260",
                                       "Tuning.ShowedParametersDispl -7.5",
                                   }));
    Tuning::CEditorLayout layout;
    layout.Load(tuning, "Tuning");
    ExpectColour(layout.activeAdd, 0.79f, 0.65f, 0.6f);
    ExpectColour(layout.branches, 1.0f, 0.4f, 0.0f);
    ExpectColour(layout.leaves, 0.0f, 0.6f, 0.0f);
    ExpectColour(layout.values, 0.0f, 0.0f, 0.5f);
    ExpectColour(layout.details, 0.18f, 0.0f, 0.0f);
    ExpectColour(layout.background, 0.0f, 0.0f, 0.1f);
    ExpectColour(layout.filter, 0.8f, 0.0f, 0.0f);
    ExpectColour(layout.path, 0.0f, 0.2f, 0.0f);
    // 0.5 switches the background on: the number is not cut to a whole one first, as that would
    // give 0.
    EXPECT_TRUE(layout.enableBackground);
    EXPECT_EQ(layout.backgroundDisplX, 2.5f);
    EXPECT_EQ(layout.backgroundDisplY, -1.0f);
    EXPECT_EQ(layout.tabShift, 15);
    EXPECT_EQ(layout.fontScale, 1.25f);
    EXPECT_EQ(layout.posX, 30.0f);
    EXPECT_EQ(layout.posY, 260.0f);
    EXPECT_EQ(layout.showedParametersDispl, -7) << "truncated toward zero";

    // The line has a leading #, the mark of an unused parameter; loading the layout counts as a
    // read and lifts it.
    const Tuning::CLeaf* tabShift = FindLeaf(tuning, "Tuning.TabShift");
    EXPECT_FALSE(tabShift->IsUnused()) << "read by the editor, so used";
    EXPECT_TRUE(tabShift->PeekValues().front().WasRead());
}

TEST(TuningEditorLayout, MissingParametersAreCreated)
{
    TuningControl tuning;
    Tuning::CEditorLayout layout;
    // Set first so the check shows that Load overwrites the field with the created 0 rather than
    // leaving it alone.
    layout.enableBackground = true;
    layout.Load(tuning, "Editor");
    ExpectColour(layout.leaves, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(layout.enableBackground);
    EXPECT_EQ(layout.fontScale, 1.0f) << "the one default that is not 0";
    EXPECT_EQ(layout.tabShift, 0);

    // The leaves come out in name order, b, g, r, whichever was looked up first, and a created
    // parameter counts as read at once.
    Tuning::CBranch* activeAdd =
        tuning.GetRoot().FindBranchByPath(std::vector<std::string>{"Editor", "Colors", "ActiveAdd"});
    ASSERT_NE(activeAdd, nullptr);
    std::vector<std::string> order;
    for (const auto& [name, leaf] : activeAdd->GetLeaves())
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "g", "r"}));
    EXPECT_TRUE(FindLeaf(tuning, "Editor.Pos.y")->PeekValues().front().WasRead());
    EXPECT_TRUE(tuning.HasParameter("Editor.ShowedParametersDispl"));
}

// Six lines with everything open: root, Tuning, EnableDraw, Scene, Fov, On. The fixture is built
// anew for each test, so a test may change its layout freely.
class TuningEditorPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            ParseLines(tuning, {"Tuning.EnableDraw 1 (bool)", "Scene.Fov 60 10", "Scene.On 1 (bool)"}));
        tuning.GetRoot().SetExpanded(true);
        tuning.ExpandAll(true);
        tuning.SelectByPath({"Scene", "Fov"}, 0); // line 4, path 9 characters
    }

    TuningControl tuning;
    Tuning::CEditorLayout layout = MakeTestLayout();
    RecordingCanvas canvas;
};

TEST_F(TuningEditorPanelTest, HeaderShowsThePathAndTheFilterAboveTheTree)
{
    tuning.DrawHeader(canvas, layout);
    ASSERT_EQ(canvas.pieces.size(), 1u) << "no filter, no filter piece";
    EXPECT_EQ(canvas.pieces[0].text, "Scene.Fov");
    EXPECT_EQ(canvas.pieces[0].x, 30.0f);
    EXPECT_EQ(canvas.pieces[0].y, 116.0f) << "260 - 9 x 16";
    EXPECT_EQ(canvas.pieces[0].colour, layout.path);
    EXPECT_TRUE(canvas.rects.empty());

    // FOV matches the selected leaf, so the path stays Scene.Fov and the filter becomes a second
    // piece. At scale 1.5 a character is 12 pixels wide, so the six characters of " (FOV)" take
    // 72.
    tuning.GetFilter().SetText("FOV");
    // One rectangle backs both pieces, reaching 2 pixels past the text at the sides and 1 above
    // and below: 28 to 212 across, 43 to 69 down.
    layout.enableBackground = true;
    layout.fontScale = 1.5f;
    layout.posX = 30.7f;
    // Without this the piece from the first drawing would still be counted.
    canvas.Clear();
    tuning.DrawHeader(canvas, layout);
    ASSERT_EQ(canvas.pieces.size(), 2u);
    const float y = 44.0f; // 260 - 144 x 1.5
    EXPECT_EQ(canvas.pieces[0].y, y);
    EXPECT_EQ(canvas.pieces[0].x, 30.0f) << "whole pixels";
    EXPECT_EQ(canvas.pieces[0].scale, 1.5f);
    EXPECT_EQ(canvas.pieces[1].text, " (FOV)");
    EXPECT_EQ(canvas.pieces[1].x, 30.0f + 108.0f) << "after the path: 9 x 8 x 1.5";
    EXPECT_EQ(canvas.pieces[1].y, y);
    EXPECT_EQ(canvas.pieces[1].colour, layout.filter);
    // Path 108 and filter 72 pixels wide; 24 pixels high at scale 1.5.
    EXPECT_EQ(canvas.rects,
              (std::vector<DrawnRect>{{28, 43, 30 + 108 + 72 + 2, 44 + 24 + 1, layout.background}}));
}

TEST_F(TuningEditorPanelTest, PanelDrawsTheHeaderThenTheTreeAroundTheSelection)
{
    tuning.Draw(canvas, layout);
    // Lines groups the pieces by height, topmost first. The selected line lies at posY, 260, and
    // the root four lines higher at 196; the header at 116 is above them all, so it comes first.
    const auto lines = canvas.Lines();
    ASSERT_EQ(lines.size(), 7u) << "the header and the six lines of the tree";
    EXPECT_EQ(lines.begin()->second, (std::vector<std::string>{"Scene.Fov"}));
    EXPECT_EQ(lines.at(260.0f - 4 * 16.0f), (std::vector<std::string>{"- ", " --------"}));
    EXPECT_EQ(lines.at(260.0f),
              (std::vector<std::string>{"Fov", " = ", "60.0000000000", " ", "(", "10.0000000000", ")"}));

    // The key acts because the tree sets EnableDraw to 1. With details off the step of 10 is drawn
    // as "..".
    tuning.OnKeyDown('I');
    canvas.Clear();
    tuning.Draw(canvas, layout);
    EXPECT_EQ(canvas.Lines().at(260.0f),
              (std::vector<std::string>{"Fov", " = ", "60.0000000000", " ", "(", "..", ")"}))
        << "the details toggle reaches the drawing";
}

class TuningEditorSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ParseLines(tuning, {"EnableControl 1", "Scene.Fov 60", "Scene.Far 100"}));
        // Both values are read as the program would read them, so neither counts as unused when
        // the file is written.
        tuning.GetValuePtr("Scene.Fov");
        tuning.GetValuePtr("Scene.Far");
    }

    // A file that cannot be opened yields an empty string, so the searches for a line fail rather
    // than the read. Text mode turns Windows line ends into the single newline the checks look
    // for.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TestSupport::TempDir dir;
    TuningControl tuning;
};

TEST_F(TuningEditorSaveTest, EscapeSavesOnlyEditsMadeWithTheEditorOn)
{
    const std::string path = dir / TuningControl::kValuesFileName;
    EXPECT_STREQ(TuningControl::kValuesFileName, "values.txt");
    EXPECT_FALSE(tuning.SaveOnEscape(path)) << "nothing changed";
    EXPECT_FALSE(std::filesystem::exists(path));

    *tuning.GetValuePtr("Scene.Fov") = 75.0f;
    *tuning.GetValuePtr("EnableControl") = 0.0f;
    // The edit to Fov is still pending, and stays so through each refused save until the last call
    // writes it.
    EXPECT_FALSE(tuning.SaveOnEscape(path)) << "the editor is off";
    EXPECT_FALSE(std::filesystem::exists(path));

    *tuning.GetValuePtr("EnableControl") = 1.0f;
    // FAR lets Scene.Far through but not Scene.Fov, and a change the filter hides does not count
    // as something to save.
    tuning.GetFilter().SetText("FAR");
    EXPECT_FALSE(tuning.SaveOnEscape(path)) << "the changed value is filtered out of sight";

    tuning.GetFilter().Clear();
    // The same edit now goes out, and with it the untouched Scene.Far: unchanged values are
    // written as well.
    ASSERT_TRUE(tuning.SaveOnEscape(path));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("Scene.Fov 75.0000000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Scene.Far 100.0000000000\n"), std::string::npos) << text;
}

TEST_F(TuningEditorSaveTest, EscapeReportsAFileThatCouldNotBeWritten)
{
    *tuning.GetValuePtr("Scene.Fov") = 75.0f;
    // An edit is pending and EnableControl is 1, so saving is tried; false comes from the missing
    // folder, which is not created.
    EXPECT_FALSE(tuning.SaveOnEscape(dir / "missing/values.txt"));
}

} // namespace
