// A pattern for effect names as materials and the scene give them: an ECMAScript regular
// expression that must match the whole name, case-sensitively. The text comes from scene
// data, so one that does not compile is reported once, when it is first compiled, and
// then matches nothing; nothing is thrown to the caller.
#pragma once

#include <memory>
#include <string>

class EffectNamePattern {
public:
    explicit EffectNamePattern(const std::string& text);
    ~EffectNamePattern();
    EffectNamePattern(const EffectNamePattern&) = delete;
    EffectNamePattern& operator=(const EffectNamePattern&) = delete;

    bool IsValid() const { return m_pExpression != nullptr; }
    bool Matches(const std::string& name) const;

private:
    struct Expression;
    std::unique_ptr<Expression> m_pExpression;
};
