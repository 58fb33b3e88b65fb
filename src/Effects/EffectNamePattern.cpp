#include "EffectNamePattern.h"

#include "Engine/Utils/Log/LogPrintf.h"

// GCC 12 reports false "may be used uninitialized" warnings inside its own <regex>
// when optimising; the expression objects are fully constructed here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

struct EffectNamePattern::Expression {
    std::regex regex;
};

EffectNamePattern::EffectNamePattern(const std::string& text)
{
    try {
        m_pExpression = std::make_unique<Expression>(Expression{std::regex(text, std::regex::ECMAScript)});
    } catch (const std::regex_error& error) {
        LogPrintf("EffectManager: invalid effect name pattern \"%s\" (%s); it matches no effect.\n",
                  text.c_str(), error.what());
    }
}

EffectNamePattern::~EffectNamePattern() = default;

bool EffectNamePattern::Matches(const std::string& name) const
{
    if (m_pExpression == nullptr)
        return false;
    // Matching can still fail on an expression too complex for the engine; that is no match.
    try {
        return std::regex_match(name, m_pExpression->regex);
    } catch (const std::regex_error&) {
        return false;
    }
}
