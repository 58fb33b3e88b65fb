// Butterflies on the built-in scene with the built-in tuning values: the warm-up, flights'
// opacity, the number of clones, scale, speeds, colours, and missing templates or markers.
#include "App/Butterflies.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "FlyersFixture.h"
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using AppTest::FlyersFixture;

// Runs the swarms on the fixture's scene and reads back their clones, flights and materials. A
// typical test calls InitButterflies, may change a tuning value, which ConfigureButterflies then
// carries into the swarms, and lets time pass with FlyButterflies before it looks. The fade test
// instead drives a swarm of its own, calling Update with chosen times. Templates or markers that a
// test takes away have to go before InitButterflies, since that call looks them up.
class ButterfliesTest : public FlyersFixture {
protected:
    // The flights' lengths are random, and with some sequences a flight ends within the
    // warm-up. A fixed seed, with which none does, keeps the expectations from depending on
    // how many random numbers the tests before took (the grass's scattering takes thousands).
    void SetUp() override
    {
        // The base set-up comes first, so that random numbers it may draw do not shift the
        // sequence that starts with the seed.
        FlyersFixture::SetUp();
        crt::srand(8);
    }

    // The Diffuse and DiffuseAlpha values of the clone's wing meshes (all alike).
    static uint8_t WingOpacity(const Object& clone)
    {
        // The cast is unchecked: the clone's first child has to be the wing geometry, with at
        // least one mesh that has a material.
        auto* wings = static_cast<GeomObject*>(clone.GetChild(0));
        Material* material = wings->GetMesh(0)->GetMaterial();
        // A mismatch is recorded but does not stop the caller, which still gets the DiffuseAlpha
        // value, from 0 for invisible to 255 for opaque.
        EXPECT_EQ(material->GetEffect().GetDiffuseMap().GetValue(),
                  material->GetEffect().GetDiffuseAlphaMap().GetValue());
        return material->GetEffect().GetDiffuseAlphaMap().GetValue();
    }
};

TEST_F(ButterfliesTest, SevenPerSwarmFlyAfterTheSetUpWithTheBuiltInValues)
{
    // No FlyButterflies call follows, so the seven flights per swarm must come from the warm-up
    // inside InitButterflies.
    app->InitButterflies();
    ASSERT_EQ(app->m_ButterflySwarms.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Butterflies& swarm = app->m_ButterflySwarms[i];
        EXPECT_EQ(swarm.GetClones().size(), 7u);
        EXPECT_EQ(swarm.GetFlights().size(), 7u) << "swarm " << i;
        EXPECT_EQ(swarm.GetScaleMatrix()._11, 0.023f);
    }
    // Clone numbers start at 1 and have two digits, so the suffix 07 marks the last of seven
    // clones in the third swarm.
    EXPECT_NE(scene->GetObject("Dummy_butterfly03_07", Object::kTypeObject), nullptr);
    EXPECT_NE(scene->GetGeomObject("Butterfly03_Wings_07"), nullptr);
    EXPECT_EQ(loadLog.find("ERROR"), std::string::npos);
}

TEST_F(ButterfliesTest, AFlightFadesInOverTheTransparentTimeAndOutAtItsEnd)
{
    Object* butterfly = scene->GetObject("Dummy_butterfly01", Object::kTypeObject);
    ButterflySettings settings;
    settings.number = 1;
    // Equal ends leave nothing to chance: the speed is 5 and the next start is 1000 away. One
    // flight is therefore under way throughout, and the list can be empty once it ends.
    settings.speedFrom = settings.speedTo = 5.0f;
    settings.intervalFrom = settings.intervalTo = 1000.0f;
    Butterflies swarm;
    swarm.SetArea({0, 0, 30}, 420.0f, 60.0f);
    swarm.Configure(settings, scene.get(), butterfly);
    swarm.Update(0.0f); // the first flight starts at once
    ASSERT_EQ(swarm.GetFlights().size(), 1u);
    // The update that starts the flight is followed by another at the same time, so the opacity is
    // read at age zero.
    swarm.Update(0.0f);
    EXPECT_EQ(WingOpacity(*swarm.GetClones()[0]), 0);
    swarm.Update(7.5f);
    EXPECT_EQ(WingOpacity(*swarm.GetClones()[0]), 255);
    const FlightPath& path = *swarm.GetFlights()[0].path;
    // Update takes absolute times and the flight began at 0, so length divided by speed is also
    // the time at which it ends.
    const float end = path.GetLength() / path.GetSpeed();
    // The fades in and out take 7 seconds each. A flight longer than 14 keeps them apart, so the
    // value read near the end comes from the fade out alone.
    ASSERT_GT(end, 14.0f);
    // Half of the 7-second fade is left here: 3.5 / 7 * 255 = 127.5, which the tolerance of 1
    // accepts rounded either way.
    swarm.Update(end - 3.5f);
    EXPECT_NEAR(WingOpacity(*swarm.GetClones()[0]), 127, 1);
    swarm.Update(end + 0.05f);
    EXPECT_EQ(WingOpacity(*swarm.GetClones()[0]), 0);
    EXPECT_TRUE(swarm.GetFlights().empty()) << "the finished flight ends";
    // The swarm was configured with a raw pointer to the fixture's scene, so it is detached while
    // that scene still exists.
    swarm.Detach();
}

TEST_F(ButterfliesTest, RaisingTheNumberMakesClonesAndLoweringItOnlyLimitsTheFlights)
{
    app->InitButterflies();
    // Going from seven to nine has to add clones 08 and 09 to the existing ones.
    SetTuning("Butterflies.Number", 9.0f);
    app->ConfigureButterflies();
    for (const char* name : {"Dummy_butterfly01_08", "Dummy_butterfly01_09", "Dummy_butterfly02_09",
                             "Dummy_butterfly03_08", "Dummy_butterfly03_09"})
        EXPECT_NE(scene->GetObject(name, Object::kTypeObject), nullptr) << name;
    // Clone 10 would mean that more were made than the number asks for.
    EXPECT_EQ(scene->GetObject("Dummy_butterfly01_10", Object::kTypeObject), nullptr);

    SetTuning("Butterflies.Number", 5.0f);
    app->ConfigureButterflies();
    // The flights under way end on their own; then never more than five fly.
    FlyButterflies(60);
    // The limit is sampled after every further second, because flights keep ending and starting.
    // The nine clones stay, though at most five of them are used at a time.
    for (int second = 0; second < 30; ++second) {
        FlyButterflies(1);
        for (const Butterflies& swarm : app->m_ButterflySwarms) {
            EXPECT_EQ(swarm.GetClones().size(), 9u);
            EXPECT_LE(swarm.GetFlights().size(), 5u);
        }
    }
}

TEST_F(ButterfliesTest, MoreThanTenClonesKeepTheirNoiseAsTheSceneUpdates)
{
    app->InitButterflies();
    SetTuning("Butterflies.Number", 12.0f);
    app->ConfigureButterflies();
    for (int second = 0; second < 20; ++second) {
        FlyButterflies(1);
        // The hierarchy update follows each step, so the modifiers are exercised between the
        // swarm's own updates and not just once at the end.
        scene->GetRoot()->UpdateHierarchy();
    }
    for (const Butterflies& swarm : app->m_ButterflySwarms) {
        ASSERT_EQ(swarm.GetGeometryClones().size(), 12u);
        ASSERT_EQ(swarm.GetNoiseModifiers().size(), 12u);
        // The pointers themselves are compared: each geometry must refer to the very modifier the
        // swarm owns at the same index, not to an equal or a stale one.
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(swarm.GetGeometryClones()[i]->GetModifier(0), swarm.GetNoiseModifiers()[i].get());
    }
}

TEST_F(ButterfliesTest, ScaleChangeShowsOnTheNextFrame)
{
    app->InitButterflies();
    SetTuning("Butterflies.Scale", 0.5f);
    app->ConfigureButterflies();
    FlyButterflies(1);
    const Butterflies& swarm = app->m_ButterflySwarms[0];
    // Without a flight the loop below would check nothing and the test would pass.
    ASSERT_FALSE(swarm.GetFlights().empty());
    // Flight b moves clone b, so the clones past the last flight are left out.
    for (size_t b = 0; b < swarm.GetFlights().size(); ++b) {
        // The rows of a pure rotation have length 1, so with a uniform scale each of the first
        // three rows measures the scale itself. A row (0.3, 0.4, 0), for example, gives 0.5.
        const D3DXMATRIX& world = swarm.GetClones()[b]->GetWorldMatrix();
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(std::hypot(world.m[row][0], world.m[row][1], world.m[row][2]), 0.5f, 1e-4f);
    }
}

TEST_F(ButterfliesTest, SpeedsAreDrawnBetweenAFromAboveTheTo)
{
    app->InitButterflies();
    for (const Butterflies& swarm : app->m_ButterflySwarms)
        for (const Butterflies::Flight& flight : swarm.GetFlights()) {
            // Both bounds are inclusive, and they hold for the drawn speed whichever of the two
            // settings is the larger.
            EXPECT_GE(flight.path->GetSpeed(), 40.0f);
            EXPECT_LE(flight.path->GetSpeed(), 60.0f);
        }
}

TEST_F(ButterfliesTest, TheColourValuesReachTheWingMaterials)
{
    app->InitButterflies();
    // One channel of one swarm changes. The first case expects its other channels to keep 1 and 2,
    // and the other two cases expect their swarms to be untouched.
    SetTuning("Butterflies.Color.Dummy_butterfly01.g", 0.5f);
    app->ConfigureButterflies();
    const struct {
        size_t swarm;
        float r, g, b;
    } cases[] = {{0, 1.0f, 0.5f, 2.0f}, {1, 1.0f, 2.0f, 2.0f}, {2, 1.0f, 2.0f, 2.0f}};
    for (const auto& c : cases)
        for (GeomObject* geometry : app->m_ButterflySwarms[c.swarm].GetGeometryClones()) {
            // Diffuse and ambient get the same colour, and 2.0 must arrive without being clamped
            // to 1. The values are exact in binary, so they can be compared for equality.
            const D3DMATERIAL9& colours = geometry->GetMesh(0)->GetMaterial()->GetD3DMaterial();
            EXPECT_EQ(colours.Diffuse.r, c.r);
            EXPECT_EQ(colours.Diffuse.g, c.g);
            EXPECT_EQ(colours.Diffuse.b, c.b);
            EXPECT_EQ(colours.Ambient.r, c.r);
            EXPECT_EQ(colours.Ambient.g, c.g);
            EXPECT_EQ(colours.Ambient.b, c.b);
            EXPECT_EQ(colours.Diffuse.a, 1.0f) << "alpha kept";
        }
}

TEST_F(ButterfliesTest, AMissingTemplateIsLoggedAndItsSwarmNeverFlies)
{
    Object* missing = scene->GetObject("Dummy_butterfly02", Object::kTypeObject);
    // Once removed, the object is no longer the scene's to free, so the test deletes it at the
    // end. The checks between do not return early, so that line is reached.
    scene->RemoveObject(missing);
    app->InitButterflies();
    FlyButterflies(10);
    EXPECT_NE(NewLogText().find("ERROR: Can't find butterfly object: Dummy_butterfly02\n"),
              std::string::npos);
    // The swarm without a template keeps its place in the list, which leaves the third swarm at
    // index 2.
    EXPECT_TRUE(app->m_ButterflySwarms[1].GetClones().empty());
    EXPECT_TRUE(app->m_ButterflySwarms[1].GetFlights().empty());
    EXPECT_EQ(app->m_ButterflySwarms[0].GetFlights().size(), 7u);
    EXPECT_EQ(app->m_ButterflySwarms[2].GetFlights().size(), 7u);
    delete missing;
}

TEST_F(ButterfliesTest, AMissingAreaMarkerIsLoggedAndNoSwarmFlies)
{
    Object* marker = scene->GetObject("Butterflyarea_radius01", Object::kTypeObject);
    scene->RemoveObject(marker);
    app->InitButterflies();
    FlyButterflies(10);
    EXPECT_NE(NewLogText().find("ERROR: Failed to find butterfly area radius object\n"), std::string::npos);
    // Just the radius marker was removed, so the log must not complain about the centre as well.
    EXPECT_EQ(NewLogText().find("area center"), std::string::npos);
    // The area is shared by the swarms, so one missing marker grounds all three, unlike a missing
    // template, which costs one swarm.
    for (const Butterflies& swarm : app->m_ButterflySwarms) {
        EXPECT_TRUE(swarm.GetClones().empty());
        EXPECT_TRUE(swarm.GetFlights().empty());
    }
    delete marker;
}

} // namespace
