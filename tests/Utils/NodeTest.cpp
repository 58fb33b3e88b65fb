// The settings tree in memory: paths, lookups with fallbacks, kinds and ownership.
#include "Engine/Utils/Settings/Node.h"

#include <gtest/gtest.h>

namespace {

// A lookup by path builds what is missing on the way: "A" becomes a sub-tree and "B" an unset
// entry in it.
TEST(NodeTest, GetOfAPathCreatesTheSubTreesAndAnUnsetEntry)
{
    Node tree;
    NodeValue& value = tree.Get("A/B");
    EXPECT_EQ(value.GetKind(), NodeValue::KIND_UNSET);
    EXPECT_TRUE(tree.Has("A", NodeValue::KIND_SUBTREE));
    EXPECT_TRUE(tree.Has("A/B", NodeValue::KIND_UNSET));
    ASSERT_NE(tree.Get("A").GetSubTree(), nullptr);
    // The same address shows that the path and the walk level by level reach one object, not a
    // copy.
    EXPECT_EQ(&tree.Get("A").GetSubTree()->Get("B"), &value);
}

// Get creates only where nothing exists yet. An entry that is there but is no sub-tree is not
// turned into one, even if it is unset; Get throws and leaves it alone, while Has simply answers
// false.
TEST(NodeTest, APathThroughAValueOrAnUnsetEntryThrows)
{
    Node tree;
    tree.Get("A") = NodeValue(5);
    tree.Get("U");
    EXPECT_THROW(tree.Get("A/B"), Node::KeyNotFound);
    EXPECT_THROW(tree.Get("U/B"), Node::KeyNotFound);
    EXPECT_FALSE(tree.Has("A/B", NodeValue::KIND_INT));
    EXPECT_FALSE(tree.Has("A/B", NodeValue::KIND_UNSET));
    EXPECT_EQ(tree.Get("A").GetInt(), 5);
}

// The name up to the first slash picks the entry and the rest goes to its sub-tree: "Monitors"
// with "1/ModeWidth", then "1" with "ModeWidth".
TEST(NodeTest, OnlyTheFirstSlashSplitsAtEachLevel)
{
    Node tree;
    tree.Get("Monitors/1/ModeWidth") = NodeValue(1280);
    EXPECT_TRUE(tree.Has("Monitors/1", NodeValue::KIND_SUBTREE));
    EXPECT_EQ(tree.Get("Monitors").GetSubTree()->Get("1").GetSubTree()->Get("ModeWidth").GetInt(), 1280);
    EXPECT_FALSE(tree.Has("monitors/1/ModeWidth", NodeValue::KIND_INT)) << "names compare exactly";
}

TEST(NodeTest, HasCreatesNothing)
{
    Node tree;
    // Asked first on purpose: had this call created anything for the path, one of the two checks
    // of "A" below would find it.
    EXPECT_FALSE(tree.Has("A/B", NodeValue::KIND_UNSET));
    EXPECT_FALSE(tree.Has("A", NodeValue::KIND_SUBTREE));
    EXPECT_FALSE(tree.Has("A", NodeValue::KIND_UNSET));
}

// The first name wins if its entry is set; otherwise the entry of the second name is returned.
// With neither set, as for ModeHeight, the caller gets an unset entry.
TEST(NodeTest, PerMonitorNamesFallBackToThePlainNames)
{
    Node tree;
    tree.Get("ModeWidth") = NodeValue(1024);
    EXPECT_EQ(tree.GetWithDefault("ModeWidth1", "ModeWidth").GetInt(), 1024);
    EXPECT_TRUE(tree.Has("ModeWidth1", NodeValue::KIND_UNSET)) << "the first lookup leaves an unset entry";

    tree.Get("ModeWidth2") = NodeValue(1920);
    EXPECT_EQ(tree.GetWithDefault("ModeWidth2", "ModeWidth").GetInt(), 1920);
    EXPECT_EQ(tree.GetWithDefault("ModeHeight1", "ModeHeight").GetKind(), NodeValue::KIND_UNSET);
}

TEST(NodeTest, GettersGiveNeutralValuesForOtherKinds)
{
    const NodeValue number(2);
    EXPECT_EQ(number.GetFloat(), 0.0f);
    EXPECT_TRUE(number.GetBool());
    EXPECT_EQ(number.GetString(), "");
    EXPECT_EQ(number.GetSubTree(), nullptr);

    const NodeValue fraction(0.5f);
    EXPECT_EQ(fraction.GetInt(), 0);
    // A float is never true here, although 0.5 is not zero, because GetBool does not convert it.
    EXPECT_FALSE(fraction.GetBool());
    // The same 32 bits read without a sign: -1 becomes 4294967295.
    EXPECT_EQ(NodeValue(-1).GetUInt(), 0xFFFFFFFFu);
    EXPECT_FALSE(NodeValue(0).GetBool());
    EXPECT_EQ(NodeValue("en").GetString(), "en");
    EXPECT_EQ(NodeValue("en").GetKind(), NodeValue::KIND_STRING);
    EXPECT_EQ(NodeValue().GetKind(), NodeValue::KIND_UNSET);
}

TEST(NodeTest, AssigningOverASubTreeReplacesIt)
{
    Node tree;
    tree.Get("A/B/C") = NodeValue("deep");
    tree.Get("A") = NodeValue(3); // the sub-tree is freed (the leak checker watches)
    EXPECT_EQ(tree.Get("A").GetInt(), 3);
    EXPECT_EQ(tree.Get("A").GetSubTree(), nullptr);
}

TEST(NodeTest, AnEntryOfASubTreeCanReplaceTheSubTree)
{
    Node tree;
    tree.Get("A/B") = NodeValue("kept");
    NodeValue& inner = tree.Get("A/B");
    // The source lives inside the sub-tree that this assignment destroys, so its content must be
    // taken out before the old sub-tree is freed. Afterwards the reference "inner" is dangling and
    // must not be used.
    tree.Get("A") = std::move(inner);
    EXPECT_EQ(tree.Get("A").GetString(), "kept");
}

// Copying a whole tree and copying a single value that holds a sub-tree must both duplicate the
// levels below. With a shared sub-tree, the 2 written to the copy would appear in the original.
TEST(NodeTest, CopiesDoNotShareSubTrees)
{
    Node tree;
    tree.Get("A/B") = NodeValue(1);
    Node copy = tree;
    copy.Get("A/B") = NodeValue(2);
    EXPECT_EQ(tree.Get("A/B").GetInt(), 1);
    EXPECT_EQ(copy.Get("A/B").GetInt(), 2);

    NodeValue value = tree.Get("A");
    EXPECT_NE(value.GetSubTree(), tree.Get("A").GetSubTree());
}

TEST(NodeTest, ClearEmptiesTheTreeWithItsSubTrees)
{
    Node tree;
    tree.Get("A/B/C") = NodeValue(1.5f);
    tree.Get("D") = NodeValue("x");
    tree.Clear();
    EXPECT_FALSE(tree.Has("A", NodeValue::KIND_SUBTREE));
    EXPECT_FALSE(tree.Has("D", NodeValue::KIND_STRING));
    // "A" was a sub-tree before, so this also shows that the name is free for another kind.
    tree.Get("A") = NodeValue(4);
    EXPECT_EQ(tree.Get("A").GetInt(), 4) << "the tree is usable after clearing";
}

} // namespace
