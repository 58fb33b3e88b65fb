// The render queue: what joins and leaves it, and the order in which it draws.
#include "Engine/Scene/RenderQueue.h"
#include "Engine/Scene/RenderQueueObject.h"
#include "Engine/Scene/RenderQueueObjectPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A part with fixed sort keys that writes its name into the drawing record.
class NamedPart final : public RenderQueueObjectPart {
public:
    // The group and distance set here are the base class's sort keys. The drawing record is
    // borrowed and must outlive the part.
    NamedPart(std::string name, int32_t group, float distance, std::vector<std::string>* drawn)
        : m_Name(std::move(name)), m_pDrawn(drawn)
    {
        m_Group = group;
        m_fDistance = distance;
    }
    void Render() override { m_pDrawn->push_back(m_Name); }
    // Leaves the keys as the test gave them, so the draw order follows from those alone, and
    // counts how often the queue asks for an update.
    void UpdateSortKeys() override { ++keyUpdates; }
    int keyUpdates = 0;

private:
    std::string m_Name;
    std::vector<std::string>* m_pDrawn;
};

// Hands out its parts; with `growBy` its part count grows while the queue asks for parts.
class PartList final : public RenderQueueObject {
public:
    // Returns the count from before the growth. With three parts, one shown and growBy 1,
    // successive calls give 1, 2, 3, 3. The minimum keeps a larger growBy from reporting parts
    // that do not exist.
    int GetPartCount() override
    {
        const int count = m_Visible;
        if (m_Visible < static_cast<int>(parts.size()))
            m_Visible += growBy;
        return std::min(count, static_cast<int>(parts.size()));
    }
    // The queue holds on to these pointers into the vector, so parts must not be added to a list
    // once it has been queued.
    RenderQueueObjectPart* GetPart(int index) override { return &parts[static_cast<size_t>(index)]; }
    void Show(int count) { m_Visible = count; }

    std::vector<NamedPart> parts;
    int growBy = 0;

private:
    int m_Visible = 0;
};

class RenderQueueTest : public ::testing::Test {
protected:
    PartList List(std::initializer_list<std::tuple<const char*, int32_t, float>> keys)
    {
        PartList list;
        for (const auto& [name, group, distance] : keys)
            list.parts.emplace_back(name, group, distance, &drawn);
        // A new list shows no parts, so without this call the queue would take none of them.
        list.Show(static_cast<int>(list.parts.size()));
        return list;
    }

    RenderQueue queue;
    std::vector<std::string> drawn;
};

TEST_F(RenderQueueTest, AnEmptyQueueDrawsNothing)
{
    queue.Render();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(RenderQueueTest, GroupsAscendThenDistancesAscend)
{
    struct Case {
        std::tuple<const char*, int32_t, float> a;
        std::tuple<const char*, int32_t, float> b;
        std::vector<std::string> order;
    };
    // The first case shows that the group outweighs the distance: 1.0 in group 200000 still draws
    // after 50.0 in group 100000.
    const Case cases[] = {
        {{"transparent", 200000, 1.0f}, {"opaque", 100000, 50.0f}, {"opaque", "transparent"}},
        {{"far", 100000, 5.0f}, {"near", 100000, 3.0f}, {"near", "far"}},
        // Transparent parts store their distance negated: the farther one draws first.
        {{"at5", 200000, -5.0f}, {"at10", 200000, -10.0f}, {"at10", "at5"}},
    };
    for (const Case& c : cases) {
        // The parts die with the list at the end of each pass. A queue shared by the cases would
        // keep pointers to them.
        RenderQueue fresh;
        drawn.clear();
        PartList list = List({c.a, c.b});
        fresh.Add(list);
        fresh.Render();
        EXPECT_EQ(drawn, c.order);
        // Keys are refreshed once per Render, not once per comparison.
        EXPECT_EQ(list.parts[0].keyUpdates, 1);
        EXPECT_TRUE(RenderQueue::CompareParts(fresh.GetPart(0), fresh.GetPart(1)));
    }
}

TEST_F(RenderQueueTest, RemoveTakesOutOnlyQueuedPartsOfTheObject)
{
    PartList queued = List({{"a", 1, 0.0f}, {"b", 2, 0.0f}});
    PartList never = List({{"x", 0, 0.0f}});
    queue.Add(queued);
    queue.AddPart(&queued.parts[0]); // queued twice: one removal takes the first only
    queue.Remove(never);
    EXPECT_EQ(queue.GetCount(), 3);
    // The queue holds a, b, a. Removing the object takes the first a and the b, which leaves the
    // entry added by AddPart.
    queue.Remove(queued);
    ASSERT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(queue.GetPart(0), &queued.parts[0]);
}

TEST_F(RenderQueueTest, AnObjectWhosePartCountGrowsWhileAddedGivesEveryPart)
{
    PartList growing = List({{"a", 0, 0.0f}, {"b", 0, 0.0f}, {"c", 0, 0.0f}});
    growing.Show(1);
    // A queue that read the part count once before its loop would stop after the first part.
    growing.growBy = 1;
    queue.Add(growing);
    EXPECT_EQ(queue.GetCount(), 3);
}

TEST_F(RenderQueueTest, ANanDistanceDoesNotDisturbTheOthers)
{
    PartList list =
        List({{"c", 3, 0.0f}, {"nan", 2, std::nanf("")}, {"a", 1, 0.0f}, {"n2", 2, std::nanf("")}});
    queue.Add(list);
    queue.Render();
    // Comparisons with NaN are false both ways, so the order of the two parts in group 2 is left
    // open. The test pins just their number and the neighbours from groups 1 and 3.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn.front(), "a");
    EXPECT_EQ(drawn.back(), "c");
}

TEST(RenderQueueHelpers, KeyPairsAndDescendingFloats)
{
    // The first key decides, although 9 is greater than 0; the second key counts when the first
    // ones are equal. Equal pairs give false, as a sort predicate requires.
    EXPECT_TRUE(CompareKeyPairs({1, 9}, {2, 0}));
    EXPECT_TRUE(CompareKeyPairs({2, 1}, {2, 3}));
    EXPECT_FALSE(CompareKeyPairs({2, 3}, {2, 3}));
    // Read as signed, 0xFFFFFFFF would be -1 and come before 1; as unsigned it is the largest key.
    EXPECT_FALSE(CompareKeyPairs({0xFFFFFFFFu, 0}, {1, 0})) << "unsigned keys";
    EXPECT_TRUE(CompareFloatsDescending(2.0f, 1.0f));
    EXPECT_FALSE(CompareFloatsDescending(1.0f, 1.0f));
}

} // namespace
