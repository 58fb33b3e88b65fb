#include "FindPattern.h"

// GCC 12 reports false "may be used uninitialized" warnings inside its own <regex>
// when optimising; the expression objects are fully constructed here. (Clang has no
// such warning.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

namespace Storage {

struct CFindPattern::Expression {
    std::regex regex;
};

CFindPattern::CFindPattern(const char* pattern)
{
    if (pattern == nullptr)
        return;
    try {
        m_pExpression = std::make_unique<Expression>(
            Expression{std::regex(pattern, std::regex::ECMAScript | std::regex::icase)});
    } catch (const std::regex_error&) {
        m_pExpression.reset();
    }
}

CFindPattern::~CFindPattern() = default;

bool CFindPattern::Matches(const std::string& name) const
{
    return m_pExpression != nullptr && std::regex_match(name, m_pExpression->regex);
}

} // namespace Storage
