/*
 * Checks that locale data and the ANSI code page are derived from the GLIMM_LOCALE environment
 * variable. The fixture saves the variable before a test and restores it afterwards, and each test
 * switches it as it goes. The results have to follow a change at once, because several locales are
 * tried in one process.
 */
#include "Platform/Win32/Locale.h"
#include "Platform/Win32/CodePages.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets GLIMM_LOCALE for one test, and puts back the sandbox's afterwards.
class LocaleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string because a later setenv may invalidate the pointer from
        // getenv. An empty optional records that the variable was unset, which differs from set
        // but empty.
        const char* previous = std::getenv("GLIMM_LOCALE");
        m_previous = previous ? std::optional<std::string>(previous) : std::nullopt;
    }
    void TearDown() override
    {
        if (m_previous)
            setenv("GLIMM_LOCALE", m_previous->c_str(), 1);
        else
            unsetenv("GLIMM_LOCALE");
    }
    void UseLocale(const char* name) { setenv("GLIMM_LOCALE", name, 1); }

    // Reads one locale value as text and checks the returned length, which counts the terminator:
    // "244" gives 4. A failed call must return 0.
    static std::string Value(LCTYPE type)
    {
        char buffer[16] = {};
        const int written = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
        EXPECT_EQ(written, written > 0 ? static_cast<int>(std::string(buffer).size()) + 1 : 0);
        return buffer;
    }

private:
    std::optional<std::string> m_previous;
};

TEST_F(LocaleTest, TimeFormatAndLocationFollowTheTerritory)
{
    struct Case {
        const char* locale;
        const char* time;
        const char* geoId;
    };
    // The codeset and the @ modifier do not affect the result. "C" answers like en_US, and an
    // unknown territory gets the location -1 with the 24-hour clock.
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
    // Three characters cannot hold "244" and its terminator.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // An explicit locale identifier is refused here, even for a type that LOCALE_USER_DEFAULT
    // supports.
    EXPECT_EQ(GetLocaleInfoA(0x0419, LOCALE_ITIME, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), 1004u);
}

} // namespace

namespace {

TEST_F(LocaleTest, AnsiCodePageFollowsTheLanguage)
{
    struct Case {
        const char* locale;
        UINT codePage;
        WCHAR capitalA0; // what byte 0xC0 of CP_ACP is
    };
    // The language alone decides: the sr_RS@latin case still expects the Cyrillic page 1251.
    for (const Case& c :
         {Case{"ru_RU", 1251, 0x0410}, Case{"uk_UA.UTF-8", 1251, 0x0410}, Case{"be_BY", 1251, 0x0410},
          Case{"bg_BG", 1251, 0x0410}, Case{"sr_RS@latin", 1251, 0x0410}, Case{"mk_MK", 1251, 0x0410},
          Case{"en_US", 1252, 0x00C0}, Case{"de_DE.UTF-8", 1252, 0x00C0}, Case{"C", 1252, 0x00C0}}) {
        UseLocale(c.locale);
        EXPECT_EQ(GetACP(), c.codePage) << c.locale;
        WCHAR converted = 0;
        // Byte 0xC0 tells the two pages apart, so this shows that CP_ACP conversion uses the same
        // page that GetACP reports.
        ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC0", 1, &converted, 1), 1) << c.locale;
        EXPECT_EQ(converted, c.capitalA0) << c.locale;
    }
}

} // namespace
