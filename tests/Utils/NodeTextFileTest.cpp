// The settings tree as a text file.
#include "Engine/Utils/Settings/Node.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// An entry takes three lines: full path, number of the kind, value. An unset entry has kind 4 and
// no value line. The order follows the names, not the order of setting, and floats keep six
// significant digits, so Pi is written as 3.14159.
TEST(NodeTextFileTest, WriteTextGivesPathKindAndValueLines)
{
    Node tree;
    tree.Get("Gamma") = NodeValue(0.5f);
    tree.Get("Monitors/1/ModeWidth") = NodeValue(1280);
    tree.Get("Language") = NodeValue("de");
    tree.Get("Pi") = NodeValue(3.14159274f);
    tree.Get("Unset");
    std::ostringstream text;
    tree.WriteText(text, "");
    EXPECT_EQ(text.str(), "Gamma\n1\n0.5\n"
                          "Language\n3\nde\n"
                          "Monitors/1/ModeWidth\n2\n1280\n"
                          "Pi\n1\n3.14159\n"
                          "Unset\n4\n");

    std::ostringstream prefixed;
    // The prefix is joined to each path with a slash; the empty prefix above adds none.
    tree.Get("Monitors").GetSubTree()->WriteText(prefixed, "Root");
    EXPECT_EQ(prefixed.str(), "Root/1/ModeWidth\n2\n1280\n");
}

// Loading merges into the tree as it is: "Kept" is not in the file and stays. An empty string
// survives the file, unlike in the registry, where Save skips it.
TEST(NodeTextFileTest, ASavedFileLoadsBackTheSameTree)
{
    TestSupport::TempDir dir;
    Node saved;
    saved.Get("Gamma") = NodeValue(0.25f);
    saved.Get("Monitors/1/ModeWidth") = NodeValue(-1280);
    saved.Get("Language") = NodeValue("a string with blanks");
    saved.Get("Empty") = NodeValue("");
    saved.Get("Unset");
    saved.SaveToFile(dir / "settings.txt");

    Node loaded;
    loaded.Get("Kept") = NodeValue(7);
    ASSERT_TRUE(loaded.LoadFromFile(dir / "settings.txt"));
    EXPECT_EQ(loaded.Get("Gamma").GetFloat(), 0.25f);
    EXPECT_EQ(loaded.Get("Monitors/1/ModeWidth").GetInt(), -1280);
    EXPECT_EQ(loaded.Get("Language").GetString(), "a string with blanks");
    EXPECT_TRUE(loaded.Has("Empty", NodeValue::KIND_STRING));
    EXPECT_FALSE(loaded.Has("Unset", NodeValue::KIND_UNSET)) << "unset entries are not read back";
    EXPECT_EQ(loaded.Get("Kept").GetInt(), 7);
}

TEST(NodeTextFileTest, LoadingStopsAtAnOverlongNameAndSkipsUnreachablePaths)
{
    TestSupport::TempDir dir;
    // "A/B" cannot be reached because "A" already holds 5, so that entry is dropped and reading
    // goes on. "Unset" has no value line, and the reader must allow for that to find "C" in step.
    // The name of 200 characters ends the loading, so "D" is not read, yet the call still
    // succeeds.
    TestSupport::WriteFile(dir.Path() / "settings.txt", "A\n2\n5\n"
                                                        "A/B\n2\n6\n"
                                                        "Unset\n4\n"
                                                        "C\n2\n7\n" +
                                                            std::string(200, 'n') + "\n2\n8\n" + "D\n2\n9\n");
    Node tree;
    ASSERT_TRUE(tree.LoadFromFile(dir / "settings.txt"));
    EXPECT_EQ(tree.Get("A").GetInt(), 5);
    EXPECT_EQ(tree.Get("C").GetInt(), 7);
    EXPECT_FALSE(tree.Has("D", NodeValue::KIND_INT));
    EXPECT_FALSE(tree.LoadFromFile(dir / "missing.txt"));
}

} // namespace
