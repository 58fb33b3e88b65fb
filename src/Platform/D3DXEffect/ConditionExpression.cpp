/*
 * Evaluates a preprocessor condition by recursive descent while it reads the text, with no token
 * list or tree in between. EvaluateCondition builds one Expression, whose Or, And, Compare and
 * Unary call each other from the loosest binding to the tightest and share the read position m_at.
 * A fault is thrown as ExpressionError from whatever depth it is found at, and EvaluateCondition
 * turns it into a message and an empty result.
 */
#include "Platform/D3DXEffect/ConditionExpression.h"

#include <cctype>
#include <cstdlib>

namespace Platform::Effect {
namespace {

// Counts calls, not parentheses: a parenthesis goes through Or, And, Compare and Unary and adds
// four levels, a '!' adds one. The first Unary runs at depth 3, so 15 nested parentheses reach 63
// and pass, and a sixteenth throws.
constexpr int kMaxExpressionDepth = 64;

bool IsIdentifierStart(char c)
{
    // isalpha is undefined for negative values other than EOF, which bytes above 127 become where
    // char is signed; hence the cast.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

struct ExpressionError {
    std::string text;
};

class Expression {
public:
    Expression(std::string_view text, const std::map<std::string, std::string>& macros)
        : m_text(text), m_macros(macros)
    {
    }

    long Evaluate()
    {
        const long value = Or(0);
        Skip();
        // Or returns at the first text it cannot use, such as the second number in "1 2", so
        // anything left here is a fault.
        if (m_at < m_text.size())
            throw ExpressionError{"unexpected '" + std::string(m_text.substr(m_at)) + "' in #if"};
        return value;
    }

private:
    void Skip()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool Take(std::string_view op)
    {
        Skip();
        if (m_text.substr(m_at, op.size()) != op)
            return false;
        m_at += op.size();
        return true;
    }
    void Deeper(int depth) const
    {
        if (depth > kMaxExpressionDepth)
            throw ExpressionError{"#if expression nested too deeply"};
    }
    long Or(int depth)
    {
        Deeper(depth);
        long value = And(depth + 1);
        // The right side is called first because it must be read even when value already decides
        // the result. With the operands swapped, "1 || 0" would leave the 0 unread.
        while (Take("||"))
            value = (And(depth + 1) != 0) || value != 0;
        return value;
    }
    long And(int depth)
    {
        long value = Compare(depth + 1);
        while (Take("&&"))
            value = (Compare(depth + 1) != 0) && value != 0;
        return value;
    }
    long Compare(int depth)
    {
        long value = Unary(depth + 1);
        for (;;) {
            // The two-character operators are tried before "<" and ">", or "<=" would be taken as
            // "<" and leave "=" where a value belongs. All six share one level, left to right: 3 >
            // 2 > 1 becomes 1 > 1, which is 0.
            if (Take("=="))
                value = value == Unary(depth + 1);
            else if (Take("!="))
                value = value != Unary(depth + 1);
            else if (Take("<="))
                value = value <= Unary(depth + 1);
            else if (Take(">="))
                value = value >= Unary(depth + 1);
            else if (Take("<"))
                value = value < Unary(depth + 1);
            else if (Take(">"))
                value = value > Unary(depth + 1);
            else
                return value;
        }
    }
    long Unary(int depth)
    {
        Deeper(depth);
        if (Take("!"))
            return Unary(depth + 1) == 0;
        if (Take("(")) {
            const long value = Or(depth + 1);
            if (!Take(")"))
                throw ExpressionError{"')' expected in #if"};
            return value;
        }
        Skip();
        if (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
            return Number();
        const std::string name = Name();
        if (name.empty())
            throw ExpressionError{"value expected in #if"};
        if (name == "defined") {
            const bool parenthesised = Take("(");
            Skip();
            const std::string macro = Name();
            if (macro.empty() || (parenthesised && !Take(")")))
                throw ExpressionError{"macro name expected after 'defined'"};
            return m_macros.count(macro) != 0;
        }
        const auto found = m_macros.find(name);
        return found == m_macros.end() ? 0 : std::strtol(found->second.c_str(), nullptr, 0);
    }
    long Number()
    {
        // strtol needs a terminated string, which a view does not promise, so up to 32 characters
        // are copied. Base 0 reads 0x10 as 16 and 010 as 8.
        const std::string rest(m_text.substr(m_at, 32));
        char* end = nullptr;
        const long value = std::strtol(rest.c_str(), &end, 0);
        m_at += static_cast<size_t>(end - rest.c_str());
        while (m_at < m_text.size() && IsIdentifierChar(m_text[m_at])) // suffixes such as 1L
            ++m_at;
        return value;
    }
    std::string Name()
    {
        const size_t start = m_at;
        if (m_at < m_text.size() && IsIdentifierStart(m_text[m_at]))
            while (m_at < m_text.size() && IsIdentifierChar(m_text[m_at]))
                ++m_at;
        return std::string(m_text.substr(start, m_at - start));
    }

    std::string_view m_text;
    const std::map<std::string, std::string>& m_macros;
    size_t m_at = 0;
};

} // namespace

std::optional<long> EvaluateCondition(std::string_view text, const std::map<std::string, std::string>& macros,
                                      std::string& error)
{
    try {
        return Expression(text, macros).Evaluate();
    } catch (const ExpressionError& fault) {
        error = fault.text;
        return std::nullopt;
    }
}

} // namespace Platform::Effect
