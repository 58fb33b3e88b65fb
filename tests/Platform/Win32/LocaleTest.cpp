#include "Platform/Win32/Locale.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets GLIMM_LOCALE for one test.
class LocaleTest : public testing::Test {
protected:
    void TearDown() override { unsetenv("GLIMM_LOCALE"); }
    void UseLocale(const char* name) { setenv("GLIMM_LOCALE", name, 1); }

    static std::string Value(LCTYPE type)
    {
        char buffer[16] = {};
        const int written = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
        EXPECT_EQ(written, written > 0 ? static_cast<int>(std::string(buffer).size()) + 1 : 0);
        return buffer;
    }
};

TEST_F(LocaleTest, TimeFormatAndLocationFollowTheTerritory)
{
    struct Case {
        const char* locale;
        const char* time;
        const char* geoId;
    };
    for (const Case& c :
         {Case{"en_US.UTF-8", "0", "244"}, Case{"de_DE.UTF-8", "1", "94"}, Case{"ru_RU", "1", "203"},
          Case{"en_GB.UTF-8@euro", "1", "242"}, Case{"fr_FR.ISO-8859-1", "1", "84"}, Case{"C", "0", "244"},
          Case{"xx_ZZ.UTF-8", "1", "-1"}}) {
        UseLocale(c.locale);
        EXPECT_EQ(Value(LOCALE_ITIME), c.time) << c.locale;
        EXPECT_EQ(Value(LOCALE_IGEOID), c.geoId) << c.locale;
    }
}

TEST_F(LocaleTest, SizeQueryAndErrors)
{
    UseLocale("en_US.UTF-8");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID, nullptr, 0), 4);
    char small[3] = {};
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoA(0x0419, LOCALE_ITIME, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), 1004u);
}

} // namespace
