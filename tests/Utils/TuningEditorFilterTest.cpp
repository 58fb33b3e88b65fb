// The editor's name filter: its words and normalised text, typing it with Control,
// and the selection kept across changes of the filter.
#include "Platform/Windows/Keyboard.h"
#include "TuningTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TuningTest::FindLeaf;
using TuningTest::ParseLines;
using Words = std::vector<std::string>;

// COL begins both the branch Color and the leaf Colorless, and FOV begins leaves in two branches,
// so one word can hit several kinds of node. The selection test counts branches in this order, so
// a new line here shifts its numbers.
const std::vector<std::string> kTreeLines = {
    "Tuning.EnableDraw 1 (bool)",
    "Water.Color.r 1",
    "Water.Color.g 1",
    "Water.Colorless 1",
    "Water.Level 1",
    "Sky.Fov 1",
    "Camera.FovY 1",
};

// SetUp opens the root alone, so a branch found open later was opened by the filter or for the
// selection.
class TuningEditorFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ParseLines(tuning, kTreeLines));
        tuning.GetRoot().SetExpanded(true); // as every load leaves it
        tuning.SelectLine(0);
    }

    // Left Control stays held for the whole string. For capitals and digits the Windows key code
    // equals the character; a lower-case letter would stand for another key, as 'p' is 112, the
    // code of F1.
    void Type(const std::string& keys)
    {
        Platform::Keyboard::Scope held{VK_LCONTROL};
        for (char key : keys)
            tuning.OnKeyDown(static_cast<uint8_t>(key));
    }
    // Visible means let through by the filter, whether or not the branches above are open: Color.r
    // counts as shown while Color is closed. The path must name an existing leaf, as the result is
    // used unchecked.
    bool Shows(const std::string& path) { return FindLeaf(tuning, path)->IsVisible(); }

    Platform::Keyboard::Scope keys;
    TuningControl tuning;
};

TEST_F(TuningEditorFilterTest, TextIsNormalisedToItsWords)
{
    struct Case {
        const char* text;
        const char* normalised;
        Words words;
        bool whole; // whether every character was read as words and dots
    };
    // Empty words vanish, blanks are dropped and one closing dot survives. In WAT.C-L.X reading
    // stops at the dash: WAT and C are kept, L.X is lost.
    const Case cases[] = {
        {"WAT.COL", "WAT.COL", {"WAT", "COL"}, false}, // the last word has no "." after it
        {"WAT.", "WAT.", {"WAT"}, true},
        {"WAT..COL", "WAT.COL", {"WAT", "COL"}, false},
        {".COL", "COL", {"COL"}, false},
        {"...WAT....", "WAT.", {"WAT"}, true},
        {"WAT . COL.", "WAT.COL.", {"WAT", "COL"}, true},
        {"WAT.C-L.X", "WAT.C", {"WAT", "C"}, false},
        {"", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tuning::CVisibleFilter& filter = tuning.GetFilter();
        filter.SetText(c.text);
        EXPECT_EQ(filter.GetText(), c.normalised);
        EXPECT_EQ(filter.GetWords(), c.words);
        // Parse is called directly on a second filter to get at its result; both routes must give
        // the same words.
        Tuning::CVisibleFilter raw(&tuning.GetRoot());
        EXPECT_EQ(raw.Parse(c.text), c.whole);
        EXPECT_EQ(raw.GetWords(), c.words);
    }
}

TEST_F(TuningEditorFilterTest, WordsMatchBranchesThenLeavesInOrder)
{
    tuning.GetFilter().SetText("WAT..COL");
    ASSERT_EQ(tuning.GetFilter().GetText(), "WAT.COL");
    EXPECT_TRUE(Shows("Water.Color.r")) << "every leaf below the branch that matched the last word";
    EXPECT_TRUE(Shows("Water.Color.g"));
    EXPECT_TRUE(Shows("Water.Colorless"));
    EXPECT_FALSE(Shows("Water.Level"));
    EXPECT_FALSE(Shows("Sky.Fov"));
    Tuning::CBranch* water = tuning.GetRoot().FindBranch("Water");
    EXPECT_TRUE(water->IsExpanded()) << "opened by the filter";
    EXPECT_FALSE(water->FindBranch("Color")->IsExpanded());
    // The leaves r and g pass the filter but add no lines, since Color is closed.
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 4) << "root, Water, Color, Colorless";

    tuning.GetFilter().Clear();
    EXPECT_TRUE(Shows("Water.Level"));
    EXPECT_FALSE(water->IsExpanded());
}

TEST_F(TuningEditorFilterTest, ControlKeysTypeIntoTheFilter)
{
    TuningTest::RecordingApp app;
    tuning.SetChangeHandler(&app);
    tuning.SelectByPath({"Water", "Level"}, 0);
    Type("WAS");
    EXPECT_EQ(tuning.GetFilter().GetText(), "WAS");
    EXPECT_EQ(FindLeaf(tuning, "Water.Level")->PeekValues().front().GetText(), "1.0000000000")
        << "W and S step no value";
    EXPECT_TRUE(app.changes.empty());
    {
        // The second period collapses into the first and Tab adds nothing, so WAS grows by a dot,
        // an underscore, 1 and k.
        Platform::Keyboard::Scope held{VK_CONTROL};
        tuning.OnKeyDown(VK_OEM_PERIOD);
        tuning.OnKeyDown(VK_OEM_PERIOD);
        tuning.OnKeyDown(VK_OEM_MINUS);
        tuning.OnKeyDown('1');
        tuning.OnKeyDown(VK_TAB);
        tuning.OnKeyDown(VK_ADD); // code 107, the letter k
    }
    EXPECT_EQ(tuning.GetFilter().GetText(), "WAS._1k");
    {
        // Plain Delete would empty the filter; here it neither does that nor adds a dot, though
        // its code 46 is also the character '.'.
        Platform::Keyboard::Scope held{VK_CONTROL, VK_SHIFT};
        tuning.OnKeyDown(VK_DELETE);
        tuning.OnKeyDown('2');
    }
    EXPECT_EQ(tuning.GetFilter().GetText(), "WAS._1k2") << "with Control, Shift does not matter";
}

TEST_F(TuningEditorFilterTest, LowerCaseLettersMatchNothing)
{
    Platform::Keyboard::Scope held{VK_CONTROL};
    tuning.OnKeyDown(VK_F1); // code 112, the letter p
    EXPECT_EQ(tuning.GetFilter().GetText(), "p");
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 1) << "only the root";
    EXPECT_EQ(tuning.GetSelectedLine(), 0);
}

TEST_F(TuningEditorFilterTest, ClearingTheFilterKeepsTheSelectedNode)
{
    Type("FOV");
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 5) << "root, Sky, Fov, Camera, FovY";
    tuning.OnKeyDown('A');
    tuning.OnKeyDown('A');
    tuning.OnKeyDown('A');
    tuning.OnKeyDown('A');
    ASSERT_EQ(tuning.GetSelectedPath(), "Camera.FovY");

    tuning.OnKeyDown(VK_BACK);
    EXPECT_EQ(tuning.GetFilter().GetText(), "FO");
    EXPECT_EQ(tuning.GetSelectedPath(), "Camera.FovY");

    tuning.OnKeyDown(VK_DELETE);
    EXPECT_EQ(tuning.GetFilter().GetText(), "");
    EXPECT_TRUE(Shows("Water.Level"));
    EXPECT_TRUE(tuning.GetRoot().FindBranch("Camera")->IsExpanded()) << "the way to the node opened";
    EXPECT_FALSE(tuning.GetRoot().FindBranch("Sky")->IsExpanded());
    EXPECT_EQ(tuning.GetSelectedPath(), "Camera.FovY");
    EXPECT_EQ(tuning.GetSelectedLine(), 5) << "root, Tuning, Water, Sky, Camera, FovY";
    EXPECT_TRUE(FindLeaf(tuning, "Camera.FovY")->IsActive());

    tuning.OnKeyDown(VK_BACK);
    EXPECT_EQ(tuning.GetFilter().GetText(), "") << "nothing to take away";
    EXPECT_EQ(tuning.GetSelectedPath(), "Camera.FovY");
}

} // namespace
