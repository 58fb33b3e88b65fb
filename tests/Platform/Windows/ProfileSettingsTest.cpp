// The profile's integer settings: a default until set, names without case.
#include "Platform/Windows/ProfileSettings.h"

#include <gtest/gtest.h>

TEST(ProfileSettings, ReadTheDefaultUntilSetAndCompareNamesWithoutCase)
{
    EXPECT_EQ(GetProfileIntA("Glimm", "Unset", 7), 7u);
    Platform::SetProfileInt("MAIL", "MAPI", 1);
    EXPECT_EQ(GetProfileIntA("mail", "mapi", 0), 1u);
    EXPECT_EQ(GetProfileIntA("MAIL", "OtherKey", 0), 0u) << "another key keeps its default";
    Platform::SetProfileInt("Mail", "Mapi", 0);
    EXPECT_EQ(GetProfileIntA("MAIL", "MAPI", 5), 0u) << "a value set to 0 is no longer the default";
}
