// A rule that re-routes the handlers of matching parameter names to another name.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tuning {

// An ECMAScript regular expression, compiled once, matched against whole names. An
// expression that does not compile matches nothing.
class CNamePattern {
public:
    explicit CNamePattern(const std::string& expression);
    ~CNamePattern();
    CNamePattern(CNamePattern&&) noexcept;
    CNamePattern& operator=(CNamePattern&&) noexcept;

    bool Matches(const std::string& name) const;
    // On a match, groups receives the whole name and then every capture group.
    bool Match(const std::string& name, std::vector<std::string>& groups) const;

private:
    struct Expression;
    std::unique_ptr<Expression> m_expression;
};

struct CLinkRule {
    CNamePattern pattern;
    // sed style: "&" the whole name, "\N" capture group N, "\c" the character c.
    std::string replacement;

    CLinkRule(const std::string& patternText, std::string replacementText);
    // The replacement for name, or false when the pattern does not match all of it.
    bool Apply(const std::string& name, std::string& result) const;
};

// Formats replacement in sed style; groups[0] is the whole match. A group the
// expression does not have gives nothing; a backslash at the very end is dropped.
std::string FormatSedReplacement(const std::vector<std::string>& groups, const std::string& replacement);

} // namespace Tuning
