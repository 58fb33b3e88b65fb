#include "Engine/Utils/System/SystemQueries.h"
#include "Engine/Utils/System/CpuClock.h"
#include "Platform/Win32/Intrinsics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

namespace {

class UserSettingsTest : public testing::Test {
protected:
    void TearDown() override
    {
        unsetenv("GLIMM_LOCALE");
        unsetenv("GLIMM_USER_ADMIN");
    }
};

TEST(SystemQueries, ThirtyTwoBitProcessSeesSixtyFourBitWindowsOnASixtyFourBitHost)
{
    EXPECT_EQ(Is64BitWindows(), sizeof(void*) == 8);
}

TEST_F(UserSettingsTest, ClockAndLocationFollowTheUserLocale)
{
    struct Case {
        const char* locale;
        bool twentyFourHours;
        bool locationAccepted;
    };
    for (const Case& c : {Case{"en_US.UTF-8", false, false}, Case{"de_DE.UTF-8", true, true},
                          Case{"ru_RU.UTF-8", true, true}, Case{"xx_ZZ", true, true}}) {
        setenv("GLIMM_LOCALE", c.locale, 1);
        EXPECT_EQ(Is24HourClock(), c.twentyFourHours) << c.locale;
        EXPECT_EQ(CheckUserGeoLocation(), c.locationAccepted) << c.locale;
    }
}

TEST_F(UserSettingsTest, AdministratorFollowsTheTokenMembership)
{
    setenv("GLIMM_USER_ADMIN", "1", 1);
    EXPECT_TRUE(IsUserAdmin());
    setenv("GLIMM_USER_ADMIN", "0", 1);
    EXPECT_FALSE(IsUserAdmin());
}

TEST(CpuClock, MeasuresTheTimeStampCounterClock)
{
    // A busy wait on the real clock: the measured clock is the nominal one, give or
    // take what the scheduler adds to the 50 ms. Preemption only ever makes the wait
    // longer, so the least of a few measurements is the one to judge.
    int mhz = GetCpuMHz();
    for (int attempt = 0; attempt < 4; ++attempt)
        mhz = std::min(mhz, GetCpuMHz());
    EXPECT_GE(mhz, static_cast<int>(crt::kDefaultCpuMHz) * 9 / 10);
    EXPECT_LE(mhz, static_cast<int>(crt::kDefaultCpuMHz) * 3 / 2);
}

} // namespace
