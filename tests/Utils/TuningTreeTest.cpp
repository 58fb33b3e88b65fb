// The tuning tree: values, stepping, texts, editor lines, visibility and the filter.
#include "TuningTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Tuning::CBranch;
using Tuning::CLeaf;
using Tuning::CLeafInfo;
using Tuning::CNamedValue;
using Tuning::CValue;
using Names = std::vector<std::string>;

// Builds small trees straight from leaf descriptions, without parsing or drawing, and checks how
// values and lines behave. Leaves are added under a root branch by a list of names, then stepped,
// set, typed into, folded, hidden or filtered, and the result is read back as numbers, texts or
// line numbers. Line numbers count from the root at 0 and cover shown lines only, so tests on
// lines must expand the branches first. Several tests keep references or addresses while the tree
// grows, which relies on nodes and values staying in place.
CLeafInfo Info(Tuning::EValueType type = Tuning::TYPE_FLOAT)
{
    CLeafInfo info;
    info.type = type;
    return info;
}

// The order of the list matters, since stepping follows it and not the size of the numbers: 1.33,
// 1.25, 1.78, 1.6.
CLeafInfo AspectRatioInfo()
{
    CLeafInfo info;
    info.namedValues = {{"AR_4_3", 1.33f}, {"AR_5_4", 1.25f}, {"AR_16_9", 1.78f}, {"AR_16_10", 1.6f}};
    return info;
}

class TuningTree : public testing::Test {
protected:
    CBranch root;

    void SetUp() override { root.SetRoot(); }

    // The last name is the leaf and the names before it are its branches. Adding a path that
    // exists already gives the same leaf new values, so loops can reuse one name for all their
    // cases.
    CLeaf& Add(const Names& names, const CLeafInfo& info, const std::vector<float>& values)
    {
        return root.AddLeaf(names, info, values);
    }
};

TEST_F(TuningTree, NamedValuesStepAndWrapInBothDirections)
{
    CLeaf& leaf = Add({"Camera", "AspectRatio"}, AspectRatioInfo(), {1.78f});
    EXPECT_TRUE(leaf.IsNamedMode(0));
    EXPECT_EQ(leaf.GetFirstValue().GetText(), "AR_16_9");
    // 1.78 is the third of four names. One step up reaches the last, and the next wraps to the
    // first.
    const std::vector<std::string> expected = {"AR_16_10", "AR_4_3"};
    for (const std::string& name : expected) {
        leaf.StepValue(0, +1);
        EXPECT_EQ(leaf.GetFirstValue().GetText(), name);
    }
    leaf.StepValue(0, -1);
    EXPECT_EQ(leaf.GetFirstValue().GetText(), "AR_16_10");
    EXPECT_FLOAT_EQ(leaf.GetFirstValue().GetValue(), 1.6f);

    // A count of three tests the wrap downwards more strictly than four. If the index were
    // unsigned, 0 - 1 would be 2^32 - 1, which leaves 3 when divided by 4, the right last index,
    // but leaves 0 when divided by 3.
    CLeafInfo three;
    three.namedValues = {{"One", 1.0f}, {"Two", 2.0f}, {"Three", 3.0f}};
    CLeaf& small = Add({"Three"}, three, {1.0f});
    small.StepValue(0, -1);
    EXPECT_EQ(small.GetFirstValue().GetText(), "Three");
}

// The leaf enters named mode while it has names, then gets a description without any. A step must
// then fall back to the numeric step, 10^-1, so 1.25 becomes 1.35 and no empty list is indexed.
// The text has no name to show and says so.
TEST_F(TuningTree, NamedModeWithoutNamedValuesStepsAsANumber)
{
    CLeaf& leaf = Add({"A"}, AspectRatioInfo(), {1.25f});
    ASSERT_TRUE(leaf.IsNamedMode(0));
    CLeafInfo plain;
    plain.stepExponent = -1;
    leaf.SetInfo(plain);

    leaf.StepValue(0, +1);
    EXPECT_FLOAT_EQ(leaf.GetFirstValue().GetValue(), 1.35f);
    EXPECT_EQ(leaf.GetFirstValue().GetText(), "--Undefined--");
}

// Exponents of either sign are reset to 0 for whole-number types. The input 2.4 becomes 2 before
// names are looked up, which is why it finds "High".
TEST_F(TuningTree, IntegerAndBooleanDescriptionsAreNormalized)
{
    CLeafInfo integer = Info(Tuning::TYPE_INT);
    integer.precisionExponent = -3;
    integer.stepExponent = -2;
    integer.namedValues = {{"Low", 1.0f}, {"High", 2.0f}};
    CLeaf& leaf = Add({"I"}, integer, {2.4f});
    EXPECT_EQ(leaf.GetInfo().precisionExponent, 0);
    EXPECT_EQ(leaf.GetInfo().stepExponent, 0);
    EXPECT_EQ(leaf.GetFirstValue().GetText(), "High");

    CLeafInfo boolean = Info(Tuning::TYPE_BOOL);
    boolean.precisionExponent = 3;
    boolean.stepExponent = 2;
    CLeaf& flag = Add({"B"}, boolean, {1.0f});
    EXPECT_EQ(flag.GetInfo().precisionExponent, 0);
    EXPECT_EQ(flag.GetInfo().stepExponent, 0);
}

TEST_F(TuningTree, SetKeepsValuesInRangeAndType)
{
    struct Case {
        // When the minimum is above the maximum, the maximum wins: with 2 and 1, the input 0 is
        // raised to 2 and then lowered to 1.
        float minimum, maximum, input, expected;
    } cases[] = {{0, 1, 5, 1}, {0, 1, -2, 0}, {2, 1, 0, 1}, {2, 1, 5, 1}, {0, 1, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        CLeafInfo info;
        info.hasMinimum = info.hasMaximum = true;
        info.minimum = c.minimum;
        info.maximum = c.maximum;
        CLeaf& leaf = Add({"Range"}, info, {0.0f});
        leaf.GetFirstValue().Set(c.input);
        EXPECT_FLOAT_EQ(leaf.GetFirstValue().GetValue(), c.expected)
            << c.minimum << ".." << c.maximum << " " << c.input;
    }
}

TEST_F(TuningTree, BooleansStepThroughTheirRange)
{
    struct Case {
        bool ranged;
        float start;
        int step;
        // The step is added, the range applied, and whatever is not zero then counts as true.
        // Without a range, 0 - 1 = -1 turns into true and 1 + 1 = 2 stays true; with the range 0
        // to 1, -1 is first lifted to 0 and stays false.
        float expected;
    } cases[] = {{false, 1, +1, 1}, {false, 1, -1, 0}, {false, 0, -1, 1}, {true, 0, -1, 0}, {true, 0, +1, 1}};
    for (const Case& c : cases) {
        CLeafInfo info = Info(Tuning::TYPE_BOOL);
        info.hasMinimum = info.hasMaximum = c.ranged;
        info.maximum = 1.0f;
        CLeaf& leaf = Add({"Flag"}, info, {c.start});
        leaf.StepValue(0, c.step);
        EXPECT_EQ(leaf.GetFirstValue().GetValue(), c.expected) << c.ranged << " " << c.start << " " << c.step;
    }
}

TEST_F(TuningTree, TextsOfValues)
{
    // Integers drop their fraction towards zero, so -2.7 reads -2 and not -3.
    EXPECT_EQ(Add({"I"}, Info(Tuning::TYPE_INT), {-2.7f}).GetFirstValue().GetText(), "-2");
    EXPECT_EQ(Add({"F"}, Info(), {0.01f}).GetFirstValue().GetText(), "0.0099999998");
    EXPECT_EQ(Add({"B"}, Info(Tuning::TYPE_BOOL), {1.0f}).GetFirstValue().GetText(), "true");
    EXPECT_EQ(Add({"B0"}, Info(Tuning::TYPE_BOOL), {0.0f}).GetFirstValue().GetText(), "false");
    CValue& named = Add({"N"}, AspectRatioInfo(), {1.25f}).GetFirstValue();
    EXPECT_EQ(named.GetText(), "AR_5_4");
    EXPECT_EQ(named.GetPlainText(), "1.2500000000");
    // Typed characters take the place of the name as soon as there is one, without touching the
    // stored value until they are applied.
    named.AppendChar('7');
    EXPECT_EQ(named.GetText(), "7");
    // 1e20 does not fit an int, and converting such a float directly is undefined in C++, so the
    // text stops at the limits of int.
    EXPECT_EQ(Add({"Huge"}, Info(Tuning::TYPE_INT), {1e20f}).GetFirstValue().GetText(), "2147483647");
    EXPECT_EQ(Add({"Low"}, Info(Tuning::TYPE_INT), {-1e20f}).GetFirstValue().GetText(), "-2147483648");
}

// The result tells whether the whole text was a number, while the value takes whatever number the
// text starts with. "2x" therefore returns false but still sets 2. With no leading number, as in
// "abc" or ".", the old value 9 stays. Spaces around a number are accepted.
TEST_F(TuningTree, TypedTextAppliesTheLeadingNumber)
{
    struct Case {
        const char* typed;
        bool whole;
        float expected;
    } cases[] = {{"1.5", true, 1.5f},  {" -3 ", true, -3.0f}, {"2x", false, 2.0f},
                 {"abc", false, 9.0f}, {"1e2", true, 100.0f}, {".", false, 9.0f}};
    for (const Case& c : cases) {
        CValue& value = Add({"T"}, AspectRatioInfo(), {9.0f}).GetFirstValue();
        ASSERT_FALSE(value.ApplyTypedText());
        for (const char* p = c.typed; *p != '\0'; ++p)
            value.AppendChar(*p);
        // Named mode can be switched on although 9 matches none of the names. Applying the text
        // must switch it off again and empty the typed text, even if no number was found.
        ASSERT_TRUE(value.SetNamedMode(true));
        EXPECT_EQ(value.ApplyTypedText(), c.whole) << c.typed;
        EXPECT_FLOAT_EQ(value.GetValue(), c.expected) << c.typed;
        EXPECT_TRUE(value.GetTypedText().empty());
        EXPECT_FALSE(value.IsNamedMode());
    }
}

TEST_F(TuningTree, LinesOfAnExpandedArray)
{
    CLeafInfo array;
    array.isArray = true;
    Add({"Water", "Speed"}, Info(), {1.0f});
    CLeaf& list = Add({"Water", "List"}, array, {1.0f, 2.0f, 3.0f});
    root.SetExpanded(true);
    root.FindBranch("Water")->SetExpanded(true);
    list.SetExpanded(true);

    // The array counts its header and three elements. The root adds itself, Water and Speed, which
    // makes 7: root 0, Water 1, Speed 2, the header 3, elements 4 to 6.
    EXPECT_EQ(list.GetVisibleLineCount(), 4);
    EXPECT_EQ(root.GetVisibleLineCount(), 7);
    const Tuning::CLineRef header = root.GetLine(3, "");
    EXPECT_EQ(header.node, &list);
    EXPECT_EQ(header.element, -1);
    EXPECT_EQ(header.path, "Water.List");
    EXPECT_EQ(root.GetLine(6, "").element, 2);
    EXPECT_EQ(root.GetLineOfPath(Names{"Water", "List"}, -1), 3);
    EXPECT_EQ(root.GetLineOfPath(Names{"Water", "List"}, 1), 5);
    EXPECT_EQ(root.GetLineOfPath(Names{"Water", "Speed"}, 0), 2);
    EXPECT_EQ(root.GetLine(7, "").node, nullptr);

    list.SetExpanded(false);
    EXPECT_EQ(root.GetVisibleLineCount(), 4);
}

TEST_F(TuningTree, UnusedLeavesHideTheirBranches)
{
    CLeafInfo unused;
    unused.unused = true;
    Add({"Scene", "Water", "Height"}, unused, {1.0f});
    Add({"Scene", "Water", "Depth"}, unused, {1.0f});
    root.SetExpanded(true);
    root.SetExpandedAll(true);

    // Both leaves are unused, so Water and then Scene count as unused too, and just the root's
    // line is left.
    EXPECT_EQ(root.GetVisibleLineCount(), 1);
    EXPECT_TRUE(root.FindBranch("Scene")->IsUnused());
    EXPECT_EQ(root.GetLineOfPath(Names{"Scene", "Water", "Height"}, 0), CBranch::kHiddenLine);

    root.FindLeafByPath(Names{"Scene", "Water", "Depth"})->GetValueAddress();
    EXPECT_EQ(root.GetVisibleLineCount(), 4);
    EXPECT_EQ(root.GetLineOfPath(Names{"Scene", "Water", "Depth"}, 0), 3);
}

TEST_F(TuningTree, FilterWordsMatchBranchesThenLeaves)
{
    for (const char* name : {"Level", "Color", "Fov"})
        Add({"Water", "Color", name}, Info(), {0.0f});
    Add({"Water", "ColorShift"}, Info(), {0.0f});
    Add({"Water", "Speed"}, Info(), {0.0f});
    Add({"Camera", "FovScale"}, Info(), {0.0f});

    root.ClearFilterOpen();
    // Words match regardless of case, and part of a name is enough. "WAT" picks the branch Water,
    // then "COL" picks both the branch Color with all its leaves and the leaf ColorShift. Water
    // opens to show the matches inside it, but Color, matched by its own name, stays closed.
    root.ApplyFilter(Names{"WAT", "COL"});
    CBranch& water = *root.FindBranch("Water");
    CBranch& color = *water.FindBranch("Color");
    EXPECT_TRUE(color.FindLeaf("Level")->IsVisible());
    EXPECT_TRUE(color.FindLeaf("Fov")->IsVisible());
    EXPECT_TRUE(water.FindLeaf("ColorShift")->IsVisible());
    EXPECT_FALSE(water.FindLeaf("Speed")->IsVisible());
    EXPECT_FALSE(root.FindLeafByPath(Names{"Camera", "FovScale"})->IsVisible());
    EXPECT_TRUE(water.IsExpanded());
    EXPECT_FALSE(color.IsExpanded());
    EXPECT_TRUE(root.IsExpanded());

    root.ClearFilterOpen();
    // A single word can match leaves at different depths. Here the match lies inside Color, so
    // this time Color is opened, and its other leaves are hidden.
    root.ApplyFilter(Names{"FOV"});
    EXPECT_TRUE(color.FindLeaf("Fov")->IsVisible());
    EXPECT_FALSE(color.FindLeaf("Level")->IsVisible());
    EXPECT_TRUE(root.FindLeafByPath(Names{"Camera", "FovScale"})->IsVisible());
    EXPECT_TRUE(color.IsExpanded());
    EXPECT_TRUE(root.FindBranch("Camera")->IsExpanded());
    // The filter hides leaves but does not remove them from the tree.
    EXPECT_FALSE(root.FindBranch("Camera")->GetLeaves().empty());

    root.ClearFilterOpen();
    // An empty filter shows everything again, and the branches opened for the earlier filters are
    // closed.
    root.ApplyFilter(Names{});
    EXPECT_TRUE(water.FindLeaf("Speed")->IsVisible());
    EXPECT_FALSE(water.IsExpanded());
}

TEST_F(TuningTree, HasChangesIgnoresLeavesTheFilterHides)
{
    CLeaf& leaf = Add({"A"}, Info(), {1.0f});
    EXPECT_FALSE(root.HasChanges());
    leaf.GetFirstValue().Set(2.0f);
    EXPECT_TRUE(root.HasChanges());
    // The leaf keeps its changed value of 2; it is just not counted while hidden.
    leaf.SetVisible(false);
    EXPECT_FALSE(root.HasChanges());
}

TEST_F(TuningTree, ArrayElementsAreInsertedAndRemovedInPlace)
{
    CLeafInfo array;
    array.isArray = true;
    CLeaf& leaf = Add({"L"}, array, {5.0f});
    const float* first = leaf.GetValueAddress();

    // The last remaining element cannot be removed, so the list never becomes empty.
    leaf.RemoveValue(0);
    EXPECT_EQ(leaf.GetValueList(), std::vector<float>{5.0f});

    // Index -1 inserts at the front. New elements start at 0 and are not copies of their
    // neighbour, as the one after 5 shows.
    leaf.InsertValueAfter(-1);
    leaf.InsertValueAfter(1);
    EXPECT_EQ(leaf.GetValueList(), (std::vector<float>{0.0f, 5.0f, 0.0f}));
    // An address belongs to a position in the list, not to a value. Inserting at the front moves 5
    // to the second place, so the first address now reads 0.
    EXPECT_EQ(*first, 0.0f);
    const float* last = leaf.GetValues()[2].GetValueAddress();
    leaf.RemoveValue(0);
    leaf.RemoveValue(1);
    EXPECT_EQ(leaf.GetValueList(), std::vector<float>{5.0f});
    EXPECT_EQ(*first, 5.0f);
    EXPECT_EQ(*last, 0.0f); // still readable memory of the leaf
}

TEST_F(TuningTree, AddingSiblingsNeverMovesAValue)
{
    CLeaf& leaf = Add({"Scene", "Fog", "Density"}, Info(), {0.25f});
    const float* density = leaf.GetValueAddress();
    // Adds 500 leaves beside Density and 500 branches beside Fog, enough to make a container that
    // stores its nodes in one block move them. The address taken earlier must still be valid
    // afterwards.
    for (int i = 0; i < 500; ++i) {
        Add({"Scene", "Fog", "Leaf" + std::to_string(i)}, Info(), {0.0f});
        Add({"Scene", "Branch" + std::to_string(i), "X"}, Info(), {0.0f});
    }
    EXPECT_EQ(root.FindLeafByPath(Names{"Scene", "Fog", "Density"}), &leaf);
    // Adding the path again with two values writes the first into the place already handed out.
    Add({"Scene", "Fog", "Density"}, Info(), {0.75f, 1.0f});
    EXPECT_EQ(*density, 0.75f);
}

TEST(TuningText, ToUpperCopyAndChildPaths)
{
    EXPECT_EQ(Tuning::ToUpperCopy("Water_2.fov"), "WATER_2.FOV");
    // An empty parent adds no leading dot.
    EXPECT_EQ(Tuning::ChildPath("", "A"), "A");
    EXPECT_EQ(Tuning::ChildPath("A.B", "C"), "A.B.C");
}

} // namespace
