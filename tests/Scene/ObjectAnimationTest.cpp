// Key animation of scene nodes: the tick table, the animation step, starts, blends,
// repeats, reversing, callbacks and the key list operations. Time comes from the debug
// frame timer, set directly.
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "SceneTestSupport.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using SceneTest::ExpectMatrixNear;
using SceneTest::Translation;

struct Deleter {
    void operator()(Object* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<Object, Deleter>;

// Key i is a translation by i along x, so the pose's x tells where between keys it is.
ScenePack::ObjectProperties KeyRecord(const std::string& name, const std::vector<int32_t>& frameTimes,
                                      int32_t animationEnd)
{
    ScenePack::ObjectProperties record;
    record.set_name(name);
    record.set_animtimestart(0);
    record.set_animtimeend(animationEnd);
    for (size_t i = 0; i < frameTimes.size(); ++i) {
        ScenePack::MatrixFrame* frame = record.add_matrixframe();
        frame->set_time(frameTimes[i]);
        const D3DXMATRIX m = Translation(static_cast<float>(i), 0, 0);
        // The 16 values go in row by row, so value 12 is m[3][0], the x translation that the tests
        // read back as _41.
        for (int v = 0; v < 16; ++v)
            frame->mutable_matrix()->add_values(m.m[v / 4][v % 4]);
    }
    return record;
}

void ExpectTimesNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A size mismatch leaves this helper at once, before the loop could index past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "key " << i;
}

// Each test starts with the debug timer at 0 s. A start takes the clock as it stands and a step
// reads it again, so a test that starts another node after stepping sets the clock back first.
class ObjectAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDebugTimerMode();
        SetClock(0.0f);
    }

    static void SetClock(float seconds) { GetGlobalTimer()->SetTime(seconds); }

    static ObjectPtr Keyed(const std::vector<int32_t>& frameTimes, int32_t animationEnd,
                           const std::string& name = "Door")
    {
        return ObjectPtr(new Object(KeyRecord(name, frameTimes, animationEnd)));
    }

    // Moves the clock and runs the node's transform step; returns the pose's x.
    static float StepAt(Object& node, float seconds)
    {
        // The clock has to move before the transform step, because the step works out the
        // animation time from it. The parent is the identity, and the returned x names the
        // position between keys: 1.5 is half way from key 1 to key 2.
        SetClock(seconds);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        node.UpdateTransform(identity);
        return node.GetLocalMatrix()._41;
    }
};

// One key list with the grid expected from it. The tick table gives, for each tick, the index of
// the last key at or before that tick; the key times are in seconds.
struct TickCase {
    std::vector<int32_t> frameTimes;
    int32_t animationEnd;
    float tickLength;
    std::vector<int32_t> tickTable;
    std::vector<float> keyTimes;
};

TEST_F(ObjectAnimationTest, TickTableAndKeyTimesFollowTheFrameGrid)
{
    // A 33 ms step is taken as a thirtieth of a second, so the key at 66 ms moves to tick 2, 66.67
    // ms, and reads 0.067 s. A 34 ms step stays as it is. In the last row tick 2 is 200 ms,
    // between the keys at 100 and 300 ms, so it still names key 1.
    const std::vector<TickCase> cases = {
        {{0, 33, 66, 99}, 99, 33.333332f, {0, 1, 2, 3}, {0.0f, 0.033f, 0.067f, 0.1f}},
        {{0, 33, 67, 100}, 100, 33.333332f, {0, 1, 2, 3}, {0.0f, 0.033f, 0.067f, 0.1f}},
        {{0, 34, 68}, 68, 34.0f, {0, 1, 2}, {0.0f, 0.034f, 0.068f}},
        {{0, 100, 300}, 300, 100.0f, {0, 1, 1, 2}, {0.0f, 0.1f, 0.3f}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.frameTimes));
        ObjectPtr node = Keyed(c.frameTimes, c.animationEnd);
        EXPECT_FLOAT_EQ(node->GetTickLength(), c.tickLength);
        EXPECT_EQ(node->GetTickTable(), c.tickTable);
        ASSERT_EQ(node->GetKeyTimes()->size(), c.keyTimes.size());
        for (size_t i = 0; i < c.keyTimes.size(); ++i)
            EXPECT_FLOAT_EQ((*node->GetKeyTimes())[i], c.keyTimes[i]) << "key " << i;
    }
}

TEST_F(ObjectAnimationTest, StepBlendsBetweenTheKeysAroundTheTime)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    // The arguments are start and end in ms, offset in ms, speed, repeat count (-1 is endless),
    // whether children start too, and whether the end returns to the start pose.
    node->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    EXPECT_TRUE(node->IsAnimationStarted(false));
    EXPECT_NEAR(StepAt(*node, 0.05f), 0.5f, 1e-4f);
    // 0.2 s lies half way between key 1 at 0.1 s and key 2 at 0.3 s. Keys are unevenly spaced on
    // purpose, so that blending by index alone would give another value.
    EXPECT_NEAR(StepAt(*node, 0.2f), 1.5f, 1e-4f);
    EXPECT_NEAR(StepAt(*node, 0.35f), 0.5f, 1e-4f) << "the second pass begins again at the start";
    EXPECT_NEAR(node->GetAnimationTimeMs(), 50.0f, 0.01f);
    EXPECT_NEAR(node->GetAnimationProgress(), 0.05f / 0.3f, 1e-4f);

    // A timer that stands still leaves the local matrix alone.
    node->GetLocalMatrix()._41 = 7.0f;
    EXPECT_EQ(StepAt(*node, 0.35f), 7.0f);
}

TEST_F(ObjectAnimationTest, OffsetAndSpeedMoveTheTimer)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    // The offset is in milliseconds while the clock is in seconds. The timer reads 0.2 s at the
    // step, half way between keys 1 and 2.
    node->StartAnimation(0, 300, 100.0f, 2.0f, -1, false, false);
    EXPECT_FLOAT_EQ(node->GetAnimationSpeed(), 2.0f);
    EXPECT_NEAR(StepAt(*node, 0.05f), 1.5f, 1e-4f) << "0.1 s offset + 2 x 0.05 s";
}

TEST_F(ObjectAnimationTest, ReversedKeysAreFoundByTheirTimes)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    node->SetAnimationReversed(true);
    EXPECT_TRUE(node->IsAnimationReversed());
    // Each time is mirrored about the last one: 0.3 - 0.3, 0.3 - 0.1 and 0.3 - 0. The tick table
    // was built for the forward order and would name key 1 at 0.15 s, although that key now lies
    // at 0.2 s.
    ExpectTimesNear(*node->GetKeyTimes(), {0.0f, 0.2f, 0.3f});
    node->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    // Key 0 is now the old last key (x = 2), key 1 the middle one (x = 1): 0.75 of the way.
    EXPECT_NEAR(StepAt(*node, 0.15f), 2.0f - 0.75f, 1e-4f);

    // Reversing a second time has to bring back both the times and the order of the matrices,
    // since the two lists are read by the same index.
    node->SetAnimationReversed(false);
    ExpectTimesNear(*node->GetKeyTimes(), {0.0f, 0.1f, 0.3f});
    EXPECT_EQ((*node->GetKeyMatrices())[0], Translation(0, 0, 0));
    EXPECT_EQ((*node->GetKeyMatrices())[2], Translation(2, 0, 0));
}

TEST_F(ObjectAnimationTest, RepeatCountEndsTheAnimationInTheRightPose)
{
    struct Case {
        int32_t repeatCount;
        bool returnToStart;
        float stepAt;
        bool playing;
        float poseX;
    };
    // x grows by 2 per second within a pass. At 1.99 s the second pass is at 0.99 s, so x is 1.98;
    // at 5.25 s the sixth pass is at 0.25 s, so x is 0.5. At exactly 2.0 s a count of 2 is used
    // up, and the node holds the end pose instead of beginning a third pass.
    const Case cases[] = {
        {0, false, 0.01f, false, 2.0f}, // ends at its first step with the end pose
        {0, true, 0.01f, false, 0.0f},  // or the start pose
        {2, false, 1.99f, true, 1.98f}, // second pass still running
        {2, false, 2.0f, false, 2.0f},  // the timer reads two passes
        {-1, false, 5.25f, true, 0.5f}, // endless
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepAt);
        ObjectPtr node = Keyed({0, 500, 1000}, 1000); // passes of 1 s
        // The case before left the clock at its own step time; without this reset the next start
        // would be taken from there.
        SetClock(0.0f);
        node->StartAnimation(0, 1000, 0.0f, 1.0f, c.repeatCount, false, c.returnToStart);
        EXPECT_NEAR(StepAt(*node, c.stepAt), c.poseX, 1e-3f);
        EXPECT_EQ(node->IsAnimationStarted(false), c.playing);
    }
}

TEST_F(ObjectAnimationTest, StartsThatLeaveNoPassChangeOnlyTheStaticFlagAndTheChildren)
{
    ObjectPtr parent = Keyed({0, 100, 300}, 300, "Parent");
    ObjectPtr child = Keyed({0, 100, 300}, 300, "Child");
    ObjectPtr optedOut = Keyed({0, 100, 300}, 300, "OptedOut");
    parent->AddChild(child.get());
    parent->AddChild(optedOut.get());
    // The node no longer follows a start given to its parent. The second argument says whether the
    // setting is handed down to the node's own children.
    optedOut->SetStartAnimationFromParent(false, false);
    // Set so that the check below can show that even a start with nothing to play makes the node
    // dynamic.
    parent->SetStatic(true);

    // 1000 -> 100 ms asks for 0.3 - 0.9 s of keys: nothing to play.
    parent->StartAnimation(1000, 100, 0.0f, 1.0f, -1, true, false);
    EXPECT_FALSE(parent->IsAnimationStarted(false));
    EXPECT_FALSE(parent->IsStatic());
    EXPECT_FALSE(child->IsAnimationStarted(false)) << "the same arguments reach the child";

    // Equal start and end give a pass of no length, which is refused like the negative one above.
    parent->StartAnimation(100, 100, 0.0f, 1.0f, -1, true, false);
    EXPECT_FALSE(parent->IsAnimationStarted(true));

    parent->StartAnimation(0, 300, 0.0f, 1.0f, -1, true, false);
    EXPECT_TRUE(child->IsAnimationStarted(false));
    EXPECT_FALSE(optedOut->IsAnimationStarted(false));

    ObjectPtr keyless(new Object("Keyless"));
    keyless->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    EXPECT_FALSE(keyless->IsAnimationStarted(false));
    EXPECT_FALSE(keyless->HasAnimation());
}

TEST_F(ObjectAnimationTest, EndBeforeStartRunsThroughTheLastKey)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    // When the end lies before the start, the pass lasts the last key time less the gap between
    // the two: 0.3 - (0.2 - 0.1) s. The step at 0.05 s is thus at key time 0.25 s, three quarters
    // of the way from key 1 to key 2.
    node->StartAnimation(200, 100, 0.0f, 1.0f, -1, false, false);
    // Duration 0.3 - 0.1 = 0.2 s from key time 0.2.
    EXPECT_NEAR(StepAt(*node, 0.05f), 1.75f, 1e-4f);
    EXPECT_NEAR(StepAt(*node, 0.15f), 2.0f, 1e-4f) << "past the last key it holds";
}

TEST_F(ObjectAnimationTest, BlendedStartMovesFromTheCurrentPoseToTheKeyAfterTheStart)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    node->SetLocalMatrix(Translation(10, 0, 0));
    // The fifth argument is the blend time in seconds. The blend runs from the pose the node has
    // now to key 1, the key after the start time, so half way gives (10 + 1) / 2 = 5.5.
    node->StartAnimationBlended(0, 300, 0.0f, 1.0f, 0.5f, -1, false, false);
    EXPECT_NEAR(StepAt(*node, 0.25f), 5.5f, 1e-4f) << "half way from x = 10 to key 1";
    // After the blend the timer goes back by the blend time: the first pass begins there.
    EXPECT_NEAR(StepAt(*node, 0.55f), 0.5f, 1e-4f);

    ObjectPtr shortBlend = Keyed({0, 100, 300}, 300);
    SetClock(0.0f);
    shortBlend->SetLocalMatrix(Translation(10, 0, 0));
    shortBlend->StartAnimationBlended(0, 300, 0.0f, 1.0f, 0.004f, -1, false, false);
    EXPECT_NEAR(StepAt(*shortBlend, 0.05f), 0.5f, 1e-4f) << "under 5 ms is a plain start";
}

TEST_F(ObjectAnimationTest, CallbacksFireWhenTheTimePassesThem)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    std::vector<float> atStart, atMiddle, outside;
    EXPECT_TRUE(node->AddAnimationCallback(0.0f, [&](void*, Object*, float t) { atStart.push_back(t); }));
    EXPECT_TRUE(node->AddAnimationCallback(0.15f, [&](void*, Object*, float t) { atMiddle.push_back(t); }));
    EXPECT_TRUE(node->AddAnimationCallback(0.5f, [&](void*, Object*, float t) { outside.push_back(t); }));
    EXPECT_FALSE(node->AddAnimationCallback(0.1f, Object::AnimationCallback{}))
        << "empty callbacks are refused";

    // A callback fires when its time lies after the previous step's time and up to the current
    // one. The steps below put the timer at 0.1, 0.2, 0.05 (new pass), 0.2 and 0.05 s (new pass),
    // so 0.15 is passed twice and 0 is passed at each new pass.
    node->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    StepAt(*node, 0.1f);
    EXPECT_TRUE(atStart.empty()) << "the start time equals the previous time after a plain start";
    StepAt(*node, 0.2f);
    EXPECT_EQ(atMiddle.size(), 1u);
    StepAt(*node, 0.35f); // a new pass
    EXPECT_EQ(atStart.size(), 1u);
    StepAt(*node, 0.5f);
    EXPECT_EQ(atMiddle.size(), 2u);
    StepAt(*node, 0.65f); // and another
    EXPECT_EQ(atStart.size(), 2u);
    // The callback receives the time of the step within its pass, not its own registered time and
    // not the total.
    EXPECT_FLOAT_EQ(atStart.back(), 0.65f - 0.6f);
    // 0.5 s lies beyond the 0.3 s pass, so the callback is accepted on registration but never
    // reached.
    EXPECT_TRUE(outside.empty());

    // Every step of a blend phase sits at the start time.
    atStart.clear();
    SetClock(0.0f);
    node->StartAnimationBlended(0, 300, 0.0f, 1.0f, 0.5f, -1, false, false);
    StepAt(*node, 0.1f);
    StepAt(*node, 0.2f);
    // Both steps are inside the 0.5 s blend, where the time does not advance, so the start
    // callback fires once per step and not once per run.
    EXPECT_EQ(atStart.size(), 2u);

    node->ClearAnimationCallbacks();
    StepAt(*node, 0.3f);
    EXPECT_EQ(atStart.size(), 2u);
}

// A node started and stepped in the same frame (a door a character opens before the
// scene's update) is at its start time: a callback there fires, every run, also the
// first run of a node that never played.
TEST_F(ObjectAnimationTest, ACallbackAtTheStartFiresWhenARunIsSteppedAtItsStart)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    int starts = 0;
    node->AddAnimationCallback(0.0f, [&](void*, Object*, float) { ++starts; });
    for (const float clock : {0.0f, 1.0f, 2.0f}) {
        SetClock(clock);
        node->StartAnimation(0, 300, 0.0f, 1.0f, 1, false, false);
        // The clock has not moved since the start, so this step sits exactly at the start time and
        // must fire the callback. The next one is past the single 0.3 s pass and ends the run
        // without firing it again, which gives one call for each of the three runs.
        StepAt(*node, clock);
        StepAt(*node, clock + 0.5f); // runs to its end
    }
    EXPECT_EQ(starts, 3);
}

TEST_F(ObjectAnimationTest, ACallbackMayClearTheListItSitsIn)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    int calls = 0;
    // The callback empties the list while the step is still going through it. The second callback
    // has the same time and would fire in the same step, so a count of 1 shows that the step stops
    // reading the list after the clear.
    node->AddAnimationCallback(0.05f, [&](void*, Object* self, float) {
        ++calls;
        self->ClearAnimationCallbacks();
    });
    node->AddAnimationCallback(0.05f, [&](void*, Object*, float) { ++calls; });
    node->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    StepAt(*node, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ObjectAnimationTest, TimesTheTickTableCannotAnswerAreSearched)
{
    // Grid of 33.333332 ms with the animation end far past the last key: the tick index
    // runs past the table.
    ObjectPtr node = Keyed({0, 33, 66}, 200);
    node->StartAnimation(0, 200, 0.0f, 1.0f, -1, false, false);
    // 0.15 s is tick 4, but the table ends at tick 2 with the last key. The search finds the time
    // past that key, so its pose is held.
    EXPECT_NEAR(StepAt(*node, 0.15f), 2.0f, 1e-4f);

    // Keys appended after the table was built are found by their times: the table would
    // name key 1 for 0.25 s.
    ObjectPtr replaced = Keyed({0, 100, 1000}, 1000);
    // The new keys are laid out differently from the recorded ones: key 1 moves from 100 to 500
    // ms. At 0.25 s the pose is therefore half way from key 0 to key 1, x = 5, and at 0.75 s half
    // way from 10 to 11.
    replaced->ClearAnimation();
    replaced->AddAnimationKey(0, Translation(0, 0, 0));
    replaced->AddAnimationKey(500, Translation(10, 0, 0));
    replaced->AddAnimationKey(1000, Translation(11, 0, 0));
    EXPECT_EQ(replaced->GetAnimationKeyCount(), 3);
    SetClock(0.0f);
    replaced->StartAnimation(0, 1000, 0.0f, 1.0f, -1, false, false);
    EXPECT_NEAR(StepAt(*replaced, 0.25f), 5.0f, 1e-4f);
    EXPECT_NEAR(StepAt(*replaced, 0.75f), 10.5f, 1e-4f);
}

TEST_F(ObjectAnimationTest, KeyListsLongerThanAnyAnimationGetNoTable)
{
    // A 1 ms step and then two billion ms: the table would need two billion ticks.
    ObjectPtr node = Keyed({0, 1, 2000000000}, 2000000000);
    // One entry is left in place of the full table. Key times are still filled in and playing
    // still works, because times past the table are searched.
    EXPECT_EQ(node->GetTickTable().size(), 1u);
    EXPECT_FLOAT_EQ((*node->GetKeyTimes())[1], 0.001f);
    EXPECT_NEAR((*node->GetKeyTimes())[2], 2.0e6f, 1.0f);
    node->StartAnimation(0, 2000000000, 0.0f, 1.0f, -1, false, false);
    EXPECT_NEAR(StepAt(*node, 0.0005f), 0.5f, 1e-3f);

    // Times that fall by the whole int32 range: the tick count saturates.
    ObjectPtr falling = Keyed({0, INT32_MIN}, 0);
    // The fall is 2^31 ms, one more than an int32 can hold, so a plain negation of the difference
    // would overflow.
    EXPECT_EQ(falling->GetTickTable(), (std::vector<int32_t>{0, 1}));
}

TEST_F(ObjectAnimationTest, KeyListOperations)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    const Object::AnimationKey key = node->GetAnimationKey(1);
    EXPECT_FLOAT_EQ(key.time, 0.1f);
    EXPECT_EQ(key.matrix, Translation(1, 0, 0));
    // One index below the list and one equal to its size: both give an empty key, with time 0 and
    // the identity matrix, instead of reading out of bounds.
    for (int index : {-1, 3}) {
        const Object::AnimationKey none = node->GetAnimationKey(index);
        EXPECT_EQ(none.time, 0.0f);
        ExpectMatrixNear(none.matrix, Translation(0, 0, 0));
    }

    // A copy shares the keys until one of them detaches.
    ObjectPtr copy(new Object(*node, "DoorCopy"));
    // The key is added through node alone, yet copy counts it as well, because both use the same
    // vectors. After the detach below, changes to one no longer show in the other.
    node->AddAnimationKey(500, Translation(3, 0, 0));
    EXPECT_EQ(copy->GetAnimationKeyCount(), 4);
    copy->DetachAnimationKeys();
    node->AddAnimationKey(600, Translation(4, 0, 0));
    EXPECT_EQ(copy->GetAnimationKeyCount(), 4);
    EXPECT_EQ(node->GetAnimationKeyCount(), 5);
    EXPECT_FLOAT_EQ((*node->GetKeyTimes())[4], 0.6f);

    // Reversed first, to show that clearing also resets the flag. Otherwise keys added later would
    // start out marked as reversed.
    node->SetAnimationReversed(true);
    node->ClearAnimation();
    EXPECT_FALSE(node->HasAnimation());
    EXPECT_FALSE(node->IsAnimationReversed());
    EXPECT_TRUE(copy->HasAnimation());
}

TEST_F(ObjectAnimationTest, KeysClearedThroughACopyWhilePlaying)
{
    ObjectPtr node = Keyed({0, 100, 300}, 300);
    ObjectPtr copy(new Object(*node, "DoorCopy"));
    node->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    // The keys are shared, so this empties the lists of a node that is still playing. Its next
    // step has to cope with a started animation that has no keys, and the 5 written by hand shows
    // that it leaves the pose alone.
    copy->ClearAnimation();
    node->GetLocalMatrix()._41 = 5.0f;
    EXPECT_EQ(StepAt(*node, 0.1f), 5.0f) << "no keys: the pose stays";
}

TEST_F(ObjectAnimationTest, StopSpeedAndStartFlagsReachTheChildren)
{
    ObjectPtr parent = Keyed({0, 100, 300}, 300, "Parent");
    ObjectPtr child = Keyed({0, 100, 300}, 300, "Child");
    parent->AddChild(child.get());
    child->SetStartAnimationFromParent(false, false);
    parent->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    child->StartAnimation(0, 300, 0.0f, 1.0f, -1, false, false);
    StepAt(*parent, 0.2f);
    StepAt(*child, 0.2f);
    EXPECT_TRUE(parent->IsAnimationStarted(true));

    // The speed goes down to the child even though the child has opted out of its parent's starts;
    // that flag governs starting only.
    parent->SetAnimationSpeed(3.0f);
    EXPECT_FLOAT_EQ(child->GetAnimationSpeed(), 3.0f);

    child->SetStatic(true);
    parent->StopAnimation(true, true);
    EXPECT_FALSE(child->IsAnimationStarted(false)) << "stopping reaches children whatever their flag";
    EXPECT_FALSE(parent->IsAnimationStarted(true));
    EXPECT_EQ(child->GetLocalMatrix(), Translation(0, 0, 0)) << "reset returns to key 0";
    EXPECT_FALSE(child->IsStatic());
    EXPECT_EQ(parent->GetAnimationTimeMs(), 0.0f);
    EXPECT_EQ(parent->GetAnimationProgress(), 0.0f);

    // The second argument hands the setting down, which opts the child back in so that the
    // parent's next start reaches it.
    parent->SetStartAnimationFromParent(true, true);
    parent->StartAnimation(0, 300, 0.0f, 1.0f, -1, true, false);
    EXPECT_TRUE(child->IsAnimationStarted(false));
}

TEST_F(ObjectAnimationTest, ProgressOfANodeNeverStartedIsZero)
{
    ObjectPtr node(new Object("Idle"));
    // No start has set a duration, so progress has to be answered without dividing by it.
    EXPECT_EQ(node->GetAnimationProgress(), 0.0f);
    EXPECT_EQ(node->GetAnimationTimeMs(), 0.0f);
}

} // namespace
