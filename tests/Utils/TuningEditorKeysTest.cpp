// The on-screen editor's keys: the drawing switch, moving and opening lines, changing
// values and what each change reports, array elements and hiding parameters.
#include "Platform/Windows/Keyboard.h"
#include "TuningTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using TuningTest::FindLeaf;
using TuningTest::ParseLines;
using TuningTest::RecordingApp;
using Reports = std::vector<std::pair<std::string, float>>;
using Keys = std::vector<uint32_t>;

// With everything expanded: 0 root, 1 Tuning, 2 EnableDraw, 3 Scene, 4 Fov, 5 Count,
// 6 Aspect, 7 Points, 8-10 its elements, 11 Single, 12 its element.
const std::vector<std::string> kTreeLines = {
    "Tuning.EnableDraw 1 (bool)", "Scene.Fov 60 10 <10, 170>",
    "Scene.Count 3 (int)",        "Scene.Aspect 1.6 {AR_4_3 = 1.33} {AR_16_9 = 1.78} {AR_16_10 = 1.6}",
    "Scene.Points[] 1; 2; 3",     "Scene.Single[] 4",
};

// The fixture opens every line, so the numbering given for kTreeLines holds at the start: 13
// lines, with the selection on the root. Closing, hiding, adding or removing a line shifts those
// below it, which the line checks count on.
class TuningEditorKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ParseLines(tuning, kTreeLines));
        // Set after parsing, so nothing the parser does can end up in app.changes.
        tuning.SetChangeHandler(&app);
        tuning.GetRoot().SetExpanded(true); // as every load leaves it
        tuning.ExpandAll(true);
    }

    void Press(const Keys& keys)
    {
        for (uint32_t key : keys)
            tuning.OnKeyDown(key);
    }
    // The modifier is held for this one key and let go when held leaves scope.
    void PressWith(int modifier, uint32_t key)
    {
        Platform::Keyboard::Scope held{modifier};
        tuning.OnKeyDown(key);
    }
    // Element -1 stands for a line without a value of its own, a branch or an array's header; a
    // plain leaf has element 0. A failed ASSERT leaves just this helper, so the test goes on after
    // recording it.
    void Select(const std::string& path, int element)
    {
        tuning.SelectByPath(tuning.GetResolver().Split(path), element);
        ASSERT_EQ(tuning.GetSelectedPath(), path);
        ASSERT_EQ(tuning.GetSelectedElement(), element);
    }
    // Gives what the line shows, which may be a name such as AR_4_3 or half-typed digits. It peeks
    // because GetValuePtr counts as a read and would bring a hidden line back.
    std::string TextOf(const std::string& path, int element = 0)
    {
        return FindLeaf(tuning, path)->PeekValues()[static_cast<size_t>(element)].GetText();
    }
    // A reference to the control's own value, so a test can flip the switch without a key and
    // without a report.
    float& EnableDraw() { return *tuning.GetValuePtr("Tuning.EnableDraw"); }

    Platform::Keyboard::Scope keys; // no key held unless a test holds one
    TuningControl tuning;
    RecordingApp app;
};

TEST_F(TuningEditorKeysTest, WithDrawingOffOnlyXActsAndReportsTheSwitch)
{
    std::vector<float> handled;
    tuning.AddHandler("Tuning.EnableDraw", [&handled](float value) { handled.push_back(value); });
    // Drops anything that registering the handler may have delivered, leaving the calls the keys
    // cause.
    handled.clear();
    EnableDraw() = 0.0f;
    Select("Scene.Fov", 0);
    const float background = *tuning.GetValuePtr("Tuning.EnableBackground");

    // These keys move, step, toggle, close, type and enter, then come with Control and with Shift;
    // the checks below cover what they would do with drawing on.
    Press({'A', 'Q', 'W', 'S', 'I', 'Z', VK_F6, VK_TAB, '5', VK_RETURN});
    PressWith(VK_CONTROL, 'W');
    PressWith(VK_SHIFT, VK_DELETE);
    EXPECT_EQ(tuning.GetSelectedPath(), "Scene.Fov");
    EXPECT_EQ(TextOf("Scene.Fov"), "60.0000000000");
    EXPECT_TRUE(tuning.GetShowDetails());
    EXPECT_EQ(*tuning.GetValuePtr("Tuning.EnableBackground"), background);
    EXPECT_EQ(tuning.GetFilter().GetText(), "");
    EXPECT_TRUE(tuning.GetRoot().FindBranch("Scene")->IsExpanded());
    EXPECT_TRUE(tuning.GetRoot().FindBranch("Scene")->IsVisible());
    EXPECT_TRUE(app.changes.empty());

    // X flips the value from 0 to 1 and back, and the new value goes both to the application and
    // to the parameter's handlers.
    Press({'X'});
    EXPECT_EQ(EnableDraw(), 1.0f);
    Press({'X'});
    EXPECT_EQ(EnableDraw(), 0.0f);
    EXPECT_EQ(app.changes, (Reports{{"Tuning.EnableDraw", 1.0f}, {"Tuning.EnableDraw", 0.0f}}));
    EXPECT_EQ(handled, (std::vector<float>{1.0f, 0.0f})) << "the switch's handlers hear it too";

    Press({'A'});
    EXPECT_EQ(tuning.GetSelectedPath(), "Scene.Fov") << "off again";
}

TEST_F(TuningEditorKeysTest, MissingDrawingSwitchCountsAsOff)
{
    TuningControl bare;
    ASSERT_TRUE(ParseLines(bare, {"A.B 1"}));
    bare.GetRoot().SetExpanded(true);
    bare.ExpandAll(true);
    // This first A finds no switch: the look-up creates it at 0 and the key is ignored. X then
    // makes it 1, so the next A moves.
    bare.OnKeyDown('A');
    EXPECT_EQ(bare.GetSelectedLine(), 0);
    ASSERT_TRUE(bare.HasParameter("Tuning.EnableDraw")) << "looked up, and so created";
    bare.OnKeyDown('X');
    bare.OnKeyDown('A');
    EXPECT_EQ(bare.GetSelectedLine(), 1);
}

TEST_F(TuningEditorKeysTest, SelectionMovesOpensAndCloses)
{
    Press({'A', 'A', 'A'});
    EXPECT_EQ(tuning.GetSelectedPath(), "Scene");
    Press({VK_TAB});
    EXPECT_FALSE(tuning.GetRoot().FindBranch("Scene")->IsExpanded());
    Press({'A'});
    EXPECT_EQ(tuning.GetSelectedLine(), 3) << "Scene is the last line now";
    Press({VK_TAB, 'A'});
    EXPECT_EQ(tuning.GetSelectedPath(), "Scene.Fov");
    Press({VK_TAB});
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 13) << "Tab on a plain leaf does nothing";

    // Closing Points takes away its three element lines, 13 to 10, and keeps the header.
    Select("Scene.Points", -1);
    Press({VK_TAB});
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 10) << "the header closes its elements";
    Press({VK_TAB, 'A'});
    EXPECT_EQ(tuning.GetSelectedElement(), 0);
    Press({VK_TAB});
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 13) << "Tab on an element does nothing";

    Press({VK_F6});
    EXPECT_EQ(tuning.GetSelectedLine(), 0);
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 3);
    Press({VK_F5, 'Q', 'A', 'A', 'A', 'A', 'A', 'A', 'A'});
    EXPECT_EQ(tuning.GetSelectedPath(), "Scene.Points");
    EXPECT_EQ(tuning.GetSelectedElement(), -1);
    EXPECT_TRUE(app.changes.empty()) << "moving reports nothing";
}

TEST_F(TuningEditorKeysTest, ValueKeysChangeTheSelectedValueAndReport)
{
    struct Case {
        const char* path;
        int element;
        Keys keys;
        const char* text; // the element's text afterwards
        Reports reports;  // for an array, its first value
    };
    // Fov starts at 60 with step 10: W gives 70, E first makes the step 100 and so 160, D makes it
    // 1 and S gives 59. Typed 200 is cut to the maximum of 170, and a bare Enter reports 60
    // unchanged. For the integer Count, -2.7 shows as -2 while the report carries -2.7. Aspect
    // steps through its names in written order and wraps from the last, AR_16_10, to the first. N
    // switches between name and number, and reports though the value stays; 1.6000000238 is the
    // float nearest to 1.6.
    const Case cases[] = {
        {"Scene.Fov", 0, {'W'}, "70.0000000000", {{"Scene.Fov", 70.0f}}},
        {"Scene.Fov", 0, {'S', 'S'}, "40.0000000000", {{"Scene.Fov", 50.0f}, {"Scene.Fov", 40.0f}}},
        {"Scene.Fov", 0, {'E', 'W'}, "160.0000000000", {{"Scene.Fov", 160.0f}}},
        {"Scene.Fov", 0, {'D', 'S'}, "59.0000000000", {{"Scene.Fov", 59.0f}}},
        {"Scene.Fov", 0, {'2', '0', '0', VK_RETURN}, "170.0000000000", {{"Scene.Fov", 170.0f}}},
        {"Scene.Fov", 0, {VK_RETURN}, "60.0000000000", {{"Scene.Fov", 60.0f}}},
        {"Scene.Count", 0, {VK_SUBTRACT, '4', VK_RETURN}, "-4", {{"Scene.Count", -4.0f}}},
        {"Scene.Count",
         0,
         {VK_OEM_MINUS, '2', VK_OEM_PERIOD, '7', VK_RETURN},
         "-2",
         {{"Scene.Count", -2.7f}}},
        {"Scene.Count", 0, {'1', VK_OEM_PERIOD}, "1.", {}},
        {"Scene.Count", 0, {'D', 'W'}, "4", {{"Scene.Count", 4.0f}}},
        {"Scene.Aspect", 0, {'W'}, "AR_4_3", {{"Scene.Aspect", 1.33f}}},
        {"Scene.Aspect", 0, {'S'}, "AR_16_9", {{"Scene.Aspect", 1.78f}}},
        {"Scene.Aspect", 0, {'N'}, "1.6000000238", {{"Scene.Aspect", 1.6f}}},
        {"Scene.Aspect", 0, {'N', 'N'}, "AR_16_10", {{"Scene.Aspect", 1.6f}, {"Scene.Aspect", 1.6f}}},
        {"Scene.Fov", 0, {'N'}, "60.0000000000", {{"Scene.Fov", 60.0f}}},
        {"Scene.Points", 1, {'W'}, "3.0000000000", {{"Scene.Points", 1.0f}}},
        {"Scene.Points", 2, {'9', VK_RETURN}, "9.0000000000", {{"Scene.Points", 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.element << " " << c.text);
        // Each case gets its own control, so no value, step or typed text carries over. Its tree
        // sets EnableDraw to 1, without which the keys would be ignored.
        TuningControl fresh;
        ASSERT_TRUE(ParseLines(fresh, kTreeLines));
        RecordingApp heard;
        fresh.SetChangeHandler(&heard);
        fresh.GetRoot().SetExpanded(true);
        fresh.ExpandAll(true);
        fresh.SelectByPath(fresh.GetResolver().Split(c.path), c.element);
        for (uint32_t key : c.keys)
            fresh.OnKeyDown(key);
        EXPECT_EQ(heard.changes, c.reports);
        EXPECT_EQ(FindLeaf(fresh, c.path)->PeekValues()[static_cast<size_t>(c.element)].GetText(), c.text);
    }
}

TEST_F(TuningEditorKeysTest, HeaderAndBranchLinesTakeNoValueKeys)
{
    Select("Scene.Points", -1);
    Press({'W', 'S', 'N', '5', VK_RETURN});
    EXPECT_EQ(TextOf("Scene.Points", 0), "1.0000000000");
    Select("Scene", -1);
    Press({'E', 'W', '5', VK_RETURN});
    EXPECT_EQ(TextOf("Scene.Fov"), "60.0000000000");
    EXPECT_TRUE(app.changes.empty());

    // The step belongs to the leaf, not to an element. An exponent of exactly 1, a step ten times
    // larger, also shows that E on the branch Scene did not reach Points.
    Select("Scene.Points", -1);
    Press({'E'});
    EXPECT_EQ(FindLeaf(tuning, "Scene.Points")->GetInfo().stepExponent, 1)
        << "the step changes from the header";
}

TEST_F(TuningEditorKeysTest, TypedCharactersWaitForEnter)
{
    Select("Scene.Fov", 0);
    // The first digit replaces the old text; the number behind it stays 60 until Enter, which
    // brings 7.5 into the range and then reports 10.
    Press({'7', VK_OEM_PERIOD, '5'});
    EXPECT_EQ(TextOf("Scene.Fov"), "7.5");
    EXPECT_EQ(*tuning.GetValuePtr("Scene.Fov"), 60.0f);
    EXPECT_TRUE(app.changes.empty());
    Press({VK_RETURN});
    EXPECT_EQ(*tuning.GetValuePtr("Scene.Fov"), 10.0f) << "7.5 is below the minimum";
    EXPECT_EQ(app.changes, (Reports{{"Scene.Fov", 10.0f}}));
}

TEST_F(TuningEditorKeysTest, ShiftDeleteRemovesArrayElementsAndReports)
{
    // 1; 2; 3 becomes 1; 3. The report gives the array's first value, still 1, not the one
    // removed.
    Select("Scene.Points", 1);
    PressWith(VK_SHIFT, VK_DELETE);
    ASSERT_EQ(FindLeaf(tuning, "Scene.Points")->PeekValues().size(), 2u);
    EXPECT_EQ(TextOf("Scene.Points", 1), "3.0000000000");
    EXPECT_EQ(app.changes, (Reports{{"Scene.Points", 1.0f}}));
    EXPECT_EQ(tuning.GetSelectedLine(), 9) << "the line stays; the next element moved up into it";
    EXPECT_EQ(tuning.GetSelectedElement(), 1);

    Select("Scene.Points", 0);
    PressWith(VK_LSHIFT, VK_DELETE);
    EXPECT_EQ(FindLeaf(tuning, "Scene.Points")->PeekValues().size(), 1u);
    EXPECT_EQ(app.changes.back(), (std::pair<std::string, float>{"Scene.Points", 3.0f}));

    app.changes.clear();
    Select("Scene.Single", 0);
    PressWith(VK_SHIFT, VK_DELETE);
    EXPECT_EQ(FindLeaf(tuning, "Scene.Single")->PeekValues().size(), 1u) << "the last value stays";
    EXPECT_EQ(app.changes, (Reports{{"Scene.Single", 4.0f}})) << "and is still reported";
}

TEST_F(TuningEditorKeysTest, ShiftDeleteHidesLinesUntilTheProgramReadsThem)
{
    // On an ordinary value Shift with Delete hides the line and keeps the leaf, so there is no
    // change to report.
    Select("Scene.Count", 0);
    PressWith(VK_SHIFT, VK_DELETE);
    EXPECT_FALSE(FindLeaf(tuning, "Scene.Count")->IsVisible());
    EXPECT_EQ(tuning.GetSelectedPath(), "Scene.Aspect") << "the next line moved up into the selection";
    EXPECT_TRUE(app.changes.empty());

    Select("Scene", -1);
    PressWith(VK_RSHIFT, VK_DELETE);
    EXPECT_FALSE(tuning.GetRoot().FindBranch("Scene")->IsVisible());
    EXPECT_EQ(tuning.GetRoot().GetVisibleLineCount(), 3);
    EXPECT_EQ(tuning.GetSelectedLine(), 2) << "clamped to the last line";
    EXPECT_EQ(tuning.GetSelectedPath(), "Tuning.EnableDraw");

    // The read brings back Fov and the branch above it, but not its neighbours.
    tuning.GetValuePtr("Scene.Fov");
    EXPECT_TRUE(tuning.GetRoot().FindBranch("Scene")->IsVisible()) << "read again, shown again";
    EXPECT_FALSE(FindLeaf(tuning, "Scene.Aspect")->IsVisible());

    Select("Scene.Fov", 0);
    PressWith(VK_SHIFT, 'W');
    EXPECT_EQ(TextOf("Scene.Fov"), "60.0000000000") << "with Shift only Delete acts";
}

TEST_F(TuningEditorKeysTest, AddInsertsIntoOpenArrays)
{
    Select("Scene.Points", -1);
    Press({VK_ADD});
    ASSERT_EQ(FindLeaf(tuning, "Scene.Points")->PeekValues().size(), 4u);
    EXPECT_EQ(TextOf("Scene.Points", 0), "0.0000000000") << "from the header the new value goes first";
    EXPECT_EQ(app.changes, (Reports{{"Scene.Points", 0.0f}}));
    EXPECT_EQ(tuning.GetSelectedElement(), 0) << "one line down: the new value";

    // A moves to element 1 and the new 0 goes in behind it: 0; 1; 0; 2; 3. The selection follows
    // to element 2, so three presses of Q lead back to the header.
    Press({'A', VK_ADD});
    EXPECT_EQ(TextOf("Scene.Points", 2), "0.0000000000") << "after the selected element";
    EXPECT_EQ(tuning.GetSelectedElement(), 2);

    Press({'Q', 'Q', 'Q', VK_TAB});
    ASSERT_EQ(tuning.GetSelectedElement(), -1);
    ASSERT_FALSE(FindLeaf(tuning, "Scene.Points")->IsExpanded());
    Press({VK_ADD});
    EXPECT_EQ(FindLeaf(tuning, "Scene.Points")->PeekValues().size(), 5u) << "a closed array takes nothing";
    Select("Scene.Fov", 0);
    Press({VK_ADD});
    EXPECT_EQ(FindLeaf(tuning, "Scene.Fov")->PeekValues().size(), 1u);
}

TEST_F(TuningEditorKeysTest, DetailsAndBackgroundSwitches)
{
    Press({'I'});
    EXPECT_FALSE(tuning.GetShowDetails());
    Press({'I'});
    EXPECT_TRUE(tuning.GetShowDetails());

    float* background = tuning.GetValuePtr("Tuning.EnableBackground");
    Press({'Z'});
    EXPECT_EQ(*background, 1.0f);
    *background = 0.3f;
    // 0.3 counts as on, so Z turns it to 0 rather than 1.
    Press({'Z'});
    EXPECT_EQ(*background, 0.0f);
    EXPECT_TRUE(app.changes.empty()) << "the background switch reports nothing";
}

TEST_F(TuningEditorKeysTest, KeysWithoutASelectionAreHarmless)
{
    // Nothing is parsed, so nothing gets selected. The switch must still be set, or the keys would
    // be ignored before they could meet the missing selection.
    TuningControl fresh;
    *fresh.GetValuePtr("Tuning.EnableDraw") = 1.0f;
    ASSERT_EQ(fresh.GetSelectedNode(), nullptr);
    for (uint32_t key : Keys{VK_TAB, 'W', 'E', 'N', '5', VK_RETURN, VK_ADD})
        fresh.OnKeyDown(key);
    {
        Platform::Keyboard::Scope held{VK_SHIFT};
        fresh.OnKeyDown(VK_DELETE);
    }
    EXPECT_EQ(fresh.GetSelectedNode(), nullptr);
}

} // namespace
