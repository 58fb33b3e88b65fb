/*
 * Derives the user's language, clock style and geographical identifier from the environment.
 * UserLocaleName picks the locale text, UserTerritory and UserLanguage each cut out their part,
 * and GetLocaleInfoA looks the territory up in a fixed table and copies the answer as text.
 * Nothing is cached, so a changed variable shows at the next call.
 */
#include "Platform/Win32/Locale.h"

#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr DWORD kErrorInvalidFlags = 1004;

struct Territory {
    std::string_view code;
    int geoId;
    bool twelveHourClock;
};

// Geographical location identifiers of the territories the layer knows.
constexpr Territory kTerritories[] = {
    {"AT", 14, false},  {"AU", 12, true},   {"BY", 29, false},  {"CA", 39, true},   {"CH", 223, false},
    {"CN", 45, false},  {"DE", 94, false},  {"ES", 217, false}, {"FR", 84, false},  {"GB", 242, false},
    {"IN", 113, true},  {"IT", 118, false}, {"JP", 122, false}, {"NL", 176, false}, {"NZ", 183, true},
    {"PL", 191, false}, {"RU", 203, false}, {"UA", 241, false}, {"US", 244, true},
};

constexpr int kGeoIdNotAvailable = -1;

// A variable set to empty text counts as unset and the next one is tried.
std::string UserLocaleName()
{
    for (const char* variable : {"GLIMM_LOCALE", "LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

// The territory part of "ll_TT.codeset@modifier"; "US" when there is none.
std::string UserTerritory()
{
    const std::string name = UserLocaleName();
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return "US";
    const size_t end = name.find_first_of(".@", underscore);
    // In "ru_RU.UTF-8" the underscore is at 2 and the dot at 5, so two characters from position 3
    // give "RU".
    return name.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
}

// The comparison is exact, so "us" is not found. Null means the territory is not in the table, and
// callers must choose a fallback.
const Territory* FindTerritory(const std::string& code)
{
    const auto found = std::find_if(std::begin(kTerritories), std::end(kTerritories),
                                    [&](const Territory& territory) { return territory.code == code; });
    return found != std::end(kTerritories) ? found : nullptr;
}

// Both accepted identifiers lead to the same user settings.
bool IsKnownLocale(LCID locale)
{
    return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT;
}

// The size counts the terminating zero: "244" needs 4, so a size of 3 fails with nothing written,
// while size 0 returns 4 and ignores the buffer.
int CopyValue(const std::string& value, LPSTR buffer, int size)
{
    const int needed = static_cast<int>(value.size()) + 1;
    if (size == 0)
        return needed;
    if (buffer == nullptr || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, value.c_str(), static_cast<size_t>(needed));
    return needed;
}

} // namespace

std::string Platform::UserLanguage()
{
    const std::string name = UserLocaleName();
    std::string language = name.substr(0, name.find_first_of("_.@"));
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "C.UTF-8" is cut to "c", which is too short to name a language, so the result is "en".
    const bool named = language.size() >= 2 && std::all_of(language.begin(), language.end(),
                                                           [](char c) { return c >= 'a' && c <= 'z'; });
    return named ? language : "en";
}

int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData)
{
    if (!IsKnownLocale(Locale) || cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Territory* territory = FindTerritory(UserTerritory());
    // The type must match exactly; adding LOCALE_RETURN_NUMBER to one of these leads to the
    // default branch. An unlisted territory gets the 24-hour clock and the identifier -1.
    switch (LCType) {
    case LOCALE_ITIME:
        return CopyValue(territory != nullptr && territory->twelveHourClock ? "0" : "1", lpLCData, cchData);
    case LOCALE_IGEOID:
        return CopyValue(std::to_string(territory != nullptr ? territory->geoId : kGeoIdNotAvailable),
                         lpLCData, cchData);
    default:
        SetLastError(kErrorInvalidFlags);
        return 0;
    }
}
