/*
 * Checks that screen saver settings given for the session win over the initial ones in
 * SystemParametersInfoA, clearing them before the first read and again at the end because they
 * outlive a single call.
 */
#include "Platform/Windows/SystemParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemParametersScreensaver, SessionSettingsOverrideTheInitialOnes)
{
    BOOL active = FALSE;
    int timeout = 0;
    Platform::ClearScreensaverSettings();
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    EXPECT_TRUE(active) << "without a display";
    EXPECT_EQ(timeout, 600);

    // Both values differ from the initial TRUE and 600, so a setting that was ignored would show.
    Platform::SetScreensaverSettings(false, 0);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    EXPECT_FALSE(active);
    EXPECT_EQ(timeout, 0);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, nullptr, 0));
    Platform::ClearScreensaverSettings();
}

} // namespace
