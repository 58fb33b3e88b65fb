/*
 * Drives the object display with clicks and checks which registered object ends up selected. A
 * fake object registers with the display when it is constructed and unregisters when it is
 * destroyed; a pick asks for hit distances, and repeated picks step through the hits by distance.
 * The display is one shared instance, so its picking state is reset before and after each test.
 * The fakes are locals of the test body and are gone before TearDown runs.
 */
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/ObjectInformation.h"
#include "Engine/Graphics/ObjectInformationDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An object under the cursor at a fixed distance (or nowhere: distance 0).
class FakeObject : public CObjectInformation {
public:
    explicit FakeObject(float distance, bool selectable = true)
        : m_Distance(distance), m_Selectable(selectable)
    {
    }
    std::string GetName() override { return "fake"; }
    int GetVertexCount() override { return 0; }
    int GetFaceCount() override { return 0; }
    D3DXVECTOR3 GetPosition() override { return {0.0f, 0.0f, 0.0f}; }
    // The coordinates are ignored, so a click anywhere can hit; the position matters only to the
    // display, which steps on for a repeated click and starts over for a new one. A negative
    // distance still reports a hit.
    bool HitTest(int, int, float* distance) override
    {
        *distance = m_Distance;
        return m_Distance != 0.0f;
    }
    bool IsVisible() override { return m_Visible; }
    bool CanBeSelected() override { return m_Selectable; }
    void SetSelectionMarked(bool marked) override { m_Marked = marked; }
    void ToggleVisibility() override { m_Visible = !m_Visible; }

    float m_Distance;
    bool m_Selectable;
    bool m_Marked = false;
    bool m_Visible = true;
};

class ObjectInformationPickingTest : public ::testing::Test {
protected:
    void SetUp() override { Display().ResetPicking(); }
    void TearDown() override { Display().ResetPicking(); }
    static CObjectInformationDisplay& Display() { return *BinaryFont::GetInstance(); }
    static void Click(int x, int y) { Display().HandleClick(CObjectInformationDisplay::kCommandPick, x, y); }
};

TEST_F(ObjectInformationPickingTest, RepeatedClicksStepFromNearToFarAndAround)
{
    // Registered out of distance order.
    FakeObject far(9.0f), near(2.0f), middle(5.0f), behind(-1.0f), missed(0.0f);
    // far was registered first, yet distance decides: near (2), middle (5), far (9), then near
    // again. behind reports a hit at -1 and missed reports none, and neither gets a turn.
    for (CObjectInformation* expected :
         {static_cast<CObjectInformation*>(&near), static_cast<CObjectInformation*>(&middle),
          static_cast<CObjectInformation*>(&far), static_cast<CObjectInformation*>(&near)}) {
        Click(101, 33);
        EXPECT_EQ(Display().GetSelectedObject(), expected);
    }
    EXPECT_TRUE(near.m_Marked);
    EXPECT_FALSE(far.m_Marked) << "the previous selection's debug drawing goes off";
    EXPECT_EQ(Display().GetLastPickX(), 101);

    Click(101, 33);
    EXPECT_EQ(Display().GetSelectedObject(), &middle);
    // A new position starts from the nearest again.
    Click(102, 33);
    EXPECT_EQ(Display().GetSelectedObject(), &near);
}

TEST_F(ObjectInformationPickingTest, MissKeepsSelectionAndOnlyObjectDeselects)
{
    FakeObject only(4.0f);
    Click(7, 8);
    ASSERT_EQ(Display().GetSelectedObject(), &only);
    // A distance of 0 turns the object into a miss without unregistering it.
    only.m_Distance = 0.0f;
    Click(9, 9);
    EXPECT_EQ(Display().GetSelectedObject(), &only) << "a pick that hits nothing changes nothing";

    only.m_Distance = 4.0f;
    Click(7, 8);
    EXPECT_EQ(Display().GetSelectedObject(), nullptr) << "clicking the only, selected object deselects it";
    EXPECT_FALSE(only.m_Marked);
}

TEST_F(ObjectInformationPickingTest, ToggleActsOnTheSelectionOnly)
{
    FakeObject object(3.0f);
    // Nothing is selected yet, so the object stays visible although it is registered.
    Display().HandleClick(CObjectInformationDisplay::kCommandToggleVisibility, 0, 0);
    EXPECT_TRUE(object.m_Visible);
    Click(55, 66);
    Display().HandleClick(CObjectInformationDisplay::kCommandToggleVisibility, 0, 0);
    EXPECT_FALSE(object.m_Visible);
    Display().HandleClick(7, 55, 66);
    EXPECT_EQ(Display().GetSelectedObject(), &object) << "unknown commands do nothing";
}

TEST_F(ObjectInformationPickingTest, UnregisteringKeepsNoStaleSelection)
{
    // Held by pointers so that each object can be destroyed, and so unregistered, at a chosen
    // point. The nearer one cannot be selected, and after two clicks the selection is the one
    // behind it.
    auto first = std::make_unique<FakeObject>(1.0f, false);
    auto second = std::make_unique<FakeObject>(2.0f);
    Click(300, 301);
    Click(300, 301);
    ASSERT_EQ(Display().GetSelectedObject(), second.get());
    const int32_t index = Display().GetSelectedIndex();

    // Another object goes: the index follows the selected object.
    first.reset();
    EXPECT_EQ(Display().GetSelectedIndex(), index - 1);
    EXPECT_EQ(Display().GetObjects()[Display().GetSelectedIndex()], second.get());

    // The selected object goes: no selection is left (ASan would see a stale pointer).
    second.reset();
    EXPECT_EQ(Display().GetSelectedObject(), nullptr);
    EXPECT_EQ(Display().GetSelectedIndex(), -1);
    // With no selection left, both calls have to leave the destroyed objects alone.
    Display().HandleClick(CObjectInformationDisplay::kCommandToggleVisibility, 0, 0);
    Display().ShowSelectedObject();
}

TEST_F(ObjectInformationPickingTest, AnObjectThatCannotBeSelectedSelectsNothing)
{
    FakeObject plain(2.0f, false);
    Click(400, 400);
    EXPECT_EQ(Display().GetSelectedObject(), nullptr);
}

} // namespace
