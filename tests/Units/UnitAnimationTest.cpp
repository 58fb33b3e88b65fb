// A unit's animations: added on its own objects, started with a memory of what played,
// playback speeds that follow the walking speed, and the animation played while blocked.
#include "Units/UnitAnimationFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using UnitsTest::LogMark;

// Tighter than in the animation set's tests: the values here are speeds and one short length.
constexpr float kTolerance = 1e-4f;

class UnitAnimationTest : public UnitsTest::UnitAnimationFixture {};

TEST_F(UnitAnimationTest, EachKindIsAddedOnItsObject)
{
    unit->AddMatrixAnimation("nod", 0, 3);
    unit->AddMeshAnimation("morph", 0, 3);
    // A reference to the controller's own list, so the size read after the failed add below is the
    // current one. The fixture's walk, turn and long fill entries 0 to 2, and the two new ones
    // follow as 3 and 4.
    const auto& entries = unit->GetAnimationController().GetEntries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3]->object, unit->GetDummyObject());
    EXPECT_EQ(entries[3]->kind, AnimationController::kMatrix);
    EXPECT_EQ(entries[4]->object, unit->GetMeshObject());
    EXPECT_EQ(entries[4]->kind, AnimationController::kMesh);

    // The skeletal kind looks its objects up in the unit's own scene.
    const LogMark log;
    // Both names belong to the fixture's separate keyed scene, not to the unit's, so the lookup
    // fails. The failure is logged and no half-made entry is added.
    unit->AddSkeletalAnimation("bones", "Bone01", "Skin1", 0, 3);
    EXPECT_EQ(log.NewMessages(), "Error while adding animation no GeomObject with name \"Skin1\"\n");
    EXPECT_EQ(entries.size(), 5u);
}

TEST_F(UnitAnimationTest, AStartIsRememberedAndAFailureNamesTheUnit)
{
    // The arguments after the name are the cycles, whether child animations start too, and whether
    // to reset at the end. The unit stores them as its current animation.
    ASSERT_TRUE(unit->StartUnblockedAnimation("walk", 3, true, false));
    EXPECT_EQ(unit->GetCurrentAnimation().name, "walk");
    EXPECT_EQ(unit->GetCurrentAnimation().cycles, 3);
    EXPECT_TRUE(unit->GetCurrentAnimation().startChildAnimation);
    EXPECT_TRUE(unit->IsAnimationStarted("walk"));
    EXPECT_TRUE(unit->IsAnyAnimationStarted());

    // A second start replaces the remembered one, this time with a blend time of 0.25 s.
    ASSERT_TRUE(unit->StartUnblockedAnimationBlending("turn", 2, 0.25f, false, true));
    EXPECT_EQ(unit->GetCurrentAnimation().name, "turn");
    EXPECT_FLOAT_EQ(unit->GetCurrentAnimation().blendTime, 0.25f);
    EXPECT_TRUE(unit->GetCurrentAnimation().resetOnEnd);

    const LogMark log;
    // Two messages are expected, in this order: the controller reports the unknown name, then the
    // unit adds which unit it was.
    EXPECT_FALSE(unit->StartUnblockedAnimation("run", 1, false, false));
    EXPECT_EQ(log.NewMessages(),
              "Error at function AnimationController::Start no animation with given name \"run\".\n"
              "\tFailed to start animation \"run\" for unit \"U0\"\n");
    EXPECT_EQ(unit->GetCurrentAnimation().name, "turn") << "a failed start leaves the memory alone";
    // Asking for the speed of an unknown animation answers 0 instead of failing.
    EXPECT_FLOAT_EQ(unit->GetAnimationSpeed("run"), 0.0f);

    unit->SetAnimationSpeed("walk", 2.0f);
    EXPECT_FLOAT_EQ(unit->GetAnimationSpeed("walk"), 2.0f);
    // The length takes the playback speed into account: 0.5 s at speed 2 lasts 0.25 s.
    EXPECT_NEAR(unit->GetAnimationLength("walk"), kWalkLength / 2, kTolerance);
    unit->StopAnimation("turn");
    // Stopping shows on the animated object itself, whose playback speed drops to 0.
    EXPECT_FLOAT_EQ(Keyed("Morph")->GetAnimationSpeed(), 0.0f);
}

TEST_F(UnitAnimationTest, PlaybackSpeedFollowsTheWalkingSpeedOverTheScale)
{
    ASSERT_TRUE(unit->StartUnblockedAnimation("walk", -1, false, false));
    // The number is the walking speed at which the animation plays at its normal rate for a unit
    // of scale 1.
    ASSERT_TRUE(unit->AddSpeedDependentAnimation(2.0f, "walk"));
    ASSERT_TRUE(unit->AddSpeedDependentAnimation(1.0f, "turn"));
    unit->SetSpeed(3.0f);
    unit->SetScale(0.5f);
    Frame();
    // Playback is the unit's speed divided by the reference speed times the scale: 3 / (2 * 0.5) =
    // 3 for walk, and 3 / (1 * 0.5) = 6 for turn.
    EXPECT_FLOAT_EQ(unit->GetAnimationSpeed("walk"), 3.0f);
    EXPECT_FLOAT_EQ(Keyed("Bone01")->GetAnimationSpeed(), 3.0f) << "the playing current entry at once";
    EXPECT_FLOAT_EQ(unit->GetAnimationSpeed("turn"), 6.0f);
    // The new speed is kept in turn's entry, but its object is left at 1 because another animation
    // is playing.
    EXPECT_FLOAT_EQ(Keyed("Morph")->GetAnimationSpeed(), 1.0f) << "not playing: only the entry";

    // Adding again replaces the reference speed; a tiny one is held at 0.001.
    ASSERT_TRUE(unit->AddSpeedDependentAnimation(1e-6f, "walk"));
    ASSERT_EQ(unit->GetSpeedDependentAnimations().size(), 2u);
    EXPECT_FLOAT_EQ(unit->GetSpeedDependentAnimations()[0].referenceSpeed, 0.001f);

    const LogMark log;
    // Zero is refused outright instead of being raised to the minimum, and an unknown name is
    // refused too. Neither call may change the list.
    EXPECT_FALSE(unit->AddSpeedDependentAnimation(0.0f, "walk"));
    EXPECT_FALSE(unit->AddSpeedDependentAnimation(1.0f, "run"));
    EXPECT_EQ(log.NewMessages(),
              "Failed to add speed dependent animation, unit speed must be > 0.\n"
              "Failed to add speed dependent animation, no animation with name run at unit "
              "U0.\n");
    EXPECT_EQ(unit->GetSpeedDependentAnimations().size(), 2u);
}

TEST_F(UnitAnimationTest, TheCollisionAnimationPlaysWhileBlockedAndWhatPlayedComesBack)
{
    // This is the animation that has to return once the unit is free again.
    ASSERT_TRUE(unit->StartUnblockedAnimation("walk", -1, false, false));
    // Only registers the animation; it starts in a later update, and only if the unit is then in
    // collision.
    unit->SetCollisionExternalAnimation("turn", -1, 0.0f, false, false);
    EXPECT_TRUE(unit->GetCollisionAnimationEnabled());
    Frame();
    EXPECT_FALSE(unit->IsAnimationStarted("turn")) << "not blocked";

    // Blocked: the collision animation starts once and is left to play.
    CUnit* other = MakeUnit(1, 6, 5);
    ASSERT_NE(other, nullptr);
    // Sets the blocked state directly, so the next update reacts to it without a real movement
    // into the other unit.
    unit->SetInCollision(true);
    Frame();
    EXPECT_EQ(unit->GetAnimationController().GetCurrent()->name, "turn");
    const float started = unit->GetAnimationController().GetStartTime();
    Frame();
    // The clock moved on between the two frames, so a restart would have given a later start time.
    EXPECT_FLOAT_EQ(unit->GetAnimationController().GetStartTime(), started);

    // Free again: the collision test asks for the animation that played before.
    other->ForceSetPosition(UnitsTest::At(20, 20));
    // Finding no collision raises the restore request. The next update carries it out, clears it
    // and starts walk again, so the request must be checked before that frame.
    EXPECT_FALSE(unit->DetectCollisions());
    ASSERT_TRUE(unit->GetRestoreAnimation());
    Frame();
    EXPECT_FALSE(unit->GetRestoreAnimation());
    EXPECT_EQ(unit->GetAnimationController().GetCurrent()->name, "walk");
    EXPECT_TRUE(unit->IsAnimationStarted("walk"));
}

TEST_F(UnitAnimationTest, NoCollisionAnimationWhileSwitchedOffOrTheSetPlays)
{
    unit->SetCollisionExternalAnimation("turn", -1, 0.0f, false, false);
    unit->EnableCollisionExternalAnimation(false);
    unit->SetInCollision(true);
    Frame();
    // Nothing has been started on this unit, so the controller has no current animation, although
    // the unit is blocked.
    EXPECT_EQ(unit->GetAnimationController().GetCurrent(), nullptr);

    unit->EnableCollisionExternalAnimation(true);
    unit->SetUseAnimationSet(true);
    // The getter combines the switch with the animation set: switched on again, it still answers
    // false while the set is in use.
    EXPECT_FALSE(unit->GetCollisionAnimationEnabled());
}

} // namespace
