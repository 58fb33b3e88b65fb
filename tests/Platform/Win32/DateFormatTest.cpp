// GetDateFormatA's pictures of day, month and year, and what it refuses.
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Locale.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Win32/Time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nothing is checked here, so the tests can also build dates that don't exist, such as 29 February
// 2023. Weekday and time stay 0.
SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

// The text, or "<error N>" when the call fails.
std::string Formatted(const SYSTEMTIME* date, const char* picture)
{
    char text[64] = {};
    const int written = GetDateFormatA(LOCALE_USER_DEFAULT, 0, date, picture, text, sizeof text);
    if (written == 0)
        return "<error " + std::to_string(GetLastError()) + ">";
    // The returned count includes the terminator: "010822" gives 7. An empty picture therefore
    // returns 1 and can't be mistaken for a failure.
    EXPECT_EQ(written, static_cast<int>(std::string(text).size()) + 1) << picture;
    return text;
}

TEST(DateFormat, PicturesWriteDayMonthAndYearAsDocumented)
{
    const SYSTEMTIME august = Date(2022, 8, 1);
    const SYSTEMTIME december = Date(2009, 12, 31);
    struct Case {
        const SYSTEMTIME* date;
        const char* picture;
        const char* text;
    };
    // A single d or M drops the leading zero, a single y keeps only the last digit of the year,
    // and yyy writes the whole year. Quoted text is copied, and a doubled quote inside it stands
    // for one quote, so ', ''yy''' gives a comma, a space and 'yy' in quotes without being read as
    // a year. A quote left open runs to the end of the picture.
    for (const Case& c : {
             Case{&august, "ddMMyy", "010822"},
             Case{&august, "d.M.y", "1.8.2"},
             Case{&december, "d.M.y", "31.12.9"},
             Case{&december, "yy", "09"},
             Case{&august, "yyyy-MM-dd", "2022-08-01"},
             Case{&august, "yyy", "2022"},
             Case{&august, "'day' d', ''yy'''", "day 1, 'yy'"},
             Case{&august, "dd/MM 'open", "01/08 open"},
             Case{&august, "", ""},
         })
        EXPECT_EQ(Formatted(c.date, c.picture), c.text) << c.picture;
}

TEST(DateFormat, ANullDateIsTodayOnTheTestClock)
{
    // The scope must be in place before both readings of the time, the one here and the one made
    // for the null date.
    Platform::TestClock::Scope clock;
    SYSTEMTIME today{};
    GetLocalTime(&today);
    char expected[16];
    // The remainder by 100 gives the two digits that yy writes.
    std::snprintf(expected, sizeof expected, "%02u%02u%02u", today.wDay, today.wMonth, today.wYear % 100u);
    EXPECT_EQ(Formatted(nullptr, "ddMMyy"), expected);
}

TEST(DateFormat, SizeQueryShortBufferAndRefusals)
{
    const SYSTEMTIME august = Date(2022, 8, 1);
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &august, "ddMMyy", nullptr, 0), 7);
    // Six bytes hold the digits but not the terminator.
    char small[6];
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &august, "ddMMyy", small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    const SYSTEMTIME february29 = Date(2023, 2, 29);
    const SYSTEMTIME month13 = Date(2022, 13, 1);
    const std::string invalid = "<error " + std::to_string(ERROR_INVALID_PARAMETER) + ">";
    EXPECT_EQ(Formatted(&february29, "ddMMyy"), invalid) << "2023 is no leap year";
    EXPECT_EQ(Formatted(&month13, "ddMMyy"), invalid);
    EXPECT_EQ(Formatted(&august, "ddd"), invalid) << "the layer knows no day names";
    EXPECT_EQ(Formatted(&august, "MMM"), invalid);
    EXPECT_EQ(Formatted(&august, "gg yyyy"), invalid);
    EXPECT_EQ(Formatted(&august, nullptr), invalid) << "nor the locale's own picture";
    // The same day in a leap year is accepted, so the refusal above depends on the year.
    const SYSTEMTIME leap = Date(2024, 2, 29);
    EXPECT_EQ(Formatted(&leap, "ddMMyy"), "290224");

    char text[16];
    // Flags can't be combined with a picture of the caller's own.
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 1, &august, "ddMMyy", text, sizeof text), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

} // namespace
