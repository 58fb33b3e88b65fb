/*
 * Checks that a text file is opened through the main storage, cut into strings at its line breaks
 * and closed again. The main storage is shared by the process, so a folder added to it has to be
 * removed before it goes out of scope.
 */
#include "Engine/Utils/System/StringsFile.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

TEST(StringsFile, SplitsAtEveryRunOfLineBreaks)
{
    EXPECT_EQ(LoadStringsFile("crlf.txt"), (Items{"a", "b", ""}));
    EXPECT_EQ(LoadStringsFile("GAPS.TXT"), (Items{"a", "b"}));
    // A break at the very start or end leaves an empty string on that side.
    EXPECT_EQ(LoadStringsFile("edges.txt"), (Items{"", "x", ""}));
    EXPECT_EQ(SplitStringsFileText("one"), (Items{"one"}));
    // Mixed breaks in a row count as one: "\r\r" and "\n\r" each separate just two items.
    EXPECT_EQ(SplitStringsFileText("a\r\rb\n\rc"), (Items{"a", "b", "c"}));
}

TEST(StringsFile, ReadsThroughTheMainStorageAndClosesTheFile)
{
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path() / "crlf.txt", "folder\nwins");
    Storage::CDiskStorage front;
    front.SetRoot(dir.Path().string().c_str());
    Storage::GetMainStorage()->AddStorage(&front, true);
    Items items;
    LoadStringsFile("CRLF.TXT", items);
    EXPECT_EQ(items, (Items{"folder", "wins"}));
    // No file of the folder is left open: removing it closes nothing.
    Storage::GetMainStorage()->RemoveStorage(&front);
    EXPECT_EQ(LoadStringsFile("crlf.txt"), (Items{"a", "b", ""}));
}

TEST(StringsFile, MissingOrEmptyFileIsLoggedAndGivesNothing)
{
    LogPrintf("\n"); // ends a line another user of the program log may have left open (a cut message)
    // The old item shows that a failed load empties the list.
    Items items{"old"};
    LoadStringsFile("missing.txt", items);
    EXPECT_TRUE(items.empty());
    // A file without content is treated and logged like one that could not be opened.
    EXPECT_TRUE(LoadStringsFile("empty.txt").empty());
    const std::string text = GetProgramLog().GetText();
    EXPECT_NE(text.find(" - Error: Failed to open strings file name \"missing.txt\".\n"), std::string::npos);
    EXPECT_NE(text.find(" - Error: Failed to open strings file name \"empty.txt\".\n"), std::string::npos);
}

} // namespace
