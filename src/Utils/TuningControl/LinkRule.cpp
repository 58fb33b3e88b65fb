/*
 * Matches whole names against ECMAScript regular expressions and rewrites the matching ones with a
 * sed-style replacement. A link rule pairs the two: it asks its pattern for the capture groups and
 * hands them to FormatSedReplacement, which builds the new name. A malformed expression does not
 * throw out of the constructor but leaves a pattern that matches nothing, so its rule never
 * applies.
 */
#include "Engine/Utils/TuningControl/LinkRule.h"

// GCC 12 reports false "may be used uninitialized" warnings inside its own <regex>
// when optimising; the expression objects are fully constructed here. (Clang has no
// such warning.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <utility>

namespace Tuning {

struct CNamePattern::Expression {
    std::regex regex;
};

CNamePattern::CNamePattern(const std::string& expression)
{
    try {
        m_expression =
            std::make_unique<Expression>(Expression{std::regex(expression, std::regex::ECMAScript)});
    } catch (const std::regex_error&) {
        // Null marks an expression that did not compile; both match methods test for it before
        // they use the regex.
        m_expression.reset();
    }
}

// Defined here, where Expression is complete, because destroying or replacing m_expression needs
// the full type.
CNamePattern::~CNamePattern() = default;
CNamePattern::CNamePattern(CNamePattern&&) noexcept = default;
CNamePattern& CNamePattern::operator=(CNamePattern&&) noexcept = default;

bool CNamePattern::Matches(const std::string& name) const
{
    return m_expression != nullptr && std::regex_match(name, m_expression->regex);
}

bool CNamePattern::Match(const std::string& name, std::vector<std::string>& groups) const
{
    std::smatch match;
    if (m_expression == nullptr || !std::regex_match(name, match, m_expression->regex))
        return false;
    // Cleared only after a match, so a failed match leaves the caller's groups as they were. Group
    // 0 is the whole name, and a group that took no part gives an empty string, which keeps the
    // numbering intact.
    groups.clear();
    for (size_t i = 0; i < match.size(); ++i)
        groups.push_back(match.str(i));
    return true;
}

CLinkRule::CLinkRule(const std::string& patternText, std::string replacementText)
    : pattern(patternText), replacement(std::move(replacementText))
{
}

bool CLinkRule::Apply(const std::string& name, std::string& result) const
{
    std::vector<std::string> groups;
    if (!pattern.Match(name, groups))
        return false;
    result = FormatSedReplacement(groups, replacement);
    return true;
}

std::string FormatSedReplacement(const std::vector<std::string>& groups, const std::string& replacement)
{
    std::string result;
    // With groups {"a.b", "b"}, "x.\1" gives "x.b" and "&.y" gives "a.b.y". "\&" gives a plain
    // "&", a group number beyond the list adds nothing, and a lone backslash at the end is
    // dropped.
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c == '&') {
            if (!groups.empty())
                result += groups.front();
        } else if (c != '\\') {
            result += c;
        } else if (i + 1 < replacement.size()) {
            const char next = replacement[++i];
            if (next >= '0' && next <= '9') {
                const size_t group = static_cast<size_t>(next - '0');
                if (group < groups.size())
                    result += groups[group];
            } else {
                result += next;
            }
        }
    }
    return result;
}

} // namespace Tuning
