/*
 * Matches stored file names against a caller's pattern, compiling the expression afresh on each
 * call.
 */
#include "EffectManagerTestStorage.h"

#include <regex>

namespace EffectsTest {

bool MatchesStoragePattern(const std::string& name, const char* pattern)
{
    const std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    return std::regex_match(name, expression);
}

} // namespace EffectsTest
