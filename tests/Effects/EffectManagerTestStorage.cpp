#include "EffectManagerTestStorage.h"

// GCC 12 reports std::regex's own state set-up as possibly uninitialised at -O1; the
// warning is about the library, not this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace EffectsTest {

bool MatchesStoragePattern(const std::string& name, const char* pattern)
{
    const std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    return std::regex_match(name, expression);
}

} // namespace EffectsTest
