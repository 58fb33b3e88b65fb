/*
 * Checks that FormatString handles printf conversions, with a literal or a std::string as format,
 * and where its length limit lies.
 */
#include "Engine/Utils/System/FormatString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatString, FormatsPrintfStyle)
{
    EXPECT_EQ(FormatString("%s=%d (%.2f)", "x", 42, 0.5), "x=42 (0.50)");
    const std::string format = "%s.bak%i";
    EXPECT_EQ(FormatString(format, "values.txt", 3), "values.txt.bak3");
}

TEST(FormatString, KeepsUpTo4090CharactersAndGivesNothingBeyond)
{
    // One character past 4090 yields an empty string, not a truncated one.
    EXPECT_EQ(FormatString("%s", std::string(4090, 'a').c_str()), std::string(4090, 'a'));
    EXPECT_EQ(FormatString("%s", std::string(4091, 'a').c_str()), "");
    EXPECT_EQ(FormatString("%s", std::string(10000, 'a').c_str()), "");
    EXPECT_EQ(FormatString("%s", ""), "");
}

} // namespace
