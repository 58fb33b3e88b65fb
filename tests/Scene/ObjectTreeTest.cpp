/*
 * Checks that CollectObjectTree appends an object and its descendants to a caller's list one
 * generation at a time, and returns the resulting size of the list.
 */
#include "Engine/Scene/ObjectTree.h"
#include "Engine/Scene/Object.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ObjectTree, ListsTheRootThenEveryGenerationInChildOrder)
{
    auto root = std::make_unique<Object>("root");
    auto a = std::make_unique<Object>("A");
    auto b = std::make_unique<Object>("B");
    auto c = std::make_unique<Object>("C");
    // C hangs below A but is expected after B: a depth-first walk would give root, A, C, B.
    a->AddChild(c.get());
    root->AddChild(a.get());
    root->AddChild(b.get());

    std::vector<Object*> list;
    EXPECT_EQ(CollectObjectTree(root.get(), list), 4u);
    EXPECT_EQ(list, (std::vector<Object*>{root.get(), a.get(), b.get(), c.get()}));

    std::vector<Object*> single;
    EXPECT_EQ(CollectObjectTree(c.get(), single), 1u);
    EXPECT_EQ(single, std::vector<Object*>{c.get()});
}

TEST(ObjectTree, EntriesAlreadyListedAreWalkedToo)
{
    auto first = std::make_unique<Object>("first");
    auto firstChild = std::make_unique<Object>("firstChild");
    auto second = std::make_unique<Object>("second");
    first->AddChild(firstChild.get());

    std::vector<Object*> list{first.get()};
    // The result 3 counts the whole list, not the two entries appended. firstChild follows second
    // because second is appended before the walk reaches first's children.
    EXPECT_EQ(CollectObjectTree(second.get(), list), 3u);
    EXPECT_EQ(list, (std::vector<Object*>{first.get(), second.get(), firstChild.get()}));
}
