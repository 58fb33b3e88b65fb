// The bird flock, made directly (nothing in the application makes one): start times, clip
// choice by size and attitude, and one finished flight ended per update. The built-in
// moth wings stand in for a bird model: they have mesh frames to play.
#include "App/BirdFlock.h"
#include "BuiltInSceneFixture.h"
#include "Engine/Scene/GeomObject.h"
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using AppTest::BuiltInSceneFixture;

class BirdFlockTest : public BuiltInSceneFixture {
protected:
    void SetUp() override
    {
        BuiltInSceneFixture::SetUp();
        crt::srand(11);
        model = scene->GetGeomObject("Butterfly01_Wings");
        ASSERT_NE(model, nullptr);
        flock.Create(model, 3, scene.get());
        flock.SetArea({0, 0, 30}, 160.0f, 50.0f);
        flock.SetInterval(2.0f);
    }

    // Updates every tenth of a second from `from` up to `to` seconds.
    void Run(int fromTenths, int toTenths)
    {
        for (int tenth = fromTenths; tenth <= toTenths; ++tenth)
            flock.Update(static_cast<float>(tenth) / 10.0f);
    }

    GeomObject* model = nullptr;
    BirdFlock flock;
};

TEST_F(BirdFlockTest, ThreeBirdsEveryTwoSecondsStartAtTwoFourAndSix)
{
    // Slow, so that no flight ends in the first seconds.
    flock.SetFlight(1.0f, 1.0f, 5.0f, 16.0f, 16.0f);
    ASSERT_EQ(flock.GetBirds().size(), 3u);
    EXPECT_EQ(flock.GetBirds()[2]->GetName(), "Butterfly01_WingsBird2");
    EXPECT_EQ(scene->GetGeomObject("Butterfly01_WingsBird0"), nullptr) << "birds stay out of the scene";
    Run(0, 19);
    EXPECT_TRUE(flock.GetFlights().empty());
    Run(20, 70);
    ASSERT_EQ(flock.GetFlights().size(), 3u);
    EXPECT_EQ(flock.GetFlights()[0].startTime, 2.0f);
    EXPECT_EQ(flock.GetFlights()[1].startTime, 4.0f);
    EXPECT_EQ(flock.GetFlights()[2].startTime, 6.0f);

    // The update that ends a flight starts the next with the previous update's time.
    int tenth = 71;
    const FlightPath* first = flock.GetFlights()[0].path.get();
    while (flock.GetFlights()[0].path.get() == first && tenth < 100000)
        flock.Update(static_cast<float>(tenth++) / 10.0f);
    ASSERT_EQ(flock.GetFlights().size(), 3u);
    EXPECT_FLOAT_EQ(flock.GetFlights()[2].startTime, static_cast<float>(tenth - 2) / 10.0f);
}

TEST_F(BirdFlockTest, ABirdOfSizeOneAndAHalfFlapsAtHalfTheFlapFactor)
{
    flock.SetAnimationFactors(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(flock.ChooseClip(true, 1.5f).speed, 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(flock.ChooseClip(false, 1.5f).speed, 0.5f * 3.0f);
    EXPECT_EQ(flock.ChooseClip(true, 1.5f).end, 999u);
    EXPECT_EQ(flock.ChooseClip(false, 1.5f).start, 999u);
    EXPECT_EQ(flock.ChooseClip(false, 1.5f).end, 2679u);
    flock.SetClips(10, 500, 600, 900);
    EXPECT_FLOAT_EQ(flock.ChooseClip(true, 1.5f).speed, 1.5f * 2.0f);
    EXPECT_EQ(flock.ChooseClip(true, 1.5f).repeat, 10);
    EXPECT_FLOAT_EQ(flock.ChooseClip(false, 1.5f).speed, 1.0f * 3.0f);
}

TEST_F(BirdFlockTest, EachBirdPlaysTheClipOfItsAttitude)
{
    flock.SetAnimationFactors(2.0f, 3.0f);
    flock.SetFlight(1.5f, 1.5f, 5.0f, 16.0f, 16.0f);
    Run(0, 61);
    ASSERT_EQ(flock.GetFlights().size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
        GeomObject* bird = flock.GetBirds()[b];
        EXPECT_TRUE(bird->IsMeshAnimationPlaying());
        EXPECT_FLOAT_EQ(bird->GetWorldMatrix()._11 * bird->GetWorldMatrix()._11 +
                            bird->GetWorldMatrix()._12 * bird->GetWorldMatrix()._12 +
                            bird->GetWorldMatrix()._13 * bird->GetWorldMatrix()._13,
                        1.5f * 1.5f);
    }
    // A fresh flight chooses by the matrix of its first update.
    flock.Update(6.2f);
    GeomObject* newest = flock.GetBirds()[2];
    newest->GetMeshAnimation().playing = false;
    flock.Update(6.3f);
    const bool climbing = newest->GetWorldMatrix()._32 > 0.0f;
    EXPECT_FLOAT_EQ(newest->GetMeshAnimation().timer.GetSpeed(), climbing ? 1.0f : 1.5f);
}

TEST_F(BirdFlockTest, OnlyOneFinishedFlightEndsPerUpdate)
{
    flock.SetFlight(1.0f, 1.0f, 50.0f, 16.0f, 16.0f);
    flock.SetInterval(0.0f);
    Run(0, 2);
    ASSERT_EQ(flock.GetFlights().size(), 3u);
    std::vector<const FlightPath*> paths;
    for (const BirdFlock::Flight& flight : flock.GetFlights())
        paths.push_back(flight.path.get());
    // Long after every flight's end.
    flock.Update(1000.0f);
    ASSERT_EQ(flock.GetFlights().size(), 3u) << "the freed bird flies again at once";
    EXPECT_EQ(flock.GetFlights()[0].path.get(), paths[1]);
    EXPECT_EQ(flock.GetFlights()[1].path.get(), paths[2]);
    EXPECT_NE(flock.GetFlights()[2].path.get(), paths[0]);
}

} // namespace
