// The camera tour on the debug frame timer: its phases, waits, noise fade, moves without
// roll, the choice of the next camera, the free-camera fade and pausing. Cameras stand
// alone (no scene); the collision world is empty, so every camera within reach follows
// every other one outside its group.
#include "CameraTestSupport.h"

#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace CameraTest;

// The step of a default Frame, 20 to the second. Phases counts its time in the same step, so
// Phases(5.0f) runs about 100 frames, and the tolerances written as 2 * kFrame allow for two of
// them.
constexpr float kFrame = 0.05f;
// Looking along the scene's +y axis, the world's z up (as the scene's cameras do).
const D3DXMATRIX kLookNorth(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);

// The roll stands in front of the pose, so the camera turns about its own z axis, which is its
// line of sight, and the pose's position is kept. Rolling kLookNorth by 40 degrees tips the right
// vector out of the horizontal: _13 goes from 0 to sin 40, about 0.64.
D3DXMATRIX Rolled(float degrees, const D3DXMATRIX& pose)
{
    D3DXMATRIX roll;
    D3DXMatrixRotationZ(&roll, D3DXToRadian(degrees));
    return roll * pose;
}

bool Finite(const D3DXMATRIX& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i / 4][i % 4]))
            return false;
    return true;
}

// `control` works with raw pointers to cameras that `cameras` owns. Tests that run a table of
// cases call TearDown and SetUp themselves for a new control and new cameras. `tuning` is not
// renewed there, so a case that depends on a value has to set it.
class CameraTourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        // With a fixed seed, whatever is drawn from crt's generator comes out the same on each
        // run.
        crt::srand(11);
        control = std::make_unique<CameraControl>();
    }

    void TearDown() override
    {
        // The control goes first, while the cameras it was given pointers to still exist.
        control.reset();
        cameras.clear();
        ResetTimerModeForTests();
    }

    // The returned pointer stays good until TearDown: when `cameras` grows, it moves the owning
    // pointers and not the cameras themselves. A camera added after Start needs another
    // RebuildCameraGraph.
    Camera* Add(const std::string& name, int32_t group, const std::vector<Key>& keys, bool startup = false)
    {
        cameras.push_back(MakeCamera(name, keys));
        control->AddCamera(cameras.back().get(), group);
        if (startup)
            control->AddStartupCamera(cameras.back().get());
        return cameras.back().get();
    }

    // Call this after SetTuning and Add. The values set by then are already stored under their
    // names when the control registers its own, and the graph is built from the cameras added so
    // far.
    void Start()
    {
        control->RegisterTuning(tuning, "Camera.Control");
        control->CreateCollisionWorld();
        control->RebuildCameraGraph();
    }

    // One frame as the application runs it: the tour, then the cameras' animation.
    void Frame(float seconds = kFrame)
    {
        // SetTime takes an absolute time, so the fixture adds up the steps itself.
        clock += seconds;
        GetGlobalTimer()->SetTime(clock);
        control->Update();
        // No scene stands above the cameras, so they get an identity parent and their local
        // matrices are also their places in the world.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        for (const CameraPtr& camera : cameras)
            camera->UpdateTransform(identity);
    }

    // The phases the tour passes through within the time, each change once.
    std::vector<int32_t> Phases(float seconds, const std::function<void()>& eachFrame = {})
    {
        // The list opens with the phase at the time of the call, so a run right after Start begins
        // with kWaitAtStart. Phases are read once a frame, after `eachFrame`; one that begins and
        // ends inside a single update is not listed. Some tests call this just to let time pass.
        std::vector<int32_t> phases{control->GetPhase()};
        for (float t = 0.0f; t < seconds; t += kFrame) {
            Frame();
            if (eachFrame)
                eachFrame();
            if (control->GetPhase() != phases.back())
                phases.push_back(control->GetPhase());
        }
        return phases;
    }

    std::string CurrentName() const { return control->GetCurrentCamera()->GetName(); }

    TuningControl tuning;
    std::unique_ptr<CameraControl> control;
    std::vector<CameraPtr> cameras;
    float clock = 0.0f;
};

TEST_F(CameraTourTest, FirstFrameWaitsAtTheFirstKeyWithFullNoise)
{
    Camera* first = Add("Camera01_01", 1, {{0, At(0, 0, 0)}, {2000, At(20, 0, 0)}}, true);
    Add("Camera02_01", 2, {{0, At(0, 50, 0)}});
    // The pose is spoiled before Start, so the x of 0 checked below can only come from the control
    // putting the camera at its first key. No frame has run by then.
    first->SetLocalMatrix(At(-7, -7, -7));
    Start();
    ASSERT_EQ(control->GetCurrentCamera(), first) << "the only start-up camera";
    EXPECT_EQ(control->GetPhase(), CameraControl::kWaitAtStart);
    // Read before any frame has run, the phase time of a wait is its whole length.
    const float wait = control->GetPhaseTime();
    EXPECT_GE(wait, 3.0f);
    EXPECT_LE(wait, 6.0f);
    EXPECT_EQ(first->GetLocalMatrix()._41, 0.0f) << "at its first key";
    const D3DXVECTOR3 rotation = control->GetRotationNoise().GetAmplitude();
    const D3DXVECTOR3 translation = control->GetTranslationNoise().GetAmplitude();
    EXPECT_FLOAT_EQ(rotation.x, 0.2f);
    EXPECT_FLOAT_EQ(rotation.z, 0.0f);
    EXPECT_FLOAT_EQ(translation.y, 200.0f);
    EXPECT_EQ(first->GetModifierCount(), 2) << "the shared rotation and translation noise";

    // Still waiting just before the wait is over, riding right after.
    while (clock + 2 * kFrame < wait) {
        Frame();
        ASSERT_EQ(control->GetPhase(), CameraControl::kWaitAtStart) << "at " << clock;
    }
    // The loop ends with at most two frames of the wait left, so these two reach its end. For a
    // wait of 4.33 s it stops at 4.25, and the frames then stand at 4.30 and 4.35.
    Frame();
    Frame();
    EXPECT_EQ(control->GetPhase(), CameraControl::kRide);
}

TEST_F(CameraTourTest, PhasesOfRidesAndWaypoints)
{
    // `phases` holds the phase numbers the tour must begin with: 0 is kWaitAtStart, 1 kRide and 3
    // kMove. A camera that cannot ride is a waypoint and goes from its wait straight to the move,
    // 0, 3, 0.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        float moveSpeed;
        std::vector<int32_t> phases;
    };
    const Case cases[] = {
        {"a ride", {{0, At(0, 0, 0)}, {2000, At(20, 0, 0)}}, 10.0f, {0, 1, 2, 3, 0}},
        {"one key", {{0, At(0, 0, 0)}}, 10.0f, {0, 3, 0}},
        // Mended: such tracks ride for ever or not at all; they are waypoints.
        {"a track of no time", {{0, At(0, 0, 0)}, {0, At(20, 0, 0)}}, 10.0f, {0, 3, 0}},
        {"a track of no length", {{0, At(0, 0, 0)}, {2000, At(0, 0, 0)}}, 10.0f, {0, 3, 0}},
        {"a move speed of 0", {{0, At(0, 0, 0)}, {2000, At(20, 0, 0)}}, 0.0f, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so each case first closes the tour that is
        // open and then starts its own.
        TearDown();
        SetUp();
        SetTuning(tuning, "MoveSpeed", c.moveSpeed);
        Add("Camera01_01", 1, c.keys, true);
        Add("Camera02_01", 2, {{0, At(0, 30, 0)}});
        Start();
        std::vector<int32_t> phases = Phases(30.0f);
        ASSERT_GE(phases.size(), c.phases.size());
        // The tour goes on past the expected phases, so only its beginning is compared. The size
        // is asserted first because resize would fill a list that is too short with zeros, and a
        // zero reads as kWaitAtStart.
        phases.resize(c.phases.size());
        EXPECT_EQ(phases, c.phases);
        EXPECT_TRUE(Finite(cameras[0]->GetLocalMatrix()));
    }
}

TEST_F(CameraTourTest, NoiseFallsToItsMinimumOnlyWhenBothEndsAreFartherThanTheFadeTime)
{
    // With a fade time of 2 s the middle of the ride is 20 s from both ends, well beyond the fade,
    // so the level gets down to the minimum of 0.1. With 50 s neither end is ever that far away
    // and the level stops at 0.689.
    struct Case {
        float fadeTime;
        float lowestLevel; // of the full strength, during a 40 s ride
    };
    // At the middle of the ride E = 1 - 20 / 50: the level is 0.1 + 0.9 x (0.5 - 0.5 cos 0.6 pi).
    const Case cases[] = {{50.0f, 0.689f}, {2.0f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeTime);
        TearDown();
        SetUp();
        SetTuning(tuning, "Noise.FadeTime", c.fadeTime);
        SetTuning(tuning, "Noise.MinNoiseLevel", 0.1f);
        SetTuning(tuning, "MoveSpeed", 1.0f); // 40 units in 40 s: the track's own speed
        Add("Camera01_01", 1, {{0, At(0, 0, 0)}, {40000, At(40, 0, 0)}}, true);
        Add("Camera02_01", 2, {{0, At(0, 30, 0)}});
        Start();
        float lowest = 1.0f;
        // 52 s hold the wait of at most 6 s and the 40 s ride. Dividing by 200, the translation
        // noise's full amplitude, gives the level; frames outside the ride are left out.
        Phases(52.0f, [&] {
            if (control->GetPhase() == CameraControl::kRide)
                lowest = std::min(lowest, control->GetTranslationNoise().GetAmplitude().x / 200.0f);
        });
        EXPECT_NEAR(lowest, c.lowestLevel, 0.005f);
    }
}

TEST_F(CameraTourTest, EqualPosesSwitchOnTheFirstFrameOfTheMove)
{
    Add("Camera01_01", 1, {{0, At(5, 5, 5)}}, true);
    Add("Camera02_01", 2, {{0, At(5, 5, 5)}});
    Start();
    while (control->GetPhase() != CameraControl::kMove)
        Frame();
    // With no distance to cover and no angle to turn, the move takes no time. It still shows as a
    // phase for one frame, because the switch comes with the next update.
    EXPECT_EQ(control->GetMoveTime(), 0.0f);
    const std::string before = CurrentName();
    Frame();
    EXPECT_EQ(control->GetPhase(), CameraControl::kWaitAtStart);
    EXPECT_NE(CurrentName(), before);
}

TEST_F(CameraTourTest, TheCameraItCameFromIsNotNextUnlessItIsTheOnlySuccessor)
{
    // With three cameras there is always another successor, so a pattern A, B, A must not occur.
    // With two, the camera it came from is the only choice and the visits must alternate.
    for (int count : {3, 2}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        for (int i = 0; i < count; ++i)
            Add("Camera00_0" + std::to_string(i), 0, {{0, At(10.0f * float(i), 0, 0)}}, i == 0);
        Start();
        std::vector<std::string> visited{CurrentName()};
        while (visited.size() < 40) {
            // Steps of half a second shorten the 40 visits, and none is missed, since the wait at
            // each camera alone lasts at least 3 s. The cameras share group 0 and still follow one
            // another, so the test relies on group 0 not keeping its members apart.
            Frame(0.5f);
            if (CurrentName() != visited.back())
                visited.push_back(CurrentName());
        }
        for (size_t i = 2; i < visited.size(); ++i)
            if (count > 2)
                ASSERT_NE(visited[i], visited[i - 2]) << "visit " << i;
            else
                ASSERT_EQ(visited[i], visited[i - 2]) << "visit " << i;
    }
}

TEST_F(CameraTourTest, MovesKeepTheRightVectorHorizontalAndAViewStraightDownGivesNoNaN)
{
    // From a rolled view along +y to a rolled view along +x, then to one straight down.
    D3DXMATRIX turned;
    // Multiplied in behind a pose, this turns it about the world's z axis and takes a view along
    // +y to one along +x. It would turn a position too, which is why `end` gets its x only
    // afterwards.
    D3DXMatrixRotationZ(&turned, D3DXToRadian(-90.0f));
    // A camera looks along its negative z axis, so the identity matrix is a view straight down.
    D3DXMATRIX down;
    D3DXMatrixIdentity(&down);
    down._41 = 100;
    down._42 = 100;
    D3DXMATRIX start = Rolled(40.0f, kLookNorth);
    D3DXMATRIX end = Rolled(-30.0f, kLookNorth) * turned;
    end._41 = 100;
    Add("Camera01_01", 1, {{0, start}}, true);
    Add("Camera02_01", 2, {{0, end}});
    Add("Camera03_01", 3, {{0, down}});
    Start();
    int moveFrames = 0;
    Phases(120.0f, [&] {
        const D3DXMATRIX& pose = control->GetCurrentCamera()->GetLocalMatrix();
        // A failed ASSERT in here returns from the callback only; the frames go on and the test is
        // still marked as failed.
        ASSERT_TRUE(Finite(pose)) << "at " << clock;
        // The keys themselves are rolled, by 40 and -30 degrees. The right vector has to be level
        // during a move, so waits, and a move whose time has not begun to run, are not checked.
        if (control->GetPhase() != CameraControl::kMove || control->GetPhaseTime() <= 0.0f)
            return;
        ++moveFrames;
        // The right vector is the first row; a view straight down has no horizontal to
        // keep it on, so only views that look sideways are checked.
        if (std::fabs(pose._33) < 0.99f)
            EXPECT_NEAR(pose._13, 0.0f, 1e-4f) << "at " << clock;
    });
    // Without this the test would also pass if no move had been checked at all.
    EXPECT_GT(moveFrames, 20);
}

TEST_F(CameraTourTest, BrightnessStaysFullWithRegularCamerasAndFadesThroughBlackToAFreeCamera)
{
    Add("Camera01_01", 1, {{0, At(0, 0, 0)}}, true);
    Add("Camera02_01", 2, {{0, At(0, 50, 0)}});
    Start();
    Phases(60.0f, [&] { ASSERT_EQ(control->GetBrightness(), 1.0f) << "at " << clock; });

    TearDown();
    SetUp();
    // The free-camera time of 1 s is shorter than the shortest wait, 3 s, so free mode is due by
    // the first move.
    SetTuning(tuning, "FreeCameraTime", 1.0f);
    SetTuning(tuning, "BlackTime", 2.0f);
    SetTuning(tuning, "MoveSpeed", 10.0f);
    SetTuning(tuning, "FreeCameraMoveSpeed", 10.0f);
    Add("Camera01_01", 1, {{0, At(0, 0, 0)}}, true);
    // The name makes this a free camera, not the group: other tests put regular cameras in group 0
    // as well.
    Camera* free = Add("CameraT01_01", 0, {{0, At(0, 50, 0)}, {4000, At(40, 50, 0)}});
    Start();
    ASSERT_EQ(control->GetFreeCameras().GetItems().size(), 1u);
    while (control->GetPhase() != CameraControl::kMove)
        Frame();
    ASSERT_TRUE(control->IsFreeMode()) << "the free-camera time is over before the first move";
    // At speed 10 the 50 units between the cameras would take 5 s; a move to a free camera lasts
    // the black time instead.
    EXPECT_EQ(control->GetMoveTime(), 2.0f) << "the black time";
    float lowest = 1.0f;
    while (control->GetCurrentCamera() != free) {
        Frame();
        lowest = std::min(lowest, control->GetBrightness());
        // The brightness falls evenly over the 2 s, so it is half at 1 s. The window is one frame
        // wide and picks the frame nearest to that.
        if (std::fabs(control->GetPhaseTime() - 1.0f) < kFrame / 2)
            EXPECT_NEAR(control->GetBrightness(), 0.5f, 0.01f) << "half way";
    }
    EXPECT_LT(lowest, 0.01f);
    while (control->GetPhase() != CameraControl::kRide)
        Frame();
    float previous = control->GetBrightness();
    // The ride covers 40 units at speed 10, so 4 s. The loop's last frame is the one that leaves
    // the ride, and by then the brightness must be full again.
    while (control->GetPhase() == CameraControl::kRide) {
        Frame();
        EXPECT_GE(control->GetBrightness(), previous) << "rising again";
        previous = control->GetBrightness();
    }
    EXPECT_EQ(control->GetBrightness(), 1.0f);
}

TEST_F(CameraTourTest, PauseFreezesThePhaseTimerAndTheRideAndResumeContinues)
{
    SetTuning(tuning, "MoveSpeed", 2.0f);
    Camera* rider = Add("Camera01_01", 1, {{0, At(0, 0, 0)}, {10000, At(20, 0, 0)}}, true);
    Add("Camera02_01", 2, {{0, At(0, 50, 0)}});
    Start();
    // At 2 units a second the rider is about 4 units along when this loop ends, clearly off its
    // first key.
    while (control->GetPhase() != CameraControl::kRide || control->GetPhaseTime() < 2.0f)
        Frame();
    control->Pause();
    const float phaseTime = control->GetPhaseTime();
    const float x = rider->GetLocalMatrix()._41;
    Phases(5.0f);
    EXPECT_FLOAT_EQ(control->GetPhaseTime(), phaseTime);
    EXPECT_FLOAT_EQ(rider->GetLocalMatrix()._41, x);
    EXPECT_EQ(control->GetPhase(), CameraControl::kRide);

    control->Resume();
    Phases(1.0f);
    EXPECT_NEAR(control->GetPhaseTime(), phaseTime + 1.0f, 2 * kFrame);
    // One more second of riding adds about 2 units; asking for more than 1 leaves room for the
    // frames at the edges.
    EXPECT_GT(rider->GetLocalMatrix()._41, x + 1.0f);
}

TEST_F(CameraTourTest, ARebuildDuringARideStopsItAndWaitsAtTheFirstKey)
{
    SetTuning(tuning, "MoveSpeed", 2.0f);
    Camera* rider = Add("Camera01_01", 1, {{0, At(0, 0, 0)}, {10000, At(20, 0, 0)}}, true);
    Add("Camera02_01", 2, {{0, At(0, 50, 0)}});
    Start();
    while (control->GetPhase() != CameraControl::kRide || control->GetPhaseTime() < 2.0f)
        Frame();
    control->RebuildCameraGraph();
    EXPECT_FALSE(rider->IsAnimationStarted(true));
    EXPECT_EQ(control->GetPhase(), CameraControl::kWaitAtStart);
    // The frame also updates the cameras' animation. A ride still running would carry the rider on
    // from about 4 units instead of leaving it at 0.
    Frame();
    EXPECT_EQ(rider->GetLocalMatrix()._41, 0.0f) << "waiting at its first key, not riding on";
}

TEST_F(CameraTourTest, TuningOfNoneOrLessGivesNoNaN)
{
    const std::pair<const char*, float> cases[] = {
        {"MoveSpeed", 0.0f},      {"MoveSpeed", -5.0f},     {"MaxAngleSpeed", 0.0f},
        {"MaxAngleSpeed", -1.0f}, {"Noise.FadeTime", 0.0f}, {"Noise.FadeTime", -2.0f},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(testing::Message() << name << " " << value);
        TearDown();
        SetUp();
        SetTuning(tuning, name, value);
        // The rolled first key looks another way than the second camera, so a move back to it has
        // an angle to turn through and the angle speed matters.
        Add("Camera01_01", 1, {{0, Rolled(20.0f, kLookNorth)}, {2000, At(20, 0, 0)}}, true);
        Add("Camera02_01", 2, {{0, At(0, 30, 0)}});
        Start();
        const std::vector<int32_t> phases = Phases(40.0f, [&] {
            ASSERT_TRUE(Finite(control->GetCurrentCamera()->GetLocalMatrix())) << "at " << clock;
            const D3DXVECTOR3 noise = control->GetTranslationNoise().GetAmplitude();
            ASSERT_TRUE(std::isfinite(noise.x)) << "at " << clock;
        });
        // Three entries mean two changes of phase, so the tour has left its first wait and also
        // the phase after it.
        EXPECT_GE(phases.size(), 3u) << "the tour goes on";
        EXPECT_TRUE(std::isfinite(control->GetMoveTime()));
    }
}

TEST_F(CameraTourTest, IdleWithoutCamerasAndWithOnlyFreeCameras)
{
    Start();
    Frame();
    EXPECT_EQ(control->GetCurrentCamera(), nullptr);

    Add("CameraT01_01", 0, {{0, At(0, 0, 0)}});
    // The camera came after Start, so the graph has to be built again before the tour can take it
    // into account.
    control->RebuildCameraGraph();
    Frame();
    EXPECT_EQ(control->GetCurrentCamera(), nullptr) << "a free camera is no place to start";
}

} // namespace
