// The character manager over places that accept or refuse as the test says, with the
// characters of the built-in scene.
#include "GlimmTestSupport.h"

#include "App/GlimmManager.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using GlimmTest::GlimmFixture;

// Checks how the manager picks, starts and retires characters, using fake places that count their
// calls and accept or refuse as told. A test fills the manager with characters and places,
// registers the tuning and calls Update once per frame; the use counts then tell how many draws
// were made, including those that started nothing. A fake place holds one character at a time and
// ends a showing only after the test has set its finished flag, so no clock is involved.
class FakePlace : public GlimmPlace {
public:
    explicit FakePlace(bool accepts) : m_bAccepts(accepts) {}

    // The call is counted before the refusal, which lets a test add up attempts that started
    // nothing. A busy place refuses as well, so the character it shows is not overwritten.
    bool Start(Glimm* glimm) override
    {
        ++starts;
        if (!m_bAccepts || shown != nullptr)
            return false;
        shown = glimm;
        return true;
    }
    // Returns true once per showing: it hides the character, frees the place and clears the flag,
    // so the next showing has to be ended anew.
    bool Update() override
    {
        if (shown == nullptr || !finished)
            return false;
        shown->SetActive(false);
        shown = nullptr;
        finished = false;
        return true;
    }
    void FrameUpdate() override { ++frames; }
    std::string GetName() override { return "fake"; }

    int starts = 0;
    int frames = 0;
    bool finished = false;
    Glimm* shown = nullptr;

private:
    bool m_bAccepts;
};

class GlimmManagerTest : public GlimmFixture {
protected:
    // The characters are built on nodes of the fixture's scene, so the manager that holds them
    // goes before the base tears down.
    void TearDown() override
    {
        manager.reset();
        GlimmFixture::TearDown();
    }

    void AddGlimms(int count)
    {
        for (int index = 1; index <= count; ++index)
            manager->AddGlimm(std::make_unique<Glimm>(Root(index)));
    }

    // The manager takes ownership, and the returned pointers are valid only while it lives. Each
    // pointer is taken before the move, which leaves the unique_ptr empty.
    std::vector<FakePlace*> AddPlaces(int count, bool accept)
    {
        std::vector<FakePlace*> added;
        for (int i = 0; i < count; ++i) {
            auto place = std::make_unique<FakePlace>(accept);
            added.push_back(place.get());
            manager->AddPlace(std::move(place));
        }
        return added;
    }

    void SetNumGlimms(float count)
    {
        *tuning.GetValue("Glimms.NumGlimms", count) = count;
        // The value is written through a pointer, which notifies nobody, so the handlers are
        // called by hand. Before RegisterTuning the call does no harm: the manager finds the value
        // when it registers.
        tuning.CallHandlers("Glimms.NumGlimms");
    }

    static int Sum(const std::vector<int32_t>& counts)
    {
        return std::accumulate(counts.begin(), counts.end(), 0);
    }
    int PlaceUses() { return Sum(manager->GetPlaces().GetUseCounts()); }
    int GlimmUses() { return Sum(manager->GetGlimms().GetUseCounts()); }
    int VisibleGlimms()
    {
        int visible = 0;
        for (Glimm* glimm : manager->GetGlimms().GetItems())
            visible += glimm->IsVisible() ? 1 : 0;
        return visible;
    }

    std::unique_ptr<GlimmManager> manager = std::make_unique<GlimmManager>();
};

TEST_F(GlimmManagerTest, AFirstDrawAcceptCountsOnePlaceUseAndShowsTheCharacter)
{
    AddGlimms(2);
    std::vector<FakePlace*> places = AddPlaces(3, true);
    manager->RegisterTuning("Glimms", tuning);
    EXPECT_EQ(manager->GetNumGlimms(), 3) << "the default";
    EXPECT_EQ(WaitTimeBetweenFlyingGlimms, 15.0f);
    // One update starts one character, although two are hidden and the number to show is three.
    manager->Update();
    EXPECT_EQ(PlaceUses(), 1);
    EXPECT_EQ(GlimmUses(), 1);
    EXPECT_EQ(manager->GetBusyCount(), 1);
    EXPECT_EQ(manager->GetActivePlaces().size(), 1u);
    EXPECT_EQ(VisibleGlimms(), 1);
    for (FakePlace* place : places)
        EXPECT_EQ(place->frames, 1) << "every place gets its frame";
}

TEST_F(GlimmManagerTest, AtTheNumberToShowNoCharacterIsDrawnAndLoweringItCutsNothingShort)
{
    AddGlimms(4);
    std::vector<FakePlace*> places = AddPlaces(4, true);
    SetNumGlimms(3.9f);
    manager->RegisterTuning("Glimms", tuning);
    EXPECT_EQ(manager->GetNumGlimms(), 3) << "truncated";
    // With one start per update, three updates reach the number to show; the fourth place stays
    // free.
    for (int frame = 0; frame < 3; ++frame)
        manager->Update();
    ASSERT_EQ(manager->GetBusyCount(), 3);
    const int placeUses = PlaceUses();
    const int glimmUses = GlimmUses();
    manager->Update();
    EXPECT_EQ(PlaceUses(), placeUses);
    EXPECT_EQ(GlimmUses(), glimmUses) << "no character drawn";

    SetNumGlimms(1.0f);
    manager->Update();
    EXPECT_EQ(manager->GetBusyCount(), 3) << "nothing cut short";
    EXPECT_EQ(VisibleGlimms(), 3);
    // Only occupied places are marked. An idle place would keep the flag, since its Update returns
    // before clearing it, and would cut its next showing short.
    for (FakePlace* place : places)
        place->finished = place->shown != nullptr;
    // The update that ends the three showings starts no new one, so the count is 0 here and
    // reaches 1 only in the next update.
    manager->Update();
    EXPECT_EQ(manager->GetBusyCount(), 0);
    EXPECT_EQ(VisibleGlimms(), 0);
    manager->Update();
    EXPECT_EQ(manager->GetBusyCount(), 1) << "back to the lower number";
}

TEST_F(GlimmManagerTest, NineRefusalsCountTenPlaceUsesAndStartNothing)
{
    AddGlimms(2);
    std::vector<FakePlace*> places = AddPlaces(4, false);
    manager->RegisterTuning("Glimms", tuning);
    // One update draws one character and then place after place: nine draws are refused by Start
    // and the tenth is counted without a Start, which makes 10 place uses but 1 character use.
    manager->Update();
    EXPECT_EQ(PlaceUses(), 10);
    int starts = 0;
    for (FakePlace* place : places)
        starts += place->starts;
    EXPECT_EQ(starts, 9) << "the tenth draw only counts";
    EXPECT_EQ(GlimmUses(), 1);
    EXPECT_EQ(manager->GetBusyCount(), 0);
    EXPECT_EQ(VisibleGlimms(), 0);
}

TEST_F(GlimmManagerTest, AskingForMoreCharactersThanThereAreStopsWhenAllAreShown)
{
    AddGlimms(8);
    // There are more places than characters, so running out of hidden characters is what stops the
    // manager at 8, below the 9 asked for.
    AddPlaces(10, true);
    SetNumGlimms(9.0f);
    manager->RegisterTuning("Glimms", tuning);
    for (int frame = 0; frame < 8; ++frame)
        manager->Update();
    ASSERT_EQ(VisibleGlimms(), 8);
    const int glimmUses = GlimmUses();
    manager->Update();
    EXPECT_EQ(manager->GetBusyCount(), 8);
    EXPECT_EQ(GlimmUses(), glimmUses) << "no draw when no character is hidden";
}

TEST_F(GlimmManagerTest, WithoutPlacesNothingStarts)
{
    AddGlimms(1);
    manager->RegisterTuning("Glimms", tuning);
    manager->Update();
    EXPECT_EQ(manager->GetBusyCount(), 0);
    EXPECT_EQ(VisibleGlimms(), 0);
}

} // namespace
