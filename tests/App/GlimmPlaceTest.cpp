// The character places on the built-in scene and the debug frame timer: the gap between
// flights, static spots out of view, the homes' rest, landings and the homes' fog.
#include "GlimmTestSupport.h"

#include "App/GlimmHome.h"
#include "App/GlimmPathAction.h"
#include "App/GlimmStatic.h"

#include <gtest/gtest.h>

namespace {

using GlimmTest::EverythingInView;
using GlimmTest::GlimmFixture;
using GlimmTest::NothingInView;

// The longest any flight of the built-in scene takes, with take-off and landing.
constexpr float kLongestShowing = 120.0f;

// Runs the real places on the built-in scene, with time moving only as a test steps it through
// Run. Helpers build a place, register its tuning and keep it alive; the test then starts a
// character on it and steps the clock until Update reports the end. Flights depend on one shared
// flight timer and the wait between flights, so the order of starts within a test matters. Static
// spots depend on the view planes instead, which the tests switch with EverythingInView and
// NothingInView. Homes additionally need a rest after each flight.
class GlimmPlaceTest : public GlimmFixture {
protected:
    void SetUp() override
    {
        GlimmFixture::SetUp();
        // This is a global that registering a manager's tuning also writes, so it is set anew for
        // each test. The 9.5 s step in the first test is chosen to be just past it.
        WaitTimeBetweenFlyingGlimms = 9.0f;
        *tuning.GetValue("Glimms.FlySpeed", 1.0f) = 1.0f;
        *tuning.GetValue("Glimms.Home.FlySpeed", 1.0f) = 1.0f;
        *tuning.GetValue("Glimms.Home.HomeFogColor.r", 0.02f) = 0.02f;
        *tuning.GetValue("Glimms.Home.HomeFogColor.g", 0.02f) = 0.02f;
        *tuning.GetValue("Glimms.Home.HomeFogColor.b", 0.05f) = 0.05f;
    }

    // The places refer to objects of the fixture's scene, so they are destroyed before it.
    void TearDown() override
    {
        places.clear();
        GlimmFixture::TearDown();
    }

    // The reference is taken before the move empties the pointer. It stays valid when the vector
    // grows, because the places live on the heap and only their pointers are moved.
    template <typename Place> Place& Keep(std::unique_ptr<Place> place, const std::string& prefix = "Glimms")
    {
        place->RegisterTuning(prefix, tuning);
        Place& kept = *place;
        places.push_back(std::move(place));
        return kept;
    }

    GlimmPathAction& FreePath(int index)
    {
        return Keep(
            std::make_unique<GlimmPathAction>(Geom(FormatString("Dummy_glimm_way%02d", index)), false));
    }

    GlimmStatic& Spot(int index)
    {
        // The index is padded to two digits to match the scene's names: Spot(3) uses
        // "Dummy_glimm_stat03".
        return Keep(std::make_unique<GlimmStatic>(Geom(FormatString("Dummy_glimm_stat%02d", index))));
    }

    // The home's three paths; its door and shadow box when asked for.
    GlimmHome& Home(int number, bool withDoor)
    {
        auto home = std::make_unique<GlimmHome>();
        for (int path = 1; path <= 3; ++path) {
            auto action = std::make_unique<GlimmPathAction>(
                Geom(FormatString("Dummy_home%02d_%02d", number, path)), true);
            if (withDoor) {
                action->SetDoor(Geom(FormatString("Door%02d", number)));
                action->SetShadowBox(Geom(FormatString("Shadow_box%02d", number)));
            }
            home->AddPath(std::move(action));
        }
        // The home owns its paths, so only the home is registered and kept here; it registers the
        // paths itself.
        return Keep(std::move(home));
    }

    // A home path alone, as its home would start it.
    GlimmPathAction& HomePath(int number, int path)
    {
        // Registered as its home registers it.
        return Keep(
            std::make_unique<GlimmPathAction>(Geom(FormatString("Dummy_home%02d_%02d", number, path)), true),
            "Glimms.Home");
    }

    // The next launch goes outward (odd first draw) or inward (even).
    static void NextLaunchOutward(bool outward)
    {
        // Tries seeds from 1 upwards until the first draw has the wanted parity, then sets the
        // same seed again, because the probe has used up that draw. Call it right before Start: a
        // draw in between would take the number meant for the launch.
        for (unsigned seed = 1;; ++seed) {
            crt::srand(seed);
            if (((crt::rand() & 1) != 0) == outward) {
                crt::srand(seed);
                return;
            }
        }
    }

    // Frame by frame until the place reports the end; the seconds that took, or -1.
    float RunUntilFinished(GlimmPlace& place)
    {
        const float start = clock;
        // The limit keeps a place that never finishes from hanging the test; the -1 then fails the
        // callers' checks for a time above 0.
        while (clock - start < kLongestShowing) {
            Run(GlimmTest::kFrame);
            if (place.Update())
                return clock - start;
        }
        return -1.0f;
    }

    std::vector<std::unique_ptr<GlimmPlace>> places;
};

TEST_F(GlimmPlaceTest, ASecondFlightWithinTheWaitRefusesWhileAStaticSpotStartsAtOnce)
{
    GlimmPathAction& first = FreePath(1);
    GlimmPathAction& second = FreePath(2);
    GlimmHome& home = Home(1, true);
    GlimmStatic& spot = Spot(1);
    // A new home counts as having rested for 5 s, so 11 s more bring it to 16, past the 15 it
    // needs. Its refusal below can then come only from the wait between flights.
    Run(11.0f);
    Glimm& flying = MakeGlimm(1);
    Glimm& waiting = MakeGlimm(2);
    EXPECT_TRUE(first.Start(&flying));
    EXPECT_TRUE(flying.IsVisible());
    EXPECT_FALSE(second.Start(&waiting));
    EXPECT_FALSE(home.Start(&waiting)) << "rested, but within the wait";
    // The refusals have left the character hidden, so the same one can go to the static spot next.
    EXPECT_FALSE(waiting.IsVisible());
    EXPECT_TRUE(spot.Start(&waiting)) << "a spot does not look at the flight timer";
    Run(9.5f);
    EXPECT_TRUE(second.Start(&MakeGlimm(3))) << "9.5 s after the last flight began";
}

TEST_F(GlimmPlaceTest, ASpotInViewRefusesAndOneSeenWhileShowingKeepsItsCharacterUntilOutOfView)
{
    *tuning.GetValue("Glimms.Static.ShowTimeFrom", 5.0f) = 5.0f;
    *tuning.GetValue("Glimms.Static.ShowTimeTo", 10.0f) = 10.0f;
    GlimmStatic& spot = Spot(3);
    Glimm& glimm = MakeGlimm(1);
    EverythingInView();
    EXPECT_FALSE(spot.Start(&glimm));
    EXPECT_FALSE(glimm.IsVisible());

    NothingInView();
    ASSERT_TRUE(spot.Start(&glimm));
    EXPECT_TRUE(glimm.IsVisible());
    EXPECT_EQ(glimm.GetRoot()->GetParent(), Geom("Dummy_glimm_stat03"));
    EXPECT_TRUE(glimm.IsLooping()) << "standing";
    EXPECT_FALSE(spot.Start(&MakeGlimm(2))) << "busy";
    // One second is below the shortest showing of 5 s, so the countdown runs whatever time was
    // drawn.
    Run(1.0f);
    EXPECT_FALSE(spot.Update()) << "the countdown runs";

    EverythingInView();
    // This makes 11 s in all, past the longest showing of 10 s, so being in view is the only thing
    // that still holds the character.
    Run(10.0f);
    EXPECT_FALSE(spot.Update()) << "the countdown is over, but the spot is seen";
    EXPECT_TRUE(glimm.IsVisible());
    NothingInView();
    EXPECT_TRUE(spot.Update());
    EXPECT_FALSE(glimm.IsVisible());
    EXPECT_FALSE(spot.Update()) << "once";
}

TEST_F(GlimmPlaceTest, EverySpotIsOutOfViewWhileThePlanesLieFarAway)
{
    NothingInView();
    Glimm& glimm = MakeGlimm(1);
    // One character serves all 24 starts, since each call makes a new spot that is not busy.
    for (int index = 1; index <= 24; ++index)
        EXPECT_TRUE(Spot(index).Start(&glimm)) << index;
}

TEST_F(GlimmPlaceTest, AHomeRefusesUntilItHasRestedFifteenSecondsAfterItsLastFlight)
{
    GlimmHome& home = Home(2, true);
    EXPECT_EQ(home.GetName(), "Dummy_home02_01");
    EXPECT_EQ(GlimmHome().GetName(), "") << "a home without paths";
    EXPECT_FALSE(GlimmHome().Start(&MakeGlimm(1)));

    Glimm& glimm = MakeGlimm(2);
    // The flight timer is set far past the 9 s wait, so that only the home's rest can decide. The
    // same is done again before each later start that tests the rest.
    GlimmFlightTimer().SetTime(100.0f);
    EXPECT_FALSE(home.Start(&glimm)) << "a new home has rested 5 s";
    // 5 s of initial rest and 10.5 s make 15.5, just over the limit.
    Run(10.5f);
    ASSERT_TRUE(home.Start(&glimm));
    EXPECT_TRUE(glimm.IsVisible());
    EXPECT_FALSE(home.Start(&MakeGlimm(3))) << "busy";
    EXPECT_GT(RunUntilFinished(home), 0.0f);
    EXPECT_FALSE(glimm.IsVisible());

    Run(10.0f);
    GlimmFlightTimer().SetTime(100.0f);
    EXPECT_FALSE(home.Start(&glimm)) << "10 s after its last flight";
    // After the 10 s above this gives 15.5 s since the flight ended.
    Run(5.5f);
    GlimmFlightTimer().SetTime(100.0f);
    EXPECT_TRUE(home.Start(&glimm));
}

TEST_F(GlimmPlaceTest, AnInwardFlightWithoutADoorLandsAndFinishesAfterTheLandingClip)
{
    GlimmPathAction& path = HomePath(3, 1);
    Glimm& glimm = MakeGlimm(1);
    Run(1.0f);
    NextLaunchOutward(false);
    ASSERT_TRUE(path.Start(&glimm));
    EXPECT_TRUE(glimm.IsLooping()) << "flying in";
    Object* pathObject = path.GetPath();
    while (pathObject->IsAnimationStarted(false) && clock < kLongestShowing) {
        Run(GlimmTest::kFrame);
        EXPECT_FALSE(path.Update());
    }
    // The loop also ends on the time limit, so this makes sure that the path really stopped before
    // the landing is timed.
    ASSERT_FALSE(pathObject->IsAnimationStarted(false));
    EXPECT_TRUE(glimm.IsPlayingClip()) << "landing";
    // The time is counted from the frame in which the path stopped, because the landing clip
    // begins there.
    const float landing = RunUntilFinished(path);
    // Frames 155 to 300 at 30 frames a second.
    EXPECT_NEAR(landing, 145.0f / 30.0f, 0.1f);
    EXPECT_FALSE(glimm.IsVisible());
    EXPECT_FALSE(path.IsBusy());
}

TEST_F(GlimmPlaceTest, AnOutwardFlightTakesOffOpensTheDoorAndFliesAlongTheReversedPath)
{
    GlimmPathAction& path = HomePath(4, 2);
    path.SetDoor(Geom("Door04"));
    Glimm& glimm = MakeGlimm(2);
    Run(1.0f);
    NextLaunchOutward(true);
    ASSERT_TRUE(path.Start(&glimm));
    EXPECT_FALSE(glimm.IsLooping()) << "taking off";
    EXPECT_TRUE(Geom("Door04")->IsAnimationStarted(false)) << "the door opens";
    EXPECT_FALSE(Geom("Door04")->IsAnimationReversed());
    Run(3.8f);
    EXPECT_TRUE(glimm.IsLooping()) << "flying out";
    EXPECT_TRUE(path.GetPath()->IsAnimationStarted(false));
    // The door has one animation for both directions: forward opens it, reversed closes it.
    EXPECT_TRUE(Geom("Door04")->IsAnimationReversed()) << "the door closes behind it";
    EXPECT_GT(RunUntilFinished(path), 0.0f);
}

TEST_F(GlimmPlaceTest, AFreePathFinishesWhenItsAnimationEndsThoughTheFlightLoops)
{
    GlimmPathAction& path = FreePath(3);
    Glimm& glimm = MakeGlimm(4);
    Run(1.0f);
    ASSERT_TRUE(path.Start(&glimm));
    EXPECT_FALSE(path.Start(&MakeGlimm(5))) << "busy";
    Object* pathObject = path.GetPath();
    while (clock < kLongestShowing) {
        Run(GlimmTest::kFrame);
        // Read before Update, which may end the showing. The two checks below then work in both
        // directions: an end is reported only once the path has stopped, and a stopped path is
        // reported in that same frame.
        const bool flying = pathObject->IsAnimationStarted(false);
        EXPECT_TRUE(glimm.IsLooping());
        if (path.Update()) {
            EXPECT_FALSE(flying);
            break;
        }
        ASSERT_TRUE(flying) << "finished in the first frame after the path stopped";
    }
    EXPECT_FALSE(glimm.IsVisible());
    // 1 means no fog; this path has no shadow box that could lower it.
    EXPECT_EQ(path.GetFogAmount(), 1.0f);
}

TEST_F(GlimmPlaceTest, NearTheShadowBoxTheCharacterTakesTheHomesFogColour)
{
    GlimmPathAction& path = HomePath(5, 1);
    path.SetShadowBox(Geom("Shadow_box05"));
    Glimm& glimm = MakeGlimm(3);
    Run(1.0f);
    ASSERT_TRUE(path.Start(&glimm));
    Object* pathObject = path.GetPath();
    // With its animation stopped, the path stays where the matrices below put it.
    pathObject->StopAnimation(false, false);
    // The path moved so that the figure stands at the box, then 30 units beyond it.
    auto placeFigure = [&](float beyond) {
        // A step of zero seconds brings the world positions up to date without letting time pass,
        // so the offset is measured from current values.
        Run(0.0f);
        const D3DXVECTOR3 figure(glimm.GetFigure()->GetPosition());
        const D3DXVECTOR3 box(Geom("Shadow_box05")->GetPosition());
        D3DXMATRIX moved = pathObject->GetLocalMatrix();
        // Shifts the path by the distance from figure to box plus the extra: with the box at 10,
        // the figure at 4 and 30 beyond, x grows by 36.
        moved._41 += box.x - figure.x + beyond;
        moved._42 += box.y - figure.y;
        moved._43 += box.z - figure.z;
        pathObject->SetLocalMatrix(moved);
        // The new matrix has to reach the figure's world position before FrameUpdate measures the
        // distance to the box.
        Run(0.0f);
        path.FrameUpdate();
    };
    placeFigure(0.0f);
    EXPECT_EQ(path.GetFogAmount(), 0.0f);
    // The channels are rounded: 0.02 * 255 = 5.1 gives 05, and 0.05 * 255 = 12.75 gives 0D. The
    // top byte is the fog amount, here 0.
    EXPECT_EQ(TextureFactor(glimm.GetBody()), 0x0005050Du) << "alpha 0, the doorway's dark";
    EXPECT_EQ(TextureFactor(glimm.GetHair()), 0x0005050Du);
    placeFigure(30.0f);
    EXPECT_EQ(path.GetFogAmount(), 1.0f);
    EXPECT_EQ(TextureFactor(glimm.GetBody()) >> 24, 255u);
    EXPECT_EQ(TextureFactor(glimm.GetHair()) >> 24, 255u);
    placeFigure(15.0f);
    EXPECT_NEAR(path.GetFogAmount(), 0.5f, 0.01f) << "halfway between fog start and end";
}

} // namespace
