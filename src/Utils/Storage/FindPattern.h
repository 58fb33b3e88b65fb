// The name test shared by every storage's FindFiles: an ECMAScript regular
// expression, matched without case against the whole name.
#pragma once

#include <memory>
#include <string>

namespace Storage {

class CFindPattern {
public:
    explicit CFindPattern(const char* pattern);
    ~CFindPattern();
    CFindPattern(const CFindPattern&) = delete;
    CFindPattern& operator=(const CFindPattern&) = delete;

    // False when the expression does not compile: a bad pattern finds nothing
    // instead of ending the program.
    bool IsValid() const { return m_pExpression != nullptr; }
    // The expression must match the whole name, not a part of it.
    bool Matches(const std::string& name) const;

private:
    struct Expression;
    std::unique_ptr<Expression> m_pExpression;
};

} // namespace Storage
