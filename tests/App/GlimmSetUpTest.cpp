// The characters' set-up on the built-in scene with the built-in tuning values: what it
// finds, in which order the places join, and the first placements.
#include "GlimmTestSupport.h"

#include "App/GlimmHome.h"
#include "App/GlimmStatic.h"
#include "App/GlimmWyldraApp.h"

#include <gtest/gtest.h>

namespace {

using GlimmTest::GlimmFixture;

// Runs the application's InitGlimms on the fixture's scene with the default tuning, then looks at
// what the manager holds: characters, places in the order they joined, and the first placements.
// The application only borrows the scene, so TearDown takes the pointer back before destroying it.
// Tests that alter the scene or a tuning value do so before InitGlimms, which reads both. The last
// test goes on to run the manager for a minute of stepped time.
class GlimmSetUpTest : public GlimmFixture {
protected:
    void SetUp() override
    {
        GlimmFixture::SetUp();
        // The planes start out different from the distant ones that the first test expects, so
        // that test can tell that InitGlimms has set them.
        GlimmTest::SetViewPlanes(0.0f);
        app = std::make_unique<CGlimmWyldraApp>("");
        ASSERT_TRUE(app->m_Tuning.LoadDefaults());
        app->m_pMainScene = scene.get();
    }

    void TearDown() override
    {
        // CleanupScene runs while the scene is still there. The pointer is then cleared, so that
        // destroying the application does not touch a scene the fixture owns.
        app->CleanupScene();
        app->m_pMainScene = nullptr;
        app.reset();
        GlimmFixture::TearDown();
    }

    GlimmManager& Manager() { return app->m_GlimmManager; }
    const std::vector<GlimmPlace*>& Places() { return Manager().GetPlaces().GetItems(); }

    std::unique_ptr<CGlimmWyldraApp> app;
};

TEST_F(GlimmSetUpTest, EightCharactersAndTheirPlacesHomesFirstThenFreePathsThenSpots)
{
    app->InitGlimms();
    EXPECT_EQ(Manager().GetGlimms().GetItems().size(), 8u);
    // The 33 places follow in blocks: indices 0 to 5 are homes, 6 to 8 free paths and 9 to 32
    // static spots. The loops below rely on these offsets.
    ASSERT_EQ(Places().size(), 6u + 3u + 24u);
    for (size_t i = 0; i < 6; ++i) {
        auto* home = dynamic_cast<GlimmHome*>(Places()[i]);
        ASSERT_NE(home, nullptr) << i;
        ASSERT_EQ(home->GetPaths().size(), 3u);
        for (size_t path = 0; path < 3; ++path)
            EXPECT_EQ(home->GetPaths()[path]->GetName(),
                      FormatString("Dummy_home%02zu_%02zu", i + 1, path + 1));
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Places()[6 + i]->GetName(), FormatString("Dummy_glimm_way%02zu", i + 1));
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_NE(dynamic_cast<GlimmStatic*>(Places()[9 + i]), nullptr);
        EXPECT_EQ(Places()[9 + i]->GetName(), FormatString("Dummy_glimm_stat%02zu", i + 1));
    }
    EXPECT_EQ(Manager().GetNumGlimms(), 7) << "the built-in tuning";
    EXPECT_EQ(WaitTimeBetweenFlyingGlimms, 9.0f);
    // Every view plane lies far away until the first frame.
    for (const FrustumPlane& plane : Camera::GetAppliedFrustumPlanes())
        EXPECT_EQ(plane, (FrustumPlane{0.0f, 0.0f, 0.0f, -1000.0f}));
}

TEST_F(GlimmSetUpTest, SevenToShowMakesFourFirstPlacementsWithAtMostOneFlight)
{
    app->InitGlimms();
    // The counts expected in this test and the next fit half the number to show, rounded up: 7
    // gives 4, 1 gives 1 and 0 gives 0.
    EXPECT_EQ(Manager().GetBusyCount(), 4);
    int flights = 0;
    int spots = 0;
    for (GlimmPlace* place : Manager().GetActivePlaces()) {
        flights += dynamic_cast<GlimmPathAction*>(place) != nullptr ? 1 : 0;
        spots += dynamic_cast<GlimmStatic*>(place) != nullptr ? 1 : 0;
    }
    // The homes rest, and the flight timer allows one flight at most.
    EXPECT_LE(flights, 1);
    // A home would be counted in neither sum, so a total of 4 also shows that no home has started.
    EXPECT_EQ(flights + spots, 4);
}

TEST_F(GlimmSetUpTest, OneToShowMakesOneFirstPlacementAndNoneMakesNone)
{
    for (const auto& [count, busy] : {std::pair{1.0f, 1}, std::pair{0.0f, 0}}) {
        SCOPED_TRACE(count);
        // Each round needs a new scene and application, because the first placements change both.
        // The old application goes before the scene its characters stand in.
        app.reset();
        scene = std::make_unique<Scene>(device);
        for (const std::string& pack : AppTest::BuiltInPacks())
            scene->Load(pack, nullptr);
        // Works out the world matrices of the newly loaded objects before InitGlimms uses them.
        scene->GetRoot()->UpdateHierarchy();
        app = std::make_unique<CGlimmWyldraApp>("");
        ASSERT_TRUE(app->m_Tuning.LoadDefaults());
        app->m_pMainScene = scene.get();
        *app->m_Tuning.GetValuePtr("Glimms.NumGlimms") = count;
        // The number was written before anything registered, so no handler has to be called for it
        // to take effect.
        app->InitGlimms();
        EXPECT_EQ(Manager().GetBusyCount(), busy);
    }
}

TEST_F(GlimmSetUpTest, AHomeWithoutItsFirstPathAndACharacterWithoutHairAreLeftOut)
{
    Object* first = scene->GetObject("Dummy_home02_01", Object::kTypeObject);
    ASSERT_NE(first, nullptr);
    scene->RemoveObject(first);
    // After RemoveObject the scene no longer owns the path, so the test deletes it.
    delete first;
    GeomObject* hair = Geom("Hair03");
    // The hair is only detached from its parent, which is enough for the character's set-up to
    // miss it.
    hair->GetParent()->RemoveChild(hair);

    app->InitGlimms();
    // A home is made only if its first path exists, so 5 homes remain and the total is 32.
    EXPECT_EQ(Places().size(), 5u + 3u + 24u) << "the other paths of home 02 belong to no place";
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(Places()[i]->GetName(), "Dummy_home02_02");
    EXPECT_EQ(Manager().GetGlimms().GetItems().size(), 7u);
    EXPECT_NE(NewLogText().find("Error: character Glimm_root03 has no figure, body or hair.\n"),
              std::string::npos);
    EXPECT_TRUE(Geom("Glimm_root03")->IsVisible()) << "left as the scene made it";
}

TEST_F(GlimmSetUpTest, TheManagerKeepsSevenCharactersBusyThroughAMinuteSeenFromTheStartCamera)
{
    app->InitCameras();
    app->InitGlimms();
    Camera* camera = scene->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    constexpr float kStep = 0.1f;
    for (float time = kStep; time <= 60.0f; time += kStep) {
        Run(kStep);
        // The order matters: the clock moves, Apply sets the view planes for this frame, and only
        // then does the manager update, since static spots decide by those planes.
        camera->Apply(device);
        app->m_GlimmManager.Update();
    }
    // Characters come and go during the minute, so this checks that the manager refills up to the
    // number to show.
    EXPECT_EQ(Manager().GetBusyCount(), 7);
    int visible = 0;
    for (Glimm* glimm : Manager().GetGlimms().GetItems())
        visible += glimm->IsVisible() ? 1 : 0;
    EXPECT_EQ(visible, 7);
}

} // namespace
