// The animation controller over the skinning scene: frame ranges handed to the scene
// graph, lengths, look-ups by name, stops and restarts, blended starts, the skeletal
// set-up and the script entry points.
#include "Units/AnimationController.h"
#include "LuaTestState.h"
#include "SkinningSceneFixture.h"
#include "Units/SkeletalAnimationModifierSSE.h"
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using UnitsTest::LogMark;

// Seconds and ratios come out of float divisions, so they are compared with this margin.
constexpr float kTolerance = 1e-4f;

class AnimationControllerTest : public UnitsTest::SkinningSceneFixture {
protected:
    // The root of the bone tree, which the matrix entries of these tests animate.
    Object* Root() const { return Find("Bone01"); }
};

TEST_F(AnimationControllerTest, FramesBecomeMillisecondsAndSpeedDividesTheLength)
{
    AnimationController controller;
    // Frames run at 30 a second, so frames 10 to 40 last one second.
    controller.AddMatrixAnimation("walk", Root(), 10, 40);
    EXPECT_NEAR(controller.GetAnimationLength("walk"), 1.0f, kTolerance);

    ASSERT_TRUE(controller.Start(0.0f, "walk", 1, false, false));
    EXPECT_TRUE(controller.IsAnimationStarted("walk"));
    // Frame 10 lies at 333.3 ms and is cut to whole milliseconds. Half a second later the node
    // stands at 333 + 500 = 833.
    EXPECT_FLOAT_EQ(Root()->GetAnimationTimeMs(), 333.0f);
    SetClock(0.5f);
    EXPECT_NEAR(Root()->GetAnimationTimeMs(), 833.0f, 0.01f);
    EXPECT_NEAR(controller.GetAnimationProgress("walk"), 0.5f, kTolerance);

    controller.SetAnimationSpeed("walk", 2.0f);
    // At double speed the second of animation takes half a second, and the node's own speed
    // changes with it.
    EXPECT_NEAR(controller.GetAnimationLength("walk"), 0.5f, kTolerance);
    EXPECT_FLOAT_EQ(Root()->GetAnimationSpeed(), 2.0f);
    // The cycle length was taken when the animation started, so a later change of speed does not
    // reach it.
    EXPECT_NEAR(controller.GetCycleLength(), 1.0f, kTolerance) << "the length of the start stays";
}

TEST_F(AnimationControllerTest, NamesAreLookedUpFirstEntryFirst)
{
    AnimationController controller;
    controller.AddMatrixAnimation("idle", Root(), 0, 30);
    // A second entry under the same name is accepted but stays hidden behind the first: its three
    // frames would give 0.1 s, and the look-up answers 1.0.
    controller.AddMatrixAnimation("idle", Root(), 0, 3);
    {
        const LogMark log;
        // Asking about a known animation that is not running is no error and must log nothing.
        EXPECT_FALSE(controller.IsAnimationStarted("idle")) << "nothing started yet";
        EXPECT_FALSE(controller.IsAnyAnimationPlaying());
        EXPECT_EQ(log.NewMessages(), "");
    }
    EXPECT_NEAR(controller.GetAnimationLength("idle"), 1.0f, kTolerance);
    ASSERT_TRUE(controller.Start(0.0f, "idle", -1, false, false));
    EXPECT_EQ(controller.GetCurrent(), controller.GetEntries()[0].get());

    const LogMark log;
    EXPECT_FALSE(controller.IsAnimationStarted("run"));
    EXPECT_FALSE(controller.Start(0.0f, "run", 1, false, false));
    EXPECT_FLOAT_EQ(controller.GetAnimationLength("run"), 0.0f);
    EXPECT_FLOAT_EQ(controller.GetAnimationProgress("run"), 0.0f);
    // Four calls fail but only three lines appear: GetAnimationProgress answers 0 for an unknown
    // name without logging.
    EXPECT_EQ(log.NewMessages(),
              "ERROR: At function AnimationController::IsAnimationStarted trying to get status of unknown "
              "animation \"run\".\n"
              "Error at function AnimationController::Start no animation with given name \"run\".\n"
              "Error at function AnimationController::GetAnimationLength no animation with name \"run\".\n");
}

TEST_F(AnimationControllerTest, ReservedFramesPlayTheWholeKeyRange)
{
    AnimationController controller;
    // These two constants stand for the node's own first and last key instead of real frame
    // numbers.
    controller.AddMatrixAnimation("all", Root(), AnimationController::kFirstKeyFrame,
                                  AnimationController::kLastKeyFrame);
    const float keyRange =
        static_cast<float>(Root()->GetAnimationTimeEnd() - Root()->GetAnimationTimeStart()) / 1000;
    // Makes sure the scene really has keys; with an empty range the comparisons below would prove
    // little.
    ASSERT_GT(keyRange, 1.0f);
    EXPECT_NEAR(controller.GetAnimationLength("all"), keyRange, kTolerance);
    controller.SetAnimationSpeed("all", 2.0f);
    EXPECT_NEAR(controller.GetAnimationLength("all"), keyRange / 2, kTolerance);
    // Back to normal speed before the start, so that the cycle length equals the full key range.
    controller.SetAnimationSpeed("all", 1.0f);

    ASSERT_TRUE(controller.Start(0.0f, "all", 1, false, false));
    EXPECT_FLOAT_EQ(Root()->GetAnimationTimeMs(), 0.0f);
    SetClock(keyRange / 2);
    EXPECT_NEAR(controller.GetAnimationProgress("all"), 0.5f, kTolerance);
    EXPECT_NEAR(controller.GetCycleLength(), keyRange, kTolerance);
}

TEST_F(AnimationControllerTest, StopFreezesTheTreeAndAStartRestartsAtTheStartFrame)
{
    AnimationController controller;
    controller.AddMatrixAnimation("walk", Root(), 10, 40);
    ASSERT_TRUE(controller.Start(0.0f, "walk", -1, true, false));
    SetClock(0.25f);
    // 333 + 250 = 583 ms, the time at which the node has to stay.
    const float frozenAt = Root()->GetAnimationTimeMs();
    controller.Stop("walk", false);
    EXPECT_FLOAT_EQ(Root()->GetAnimationSpeed(), 0.0f);
    // Stopping reaches the children too: Bone02 has no entry of its own.
    EXPECT_FLOAT_EQ(Find("Bone02")->GetAnimationSpeed(), 0.0f);
    SetClock(0.75f);
    EXPECT_FLOAT_EQ(Root()->GetAnimationTimeMs(), frozenAt);
    // The controller passes on the node's own flag. Only their agreement is checked, not which
    // value a stopped node gives.
    EXPECT_EQ(controller.IsAnimationStarted("walk"), Root()->IsAnimationStarted(false));

    ASSERT_TRUE(controller.Start(0.0f, "walk", -1, true, false));
    // A new start goes back to frame 10 and does not resume from the frozen time; it also restores
    // the speed that Stop had set to zero.
    EXPECT_FLOAT_EQ(Root()->GetAnimationTimeMs(), 333.0f);
    EXPECT_FLOAT_EQ(Root()->GetAnimationSpeed(), 1.0f);

    const LogMark log;
    controller.Stop("none", true);
    EXPECT_EQ(log.NewMessages(),
              "Error at function AnimationController::Stop no animation with given name \"none\".\n");
}

TEST_F(AnimationControllerTest, MeshEntriesMorphAndRefuseABlendedStart)
{
    // Mesh entries play the object's mesh animation, so the checks look at the GeomObject and its
    // timer rather than at the node's animation time.
    AnimationController controller;
    GeomObject* morph = Geometry("Morph");
    controller.AddMeshAnimation("melt", morph, 0, 30);
    {
        const LogMark log;
        EXPECT_FALSE(controller.StartBlended(0.5f, "melt", 1, 0.0f, false, false));
        EXPECT_EQ(log.NewMessages(),
                  "Error at function AnimationController::StartBlended impossible to start mesh "
                  "animation with blending.\n");
        // A refused start still changes the controller: code that reads GetCurrent after a failure
        // gets the refused entry.
        EXPECT_EQ(controller.GetCurrent(), controller.GetEntries()[0].get())
            << "the current entry is set first";
        EXPECT_FALSE(morph->IsMeshAnimationPlaying());
    }
    // Only the name is filled in; the remaining fields keep their defaults.
    AnimationStartRecord record;
    record.name = "melt";
    SetClock(0.125f);
    ASSERT_TRUE(controller.Start(record));
    // The start time in the record is the clock at the moment of the start. Progress counts from
    // there: (0.625 - 0.125) of a 1 s animation is 0.5.
    EXPECT_FLOAT_EQ(record.startTime, 0.125f);
    EXPECT_TRUE(morph->IsMeshAnimationPlaying());
    SetClock(0.625f);
    EXPECT_NEAR(controller.GetAnimationProgress("melt"), 0.5f, kTolerance);
    controller.Stop("melt", false);
    // Stopping sets the mesh timer's speed to zero, just as it does to a node's speed for matrix
    // entries.
    EXPECT_FLOAT_EQ(morph->GetMeshAnimation().timer.GetSpeed(), 0.0f);

    const LogMark log;
    // A record without a name is refused before any look-up, with a message of its own.
    AnimationStartRecord empty;
    EXPECT_FALSE(controller.Start(empty));
    EXPECT_EQ(log.NewMessages(),
              "Error at function AnimationController::Start wrong animation parameters.\n");
}

TEST_F(AnimationControllerTest, BlendedStartOfAMatrixEntryUsesTheFramesAsTheyStand)
{
    AnimationController controller;
    controller.AddMatrixAnimation("walk", Root(), 10, 40);
    SetClock(1.0f);
    ASSERT_TRUE(controller.StartBlended(0.25f, "walk", 1, 0.5f, false, false));
    // Neither 0.25 nor 0.5 is added to the clock, so the start time is 1.0 and not 1.25 or 1.5.
    EXPECT_FLOAT_EQ(controller.GetStartTime(), 1.0f) << "the controller's own time, without the offset";
    EXPECT_TRUE(Root()->IsAnimationStarted(false));
}

TEST_F(AnimationControllerTest, SkeletalEntriesSkinTheObjectOnce)
{
    GeomObject* skin = Geometry("Skin1");
    {
        AnimationController controller;
        controller.AddSkeletalAnimation("wave", 0, 30, scene.get(), "Bone01", "Skin1");
        // Names the same skin again: a second entry is made, but the object keeps its one
        // modifier, since two would skin it twice.
        controller.AddSkeletalAnimation("bow", 0, 10, scene.get(), "Bone01", "Skin1");
        ASSERT_EQ(controller.GetSkinnedObjects().size(), 1u);
        EXPECT_EQ(controller.GetEntries().size(), 2u);
        EXPECT_EQ(controller.GetEntries()[1]->kind, AnimationController::kSkeletal);
        // The entry points at the bone that is animated, not at the skinned object.
        EXPECT_EQ(controller.GetEntries()[1]->object, Root());
        // Owned by the controller's list, so this pointer is valid only inside the block.
        auto* modifier = controller.GetSkinnedObjects()[0]->modifier.get();
        EXPECT_EQ(skin->FindModifier("SkeletalAnimationModifierSSE"), modifier);
        EXPECT_TRUE(modifier->IsInitialised()) << "the set-up runs one update";
        // Culling is switched off while the controller skins the object, and the destructor
        // switches it on again.
        EXPECT_FALSE(skin->GetMesh(0)->UsesCulling());
        EXPECT_TRUE(skin->IsVisible());

        const LogMark log;
        // An unknown object or bone is logged and adds no entry, so the count stays at two.
        controller.AddSkeletalAnimation("x", 0, 1, scene.get(), "Bone01", "Nothing");
        controller.AddSkeletalAnimation("y", 0, 1, scene.get(), "Nobody", "Skin1");
        EXPECT_EQ(log.NewMessages(), "Error while adding animation no GeomObject with name \"Nothing\"\n"
                                     "Error while adding animation no object with name \"Nobody\"\n");
        EXPECT_EQ(controller.GetEntries().size(), 2u);

        controller.SetSkinningEnabled(false);
        EXPECT_FALSE(modifier->IsEnabled());
    }
    // Destroying the controller takes its modifier off the object and leaves the mesh as it was
    // before.
    EXPECT_EQ(skin->GetModifierCount(), 0);
    EXPECT_TRUE(skin->GetMesh(0)->UsesCulling());
}

TEST_F(AnimationControllerTest, ObjectsSkinnedInTheShaderGetNoModifier)
{
    GeomObject* skin = Geometry("Skin1");
    // Has to be set before the entry is added, because adding is what decides whether a modifier
    // is made.
    skin->SetSkinning(true);
    AnimationController controller;
    controller.AddSkeletalAnimation("wave", 0, 30, scene.get(), "Bone01", "Skin1");
    EXPECT_TRUE(controller.GetSkinnedObjects().empty());
    // The entry itself is still created, so the animation can be started by name; just the
    // modifier is left out.
    EXPECT_EQ(controller.GetEntries().size(), 1u);
    EXPECT_EQ(skin->GetModifierCount(), 0);
}

// A script call: the arguments pushed in order, then the entry point.
struct ScriptCase {
    const char* label;
    std::function<void(lua_State*)> push;
    int arguments;
    // Also tells the outcome: an empty text means that the start must succeed.
    std::string expectedLog;
};

TEST_F(AnimationControllerTest, ScriptEntryPointsCheckTheirArguments)
{
    auto name = [](lua_State* L) { lua_pushstring(L, "walk"); };
    const std::string startLine = "Units Error: bad parameters at function AnimationController::Start\n";
    const std::string startStack = "ERROR: Function AnimationController:Start stack size error. \n";
    const ScriptCase cases[] = {
        {"good",
         [&](lua_State* L) {
             name(L);
             // A fraction is accepted for the number of cycles.
             lua_pushnumber(L, 2.9);
             lua_pushboolean(L, 0);
             lua_pushboolean(L, 1);
         },
         4, ""},
        {"number for a flag",
         [&](lua_State* L) {
             name(L);
             lua_pushnumber(L, 2);
             lua_pushboolean(L, 0);
             // Arguments are taken from the top of the stack. The last one is a number where a
             // flag is needed, so the reading stops at once and all four remain: "after 4".
             lua_pushnumber(L, 1);
         },
         4, startLine + startStack + "       Stack size before 0 after 4\n"},
        {"cycles out of range",
         [&](lua_State* L) {
             name(L);
             // Both flags are good and are popped. 1e30 does not fit an int, so the reading stops
             // there, leaving it and the name: "after 2".
             lua_pushnumber(L, 1e30);
             lua_pushboolean(L, 0);
             lua_pushboolean(L, 0);
         },
         4, startLine + startStack + "       Stack size before 0 after 2\n"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh state and controller for each case, since a failed call leaves its arguments on
        // the stack and GetCurrent must start out null.
        UnitsTest::LuaTestState lua;
        AnimationController controller;
        controller.AddMatrixAnimation("walk", Root(), 10, 40);
        c.push(lua.Get());
        // Placed after the set-up, so only messages of the call itself are compared.
        const LogMark log;
        // Zero is the number of results left for Lua, not a verdict; failure shows in the log and
        // in GetCurrent.
        EXPECT_EQ(controller.Start(lua.Get()), 0);
        EXPECT_EQ(log.NewMessages(), c.expectedLog);
        EXPECT_EQ(controller.GetCurrent() != nullptr, c.expectedLog.empty());
    }
}

TEST_F(AnimationControllerTest, ScriptAddStopAndLength)
{
    UnitsTest::LuaTestState lua;
    lua_State* L = lua.Get();
    AnimationController controller;
    lua_pushstring(L, "walk");
    lua_pushnumber(L, 10.7);
    lua_pushnumber(L, 40.2);
    controller.AddAnimation(L, Root());
    ASSERT_EQ(controller.GetEntries().size(), 1u);
    // Fractions are cut off, not rounded: 10.7 becomes 10.
    EXPECT_EQ(controller.GetEntries()[0]->startFrame, 10);
    EXPECT_EQ(controller.GetEntries()[0]->endFrame, 40);
    // A successful call takes all three arguments off the stack.
    EXPECT_EQ(lua_gettop(L), 0);

    lua_pushstring(L, "walk");
    // The 1 returned is the number of Lua results; the length itself lies on top of the stack and
    // also happens to be 1.
    EXPECT_EQ(controller.GetAnimationLength(L), 1);
    EXPECT_NEAR(lua_tonumber(L, -1), 1.0, kTolerance);
    // Clears the stack, so that the sizes logged by later calls start from a known state.
    lua_settop(L, 0);

    const LogMark log;
    lua_pushnil(L);
    // Even with a bad argument one result is pushed, so a script always gets a number, here 0.
    EXPECT_EQ(controller.GetAnimationLength(L), 1);
    EXPECT_EQ(lua_tonumber(L, -1), 0.0);
    lua_settop(L, 0);
    lua_pushstring(L, "walk");
    // Text is not taken as a flag, so Stop reads nothing and both arguments remain.
    lua_pushstring(L, "yes");
    controller.Stop(L);
    lua_settop(L, 0);
    lua_pushstring(L, "walk");
    lua_pushnumber(L, 1);
    controller.AddAnimation(L, Root());
    // The size before a call is the stack size less the arguments expected. AddAnimation wants
    // three and got two, hence -1. It takes the 1 as the end frame, then meets "walk" where a
    // number is needed and leaves that one value: "after 1".
    EXPECT_EQ(log.NewMessages(),
              "Units Error: bad parameters at function AnimationController::GetAnimationLength\n"
              "Units Error: bad parameters at function AnimationController::Stop\n"
              "ERROR: Function AnimationController:Stop stack size error. \n"
              "       Stack size before 0 after 2\n"
              "Units Error: bad parameters at function AnimationController::AddAnimation\n"
              "ERROR: Function AnimationController:AddAnimation stack size error. \n"
              "       Stack size before -1 after 1\n");
    EXPECT_EQ(controller.GetEntries().size(), 1u);
}

} // namespace
