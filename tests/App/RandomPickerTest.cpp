// The least-used random picker: what a draw may choose, the counts it keeps and the
// fallbacks of an empty, single or fully excluded picker.
#include "App/RandomPicker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Draws from small pickers and checks which index comes up and how the use counts move. A draw
// picks at random among the least-used items, leaving out the current one and the excluded ones;
// PickNext and PickNextItem count the use, ChooseIndex only moves the current index. Where chance
// is involved, the tests either force a state with a single possible outcome or repeat the draw
// often enough for wide limits to hold.
constexpr int kDraws = 300;

TEST(RandomPicker, EmptyPickerDrawsNothing)
{
    CRandomPicker<const char*> picker;
    // With nothing to draw, the result is an empty value of the item type, for a pointer null.
    EXPECT_EQ(picker.PickNextItem(), nullptr);
    EXPECT_EQ(picker.ChooseIndex(), -1);
    picker.PickNext();
    EXPECT_EQ(picker.GetCurrentIndex(), -1);
    EXPECT_TRUE(picker.GetLeastUsedIndices().empty());
}

TEST(RandomPicker, SingleItemIsDrawnEveryTimeAndCountedEachDraw)
{
    CRandomPicker<std::string> picker;
    picker.Add("only");
    for (int draw = 1; draw <= 5; ++draw) {
        EXPECT_EQ(picker.PickNextItem(), "only");
        EXPECT_EQ(picker.GetUseCounts()[0], draw);
    }
}

TEST(RandomPicker, TwoItemsAlternateStrictly)
{
    CRandomPicker<int> picker;
    picker.Add(10);
    picker.Add(20);
    // The first draw may be either item; from then on the current one is left out, which forces
    // the other.
    int previous = picker.PickNextItem();
    for (int draw = 0; draw < kDraws; ++draw) {
        const int drawn = picker.PickNextItem();
        ASSERT_NE(drawn, previous) << "draw " << draw;
        previous = drawn;
    }
}

// Draws `index` by excluding every other one; counted or not.
void Force(CRandomPicker<int>& picker, int32_t index, bool counted)
{
    // Old exclusions go first, or the wanted index could itself still be excluded.
    picker.GetExcludedIndices().clear();
    for (int32_t other = 0; other < static_cast<int32_t>(picker.GetItems().size()); ++other)
        if (other != index)
            picker.GetExcludedIndices().push_back(other);
    if (counted)
        picker.PickNext();
    else
        picker.ChooseIndex();
    // The exclusions are only a means to get here, so the caller's next draw runs without them.
    picker.GetExcludedIndices().clear();
    ASSERT_EQ(picker.GetCurrentIndex(), index);
}

TEST(RandomPicker, LeastUsedOtherThanTheCurrentIsDrawnWithCertainty)
{
    CRandomPicker<int> picker;
    for (int item : {0, 1, 2})
        picker.Add(item);
    // Five draws of 0 and two each of 1 and 2 give the counts 5, 2, 2.
    for (int32_t index : {0, 0, 0, 0, 0, 1, 2, 1, 2})
        Force(picker, index, true);
    ASSERT_EQ(picker.GetUseCounts(), (std::vector<int32_t>{5, 2, 2}));
    for (int draw = 0; draw < 20; ++draw) {
        // Makes 1 current without counting it. Items 1 and 2 are level at two uses, and leaving
        // out the current one leaves only 2.
        Force(picker, 1, false);
        EXPECT_EQ(picker.GetLeastUsedIndices(), (std::vector<int32_t>{2}));
        EXPECT_EQ(picker.ChooseIndex(), 2);
    }
    EXPECT_EQ(picker.GetUseCounts(), (std::vector<int32_t>{5, 2, 2})) << "ChooseIndex counts no use";
}

TEST(RandomPicker, EverythingExcludedWithNoCurrentDrawsUniformlyOverAll)
{
    std::map<int32_t, int> drawn;
    for (int draw = 0; draw < 4 * kDraws; ++draw) {
        // A new picker for each draw, because after one draw there would be a current index and
        // the case would be a different one.
        CRandomPicker<int> picker;
        for (int item : {0, 1, 2, 3})
            picker.Add(item);
        picker.GetExcludedIndices().assign({0, 1, 2, 3});
        ASSERT_TRUE(picker.GetLeastUsedIndices().empty());
        ++drawn[picker.ChooseIndex()];
    }
    ASSERT_EQ(drawn.size(), 4u);
    // 1,200 draws over four items average 300 each, so the limit of 150 leaves ample room for
    // chance.
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_GT(drawn[index], kDraws / 2) << index;
}

TEST(RandomPicker, ResetCountsKeepsItemsCurrentIndexAndExclusions)
{
    CRandomPicker<int> picker;
    for (int item : {7, 8, 9})
        picker.Add(item);
    // Seven draws cannot be shared evenly by three items, so the counts are not all equal before
    // the reset.
    for (int draw = 0; draw < 7; ++draw)
        picker.PickNext();
    picker.GetExcludedIndices().assign({2});
    const int32_t current = picker.GetCurrentIndex();
    picker.ResetCounts();
    EXPECT_EQ(picker.GetUseCounts(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(picker.GetItems(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(picker.GetCurrentIndex(), current);
    EXPECT_EQ(picker.GetExcludedIndices(), (std::vector<int32_t>{2}));
}

TEST(RandomPicker, LeastUsedAreDrawnEvenly)
{
    CRandomPicker<int> picker;
    for (int item : {0, 1, 2})
        picker.Add(item);
    // 900 draws over three items come to 300 each; taking only least-used items evens out the
    // counts round by round.
    for (int draw = 0; draw < 3 * kDraws; ++draw)
        picker.PickNext();
    for (int32_t count : picker.GetUseCounts())
        EXPECT_NEAR(count, kDraws, 1) << "counts never drift more than one apart";
}

} // namespace
