// The animation set: its animations one after another with the overrun carried over,
// the speed taken from each animation's progress, and its column in the overlay.
#include "Units/UnitAnimationFixture.h"

#include "Engine/Graphics/DebugInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using UnitsTest::LogMark;

// Key times are whole milliseconds: a 2 s range plays 1.999 s.
constexpr float kTolerance = 5e-3f;

// The overlay columns and the debug info are shared between units and outlive a test, so both are
// reset in SetUp. This keeps column positions and texts independent of which tests ran before.
class UnitAnimationSetTest : public UnitsTest::UnitAnimationFixture {
protected:
    void SetUp() override
    {
        UnitAnimationFixture::SetUp();
        CUnit::ResetAnimationSetColumnsForTests();
        CDebugInfo::GetInstance()->Reset();
    }
    void TearDown() override
    {
        CDebugInfo::GetInstance()->Reset();
        UnitAnimationFixture::TearDown();
    }

    // Names must already be known to the unit's controller. A failed assertion returns only from
    // this helper, before the set is switched on, and the calling test goes on.
    void UseSet(CUnit& target, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            ASSERT_TRUE(target.AddAnimationToSet(name)) << name;
        target.SetUseAnimationSet(true);
    }
};

TEST_F(UnitAnimationSetTest, WithoutLoopEachAnimationPlaysOnceInOrderAndTheSetEmpties)
{
    UseSet(*unit, {"walk", "walk", "turn"});
    // Counts the run of equal names beginning at the current entry. With walk, walk, turn that is
    // 2 for walk and 0 for turn, because the first entry already differs.
    EXPECT_EQ(unit->GetNumAnimationsInSetName("walk"), 2u);
    EXPECT_EQ(unit->GetNumAnimationsInSetName("turn"), 0u) << "counting stops at the first other name";

    // Frames that never land on an animation's end.
    SetFrameTime(0.07f);
    std::vector<std::pair<std::string, float>> starts;
    size_t walksAfterTheFirst = 0;
    // The three animations last 0.5 + 0.5 + 0.3 = 1.3 s, and 30 frames of 0.07 s cover 2.1 s,
    // enough for the set to run empty.
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        const AnimationStartRecord& record = unit->GetSetAnimation();
        // The two walks share a name, so a new start is recognised by its start time instead.
        if (starts.empty() || starts.back().second != record.startTime) {
            starts.emplace_back(record.name, record.startTime);
            if (starts.size() == 2)
                walksAfterTheFirst = unit->GetNumAnimationsInSetName("walk");
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].first, "walk");
    EXPECT_EQ(starts[1].first, "walk");
    EXPECT_EQ(starts[2].first, "turn");
    // Without a loop a finished entry leaves the set, so when the second walk starts only that one
    // is still counted.
    EXPECT_EQ(walksAfterTheFirst, 1u);
    EXPECT_EQ(unit->GetNumAnimationsInSet(), 0u);
    EXPECT_EQ(unit->GetCurrentSetAnimation(), "");
}

TEST_F(UnitAnimationSetTest, AnAnimationEndingInThisFrameHandsItsOverrunToTheNext)
{
    // At double speed every second of overrun is worth two seconds of the animation, which shows
    // whether the carried time is scaled.
    unit->SetAnimationSpeed("turn", 2.0f);
    UseSet(*unit, {"long", "turn"});
    Frame();
    ASSERT_EQ(unit->GetSetAnimation().name, "long");

    // 0.05 s left of 2 s, and a frame of 0.1 s: 0.05 s into the next, at its speed.
    SetClock(kLongLength - 0.05f);
    // Step updates the unit without moving the clock on, so the time set above is exactly the time
    // the unit sees.
    Step(*unit);
    EXPECT_EQ(unit->GetSetAnimation().name, "turn");
    // The frame reaches 0.05 s past the end of long, and at speed 2 that starts turn 0.1 s in.
    EXPECT_NEAR(unit->GetSetAnimation().startOffset, 0.05f * 2.0f, kTolerance);
    EXPECT_TRUE(unit->GetSetAnimation().startChildAnimation);
    EXPECT_EQ(unit->GetSetAnimation().cycles, 1);
    EXPECT_TRUE(unit->IsSetAnimationRunning());
    // The finished animation has already left the set, and turn is the one that remains.
    EXPECT_EQ(unit->GetNumAnimationsInSet(), 1u);
}

TEST_F(UnitAnimationSetTest, AnAnimationThatEndedBetweenFramesStillCountsItsOverrun)
{
    UseSet(*unit, {"walk", "turn"});
    Frame();
    SetClock(0.8f);
    Step(*unit);
    // 0.3 s past the end of walk, plus the frame time.
    EXPECT_EQ(unit->GetSetAnimation().name, "turn");
    // 0.8 - 0.5 + 0.1 = 0.4 s. That is longer than the 0.3 s of turn, and the stored offset is not
    // shortened to fit.
    EXPECT_NEAR(unit->GetSetAnimation().startOffset, 0.8f - kWalkLength + 0.1f, kTolerance);
}

TEST_F(UnitAnimationSetTest, TheSpeedRunsBetweenTheParametersWithProgress)
{
    // The two numbers are the speeds at the start and at the end of the animation. Half way
    // through, 2 + 0.5 * (4 - 2) = 3.
    unit->AddSetAnimationParameters("walk", 2.0f, 4.0f);
    UseSet(*unit, {"walk", "turn"});
    Frame();
    EXPECT_NEAR(unit->GetSpeed(), 2.0f, kTolerance);
    SetClock(kWalkLength / 2);
    Step(*unit);
    EXPECT_NEAR(unit->GetSpeed(), 3.0f, kTolerance);

    // No parameters for turn: the unit stands while it plays.
    SetClock(kWalkLength + 0.15f);
    // At 0.65 s walk is over and turn has taken its place, so the speed must not linger at walk's
    // final value.
    Step(*unit);
    ASSERT_EQ(unit->GetCurrentSetAnimation(), "turn");
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 0.0f);
}

TEST_F(UnitAnimationSetTest, OnlyKnownNamesJoinAndALoopWraps)
{
    const LogMark log;
    // The name must exist in the controller, otherwise the set would hold an entry that can never
    // start.
    EXPECT_FALSE(unit->AddAnimationToSet("run"));
    EXPECT_EQ(log.NewMessages(), "Error at CUnit::AddAnimationToSet failed to add animation run to set,\n"
                                 " animation with given name was not added to controller\n");
    EXPECT_EQ(unit->GetNumAnimationsInSet(), 0u);

    UseSet(*unit, {"walk", "turn"});
    unit->SetAnimationSetLoop(true);
    // Advancing returns the new current name. With the loop on, the step past turn comes back to
    // walk and no entry is dropped.
    EXPECT_EQ(unit->AdvanceAnimationSet(), "turn");
    EXPECT_EQ(unit->AdvanceAnimationSet(), "walk");
    EXPECT_EQ(unit->GetNumAnimationsInSet(), 2u);
    // Moves the cursor to turn, so that the following add is seen to bring it back to the first
    // entry.
    unit->AdvanceAnimationSet();
    ASSERT_TRUE(unit->AddAnimationToSet("walk"));
    EXPECT_EQ(unit->GetCurrentSetAnimation(), "walk") << "adding puts the cursor on the first entry";

    unit->ClearAnimationSet();
    EXPECT_EQ(unit->GetCurrentSetAnimation(), "");
    const float speed = unit->GetSpeed();
    Frame();
    EXPECT_FLOAT_EQ(unit->GetSpeed(), speed) << "an empty set leaves the speed alone";
}

struct TextAt {
    std::string text;
    float x;
    float y;
};

// Selects overlay texts by their horizontal position, within one unit, in the order in which they
// were added. The entries are copies, so they do not depend on the overlay keeping its texts.
std::vector<TextAt> TextsInColumn(float x)
{
    std::vector<TextAt> texts;
    for (const auto& entry : CDebugInfo::GetInstance()->GetMainText().GetTexts())
        if (std::abs(entry.x - x) < 1.0f)
            texts.push_back({entry.text, entry.x, entry.y});
    return texts;
}

TEST_F(UnitAnimationSetTest, EachUnitKeepsItsOwnColumnWithAProgressBar)
{
    CUnit* second = MakeUnit(1, 10, 10);
    ASSERT_NE(second, nullptr);
    AddAnimations(*second);
    for (CUnit* each : {unit, second}) {
        UseSet(*each, {"walk", "turn"});
        each->SetDebugOutput(true);
    }
    // The first round updates unit and then second; the round after the reset goes the other way.
    // Each must still be in its own column, so the position cannot depend on the order of updates
    // within a frame.
    Step(*unit);
    Step(*second);
    SetClock(kWalkLength / 2);
    // Drops the texts of the first round, so each column holds the lines of a single update.
    CDebugInfo::GetInstance()->Reset();
    Step(*second);
    Step(*unit);

    // The bar is 100 characters wide between the brackets; at half of walk it shows 51 strokes and
    // 49 spaces.
    const std::string bar = "[[[" + std::string(51, '|') + std::string(49, ' ') + "]]]";
    // The expected lines from top to bottom with their heights: the unit's name, the size of the
    // set, the current animation with its bar, and then the entries after a wider gap.
    const std::vector<std::pair<std::string, float>> expected{{"U0", 90.0f},
                                                              {"Num animations in set: 2", 100.0f},
                                                              {"walk, progress: " + bar, 110.0f},
                                                              {"walk (1.000000)", 130.0f},
                                                              {"turn (1.000000)", 140.0f}};
    const std::vector<TextAt> first = TextsInColumn(310.0f);
    ASSERT_EQ(first.size(), expected.size());
    for (size_t line = 0; line < expected.size(); ++line) {
        EXPECT_EQ(first[line].text, expected[line].first) << line;
        EXPECT_NEAR(first[line].y, expected[line].second, 1.0f) << line;
    }
    // The second unit's column starts 330 to the right and has the same number of lines.
    const std::vector<TextAt> other = TextsInColumn(640.0f);
    ASSERT_EQ(other.size(), expected.size());
    EXPECT_EQ(other[0].text, "U1");
}

} // namespace
