// The tuning tree's lines in the on-screen editor: which pieces of text each node
// draws, where, in which colour, with which backgrounds, and which lines around the
// selection are drawn at all.
#include "Engine/Utils/TuningControl/TuningTreeDrawing.h"
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/CachedTextCanvas.h"
#include "Graphics/BinaryFontTestImage.h"
#include "TuningEditorTestCanvas.h"
#include "TuningTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using TuningTest::DrawnRect;
using TuningTest::MakeTestLayout;
using TuningTest::ParseLines;
using TuningTest::RecordingCanvas;
using Pieces = std::vector<std::string>;

// Draws a tuning tree into a canvas that records text pieces and rectangles, then compares their
// text, place, colour and order with expected values. The fixture parses kTreeLines and expands
// the tree; a test then selects a line, draws and reads back what was recorded. The selected line
// lands at kPosY and other lines lie above or below it by their distance from the selection, so a
// new selection moves the whole tree. Recorded pieces pile up over several draws until Clear is
// called. The last two tests work without the fixture, on the colour function and the CachedText
// canvas.
constexpr float kPosY = 260.0f;
// Line height at font scale 1. Dividing a piece's distance from kPosY by this gives its distance
// from the selection in lines.
constexpr float kLineHeight = 16.0f;

// Lines with everything expanded:
//  0 root, 1 Water, 2 Color, 3 r, 4 Level, 5 Visible, 6 Points, 7-9 its elements,
//  10 Sky, 11 Height.
const std::vector<std::string> kTreeLines = {
    "Water.Color.r 0.5 0.1 <0, 1>", "Water.Level 3 10 (int)", "Water.Visible 1 (bool)",
    "Water.Points[] 1; 2; 3 0.5",   "Sky.Height 7",
};

class TuningTreeDrawingTest : public testing::Test {
protected:
    // A failed parse is fatal here, so GoogleTest skips the test body. ExpandAll leaves the root's
    // own flag alone, so both expand calls are needed to get the line numbers listed above.
    void SetUp() override
    {
        ASSERT_TRUE(ParseLines(tuning, kTreeLines));
        tuning.GetRoot().SetExpanded(true); // as every load leaves it
        tuning.ExpandAll(true);
    }

    // The element is -1 for a branch or an array's header, 0 for a plain value, and the index for
    // an array element. The check compares the path alone, not the element. A failing ASSERT
    // leaves this helper but not the calling test, which goes on with the wrong selection.
    void Select(const std::string& path, int element)
    {
        std::vector<std::string> parts = tuning.GetResolver().Split(path);
        tuning.SelectByPath(parts, element);
        ASSERT_EQ(tuning.GetSelectedPath(), path);
    }

    // Reads the selected line at the time of the call, so a selection must be made first. The
    // canvas is not cleared here.
    void DrawTree()
    {
        tuning.GetRoot().Draw(canvas, layout, 0, 0, " --------", tuning.GetSelectedLine(), details);
    }

    // The pieces drawn on the selected line, which always sits at the layout's y.
    Pieces SelectedLine() const
    {
        // Lines groups the pieces by their y. An empty result stands for a selected line that was
        // not drawn, so a comparison fails instead of reading past the end.
        const auto lines = canvas.Lines();
        const auto found = lines.find(kPosY);
        return found != lines.end() ? found->second : Pieces{};
    }

    TuningControl tuning;
    Tuning::CEditorLayout layout = MakeTestLayout();
    RecordingCanvas canvas;
    // Passed to Draw by DrawTree. When false, even the selected line shows ".." in place of its
    // step and range.
    bool details = true;
};

TEST_F(TuningTreeDrawingTest, EveryKindOfLineDrawsItsPieces)
{
    layout.showedParametersDispl = 20;
    details = false;
    DrawTree();
    // With details off, the step and range shrink to "..". A boolean has no bracket at all, an
    // array header has the bracket but no value, and its elements have an index and a value only.
    const std::vector<Pieces> expected = {
        {"- ", " --------"},
        {"- ", "Water"},
        {"- ", "Color"},
        {"r", " = ", "0.5000000000", " ", "(", "..", ")"},
        {"Level", " = ", "3", " ", "(", "..", ")"},
        {"Visible", " = ", "true", " "},
        {"- ", "Points", " ", "(", "..", ")"},
        {"[", "0", "] = ", "1.0000000000"},
        {"[", "1", "] = ", "2.0000000000"},
        {"[", "2", "] = ", "3.0000000000"},
        {"- ", "Sky"},
        {"Height", " = ", "7.0000000000", " ", "(", "..", ")"},
    };
    std::vector<Pieces> drawn;
    // Going through the lines by y gives them from top to bottom, which is the order of the
    // expected list.
    for (const auto& [y, pieces] : canvas.Lines())
        drawn.push_back(pieces);
    EXPECT_EQ(drawn, expected);
    for (const auto& piece : canvas.pieces)
        EXPECT_EQ(piece.scale, 1.0f) << piece.text;

    canvas.Clear();
    tuning.ExpandAll(false); // the root keeps its own flag
    DrawTree();
    drawn.clear();
    for (const auto& [y, pieces] : canvas.Lines())
        drawn.push_back(pieces);
    EXPECT_EQ(drawn, (std::vector<Pieces>{{"- ", " --------"}, {"+ ", "Water"}, {"+ ", "Sky"}}));
}

// Each character is 8 pixels wide in this canvas. "Level" starts at 60 and takes 5 x 8 = 40, so "
// = " starts at 100; that takes 24, so "3" starts at 124, and so on up to ")" at 164.
TEST_F(TuningTreeDrawingTest, PiecesFollowEachOtherAndIndentByDepth)
{
    Select("Water.Level", 0); // line 4
    DrawTree();
    // Level is at depth 2: 30 + 2 x 15; every piece starts where the previous one ended.
    std::vector<std::pair<std::string, float>> selected;
    for (const auto& piece : canvas.pieces) {
        if (piece.y == kPosY)
            selected.emplace_back(piece.text, piece.x);
    }
    const std::vector<std::pair<std::string, float>> expected = {
        {"Level", 60.0f}, {" = ", 100.0f}, {"3", 124.0f}, {" ", 132.0f},
        {"(", 140.0f},    {"10", 148.0f},  {")", 164.0f},
    };
    EXPECT_EQ(selected, expected);

    const auto* water = canvas.Find("Water");
    EXPECT_EQ(water->x, 45.0f + 16.0f) << "depth 1, after its prefix";
    EXPECT_EQ(water->y, kPosY - 3 * kLineHeight);
    const auto* color = canvas.Find("Color");
    EXPECT_EQ(color->x, 60.0f + 16.0f);
    EXPECT_EQ(color->y, kPosY - 2 * kLineHeight);
    EXPECT_EQ(canvas.Find(" --------")->x, 30.0f + 16.0f);
    EXPECT_EQ(canvas.Find(" --------")->y, kPosY - 4 * kLineHeight);
    EXPECT_EQ(canvas.Find("[")->x, 60.0f + 15.0f) << "elements indent one level more than their header";
}

TEST_F(TuningTreeDrawingTest, DetailsShowStepAndRangeOnTheSelectedLineOnly)
{
    // Adds two leaves to the tree already loaded, each with a range open at one end. Max directly
    // follows Depth, which the last check of this test relies on.
    ASSERT_TRUE(ParseLines(tuning, {"Water.Depth 2 <0, >", "Water.Max 2 <, 5> (int)"}));
    struct Case {
        const char* path;
        Pieces line;
    };
    // An open end of a range is drawn as "..", and a leaf without any range has no square
    // brackets. Where no step was given, 1 is shown. The step 0.1 appears as 0.1000000015 because
    // that is the nearest float printed with ten decimals, while integers have no decimals.
    const Case cases[] = {
        {"Water.Color.r",
         {"r", " = ", "0.5000000000", " ", "(", "0.1000000015", " [", "0.0000000000", " - ", "1.0000000000",
          "]", ")"}},
        {"Water.Level", {"Level", " = ", "3", " ", "(", "10", ")"}},
        {"Water.Visible", {"Visible", " = ", "true", " "}},
        {"Water.Depth",
         {"Depth", " = ", "2.0000000000", " ", "(", "1.0000000000", " [", "0.0000000000", " - ", "..", "]",
          ")"}},
        {"Water.Max", {"Max", " = ", "2", " ", "(", "1", " [", "..", " - ", "5", "]", ")"}},
        {"Sky.Height", {"Height", " = ", "7.0000000000", " ", "(", "1.0000000000", ")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Select(c.path, 0);
        canvas.Clear();
        DrawTree();
        EXPECT_EQ(SelectedLine(), c.line);
    }

    Select("Water.Depth", 0);
    canvas.Clear();
    details = false;
    DrawTree();
    EXPECT_EQ(SelectedLine(), (Pieces{"Depth", " = ", "2.0000000000", " ", "(", "..", ")"})) << "toggle off";
    canvas.Clear();
    details = true;
    DrawTree();
    // Depth is still selected, so Max sits one line below kPosY. Its range stays folded although
    // details are on again.
    EXPECT_EQ(canvas.Lines().at(kPosY + kLineHeight), (Pieces{"Max", " = ", "2", " ", "(", "..", ")"}))
        << "a line that is not selected";
}

TEST_F(TuningTreeDrawingTest, SelectedLineAddsTheActiveColour)
{
    Select("Water.Color.r", 0);
    DrawTree();
    // Each channel is the role's colour plus the active colour: 0.2 + 0.5 = 0.7 for red, while
    // green would reach 0.6 + 0.5 = 1.1 and is held at 1. The single space after the value is the
    // one piece of this line that keeps its plain colour.
    const D3DXCOLOR leaves(0.7f, 1.0f, 0.5f, 1.0f); // (0.2, 0.6, 0) + 0.5, at most 1
    const D3DXCOLOR values(0.5f, 0.7f, 1.0f, 1.0f);
    // This local hides the fixture's flag of the same name. DrawTree still reads the flag, so the
    // details are drawn in the second draw as well.
    const D3DXCOLOR details(0.6f, 0.7f, 0.9f, 1.0f);
    const auto at = [&](size_t i) { return canvas.pieces.at(i); };
    // The root, Water and Color come first; r is the fourth line.
    size_t first = 0;
    // If "r" were never drawn, at() would throw at the end of the pieces and fail the test, so the
    // loop cannot run forever.
    while (at(first).text != "r")
        ++first;
    const std::vector<std::pair<std::string, D3DXCOLOR>> expected = {
        {"r", leaves},    {" = ", leaves},           {"0.5000000000", values}, {" ", layout.leaves},
        {"(", details},   {"0.1000000015", details}, {" [", details},          {"0.0000000000", details},
        {" - ", details}, {"1.0000000000", details}, {"]", details},           {")", details},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(at(first + i).text, expected[i].first);
        EXPECT_EQ(at(first + i).colour, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(canvas.Find("Water")->colour, layout.branches) << "lines not selected keep their colours";
    EXPECT_EQ(canvas.Find("Level")->colour, layout.leaves);
    EXPECT_EQ(canvas.Find("3")->colour, layout.values);

    Select("Water", -1);
    canvas.Clear();
    DrawTree();
    EXPECT_EQ(canvas.Find("Water")->colour, D3DXCOLOR(1.0f, 0.9f, 0.5f, 1.0f));
}

TEST_F(TuningTreeDrawingTest, ArrayHeaderAndElementsHighlightApart)
{
    struct Case {
        int element;
        const char* firstPiece; // of the selected line
    };
    // The header and its elements share one path and differ in the element number alone. The first
    // piece tells them apart: the header starts with its fold sign, an element with "[".
    for (const Case c : {Case{-1, "- "}, Case{0, "["}, Case{2, "["}}) {
        SCOPED_TRACE(c.element);
        Select("Water.Points", c.element);
        canvas.Clear();
        DrawTree();
        // Only highlighted colours are opaque in the test layout; the selected line
        // always sits at the layout's y.
        std::set<float> highlightedLines;
        for (const auto& piece : canvas.pieces) {
            if (piece.colour.a == 1.0f)
                highlightedLines.insert(piece.y);
        }
        // Exactly one y may hold highlighted pieces. If selecting an element also lit the header,
        // or the other way round, a second y would appear in the set.
        EXPECT_EQ(highlightedLines, std::set<float>{kPosY});
        EXPECT_EQ(SelectedLine().front(), c.firstPiece);
        if (c.element >= 0) {
            EXPECT_EQ(SelectedLine().at(1), std::to_string(c.element));
        }
    }
}

// An element's y is the previous line's whole-pixel y plus 20.8, cut again: 280.8 becomes 280,
// 300.8 becomes 300, 320.8 becomes 320. Counting from the header instead would give 280, 301 and
// 322. Named nodes are placed by their distance from the selection, so Height, five lines down, is
// at 260 + 104 = 364 and does not inherit the lost fractions.
TEST_F(TuningTreeDrawingTest, ArrayElementsStepDownFromThePreviousLineInWholePixels)
{
    layout.fontScale = 1.3f; // a line is 20.8 pixels
    Select("Water.Points", -1);
    DrawTree();
    std::vector<float> ys;
    for (const auto& piece : canvas.pieces) {
        if (piece.text == "[")
            ys.push_back(piece.y);
    }
    EXPECT_EQ(ys, (std::vector<float>{280.0f, 300.0f, 320.0f})) << "not 260 + n x 20.8";
    EXPECT_EQ(canvas.Find("Water")->y, 156.0f) << "260 - 5 x 16 x 1.3, truncated";
    EXPECT_EQ(canvas.Find("Height")->y, 364.0f) << "260 + 5 x 16 x 1.3";
}

TEST_F(TuningTreeDrawingTest, BackgroundsSpanTheNamesAndTheWholeLines)
{
    Select("Water.Level", 0);
    DrawTree();
    EXPECT_TRUE(canvas.rects.empty()) << "backgrounds off";

    layout.enableBackground = true;
    layout.showedParametersDispl = 20;
    DrawTree();
    const D3DXCOLOR bg = layout.background;
    // "Level" is 40 pixels wide at x 60; the line ends after "Level = 3 (10)": 60 + 112.
    const std::vector<DrawnRect> level = {{58, 259, 102, 277, bg}, {58, 259, 174, 277, bg}};
    // Searches for the two rectangles as a neighbouring pair, so their order counts as well as
    // their presence.
    const auto found = std::search(canvas.rects.begin(), canvas.rects.end(), level.begin(), level.end());
    EXPECT_NE(found, canvas.rects.end()) << "the name's rectangle, then the line's";
    // Branches (root, Water, Color, Sky) one each; leaves (r, Level, Visible, Height) and
    // the array header two each; the three elements one each.
    EXPECT_EQ(canvas.rects.size(), 4u + 2u * 5u + 3u);
    // The header is two lines below Level; "[0] = 1.0000000000" starts at 60 + 15.
    const DrawnRect element0{73, 307, 75 + 144 + 2, 325, bg};
    EXPECT_NE(std::find(canvas.rects.begin(), canvas.rects.end(), element0), canvas.rects.end())
        << "an element's line starts one indent further in";
}

TEST_F(TuningTreeDrawingTest, OnlyTheLinesAroundTheSelectionAreDrawn)
{
    TuningControl list;
    for (int i = 0; i < 30; ++i)
        list.GetValuePtr("List.P" + std::to_string(100 + i));
    list.GetRoot().SetExpanded(true);
    list.ExpandAll(true); // 0 root, 1 List, 2 to 31 P100 to P129

    struct Case {
        int selected;
        int first;
        int last;
        const char* selectedText; // the first piece of the selected line
    };
    const Case cases[] = {{7, 0, 14, "P105"}, {0, 0, 7, "- "}, {20, 13, 27, "P118"}, {31, 24, 31, "P129"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        list.SelectLine(c.selected - list.GetSelectedLine());
        ASSERT_EQ(list.GetSelectedLine(), c.selected);
        canvas.Clear();
        list.GetRoot().Draw(canvas, layout, 0, 0, " --------", c.selected, details);
        std::set<int> drawn;
        for (const auto& [y, pieces] : canvas.Lines())
            drawn.insert(c.selected + static_cast<int>((y - kPosY) / kLineHeight));
        std::set<int> expected;
        for (int line = c.first; line <= c.last; ++line)
            expected.insert(line);
        EXPECT_EQ(drawn, expected);
        ASSERT_FALSE(SelectedLine().empty());
        EXPECT_EQ(SelectedLine().front(), c.selectedText);
    }
}

// Covers a leaf marked unused, a hidden branch and a hidden array. Hiding the branch also removes
// its leaf Height, and hiding the array also removes its elements.
TEST_F(TuningTreeDrawingTest, HiddenNodesDrawNothing)
{
    tuning.GetLeaf("Water.Visible").SetUnused();
    tuning.GetRoot().FindBranch("Sky")->SetVisible(false);
    tuning.GetRoot().FindBranch("Water")->FindLeaf("Points")->SetVisible(false);
    // The wide reach makes sure that a missing line is missing because it is hidden, not because
    // it is too far from the selection.
    layout.showedParametersDispl = 20;
    DrawTree();
    for (const char* hidden : {"Visible", "Sky", "Height", "Points", "["})
        EXPECT_EQ(canvas.Find(hidden), nullptr) << hidden;
    // Without this check an empty canvas would pass the loop above.
    EXPECT_NE(canvas.Find("Level"), nullptr);
}

TEST(TuningTreeLineColour, SelectionAddsAndLimitsToOne)
{
    Tuning::CEditorLayout layout = MakeTestLayout();
    layout.activeAdd = D3DXCOLOR(0.79f, 0.65f, 0.65f, 1.0f);
    const D3DXCOLOR role(0.16f, 0.6f, 0.05f, 0.3f);
    // A line that is not selected returns its colour untouched, alpha included.
    EXPECT_EQ(Tuning::GetLineColour(role, layout, false), role);
    const D3DXCOLOR lit = Tuning::GetLineColour(role, layout, true);
    // 0.16 + 0.79 = 0.95. Green would be 1.25 and alpha 1.3, and both stop at exactly 1, so those
    // two are compared without tolerance.
    EXPECT_FLOAT_EQ(lit.r, 0.95f);
    EXPECT_EQ(lit.g, 1.0f);
    EXPECT_FLOAT_EQ(lit.b, 0.7f);
    EXPECT_EQ(lit.a, 1.0f);
}

// The program's canvas hands the pieces to a CachedText list at the places computed above.
TEST(TuningTreeCachedText, PanelGoesIntoTheTextList)
{
    FontImages::FontImageLayout font;
    // Gives each printable ASCII character a width of 8, so the x positions below can be counted
    // by characters.
    for (uint16_t code = 32; code < 127; ++code)
        font.glyphs.push_back({code, 8});
    const auto image = FontImages::MakeFontImage(font);
    BinaryFont binaryFont;
    binaryFont.Load(image.data(), image.size()); // no device for the texture; the metrics load
    ASSERT_EQ(binaryFont.GetLineHeight(), 16);
    CachedText text;
    text.SetFont(&binaryFont);

    TuningControl tuning;
    ASSERT_TRUE(ParseLines(tuning, {"Sky.Height 7"}));
    tuning.GetRoot().SetExpanded(true);
    tuning.ExpandAll(true);
    tuning.SelectLine(2);
    Tuning::CCachedTextCanvas canvas(text);
    // Goes through the control's own Draw, not the root's, and that also puts the header with the
    // selected path above the tree.
    tuning.Draw(canvas, MakeTestLayout());

    struct Expected {
        std::string text;
        float x;
        float y;
    };
    // All positions are the computed ones plus 0.5 in both directions. Height is the selected line
    // at 260.5, with Sky and the root 16 and 32 pixels higher.
    const std::vector<Expected> expected = {
        {"Sky.Height", 30.5f, 116.5f}, // the header: 260 - 9 x 16
        {"- ", 30.5f, 228.5f},
        {" --------", 46.5f, 228.5f},
        {"- ", 45.5f, 244.5f},
        {"Sky", 61.5f, 244.5f},
        {"Height", 60.5f, 260.5f},
        {" = ", 108.5f, 260.5f},
        {"7.0000000000", 132.5f, 260.5f},
        {" ", 228.5f, 260.5f},
        {"(", 236.5f, 260.5f},
    };
    // The list stops at the opening bracket, so more texts may follow. The check must be fatal
    // because the loop indexes the texts directly.
    ASSERT_GE(text.GetTexts().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(text.GetTexts()[i].text, expected[i].text);
        EXPECT_EQ(text.GetTexts()[i].x, expected[i].x) << expected[i].text;
        EXPECT_EQ(text.GetTexts()[i].y, expected[i].y) << expected[i].text;
    }
}

} // namespace
