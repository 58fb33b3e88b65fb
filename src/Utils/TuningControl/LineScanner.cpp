/*
 * Reads names, literals and numbers from a text while tracking offset, line and column. The Read
 * methods first measure a match and then move through Advance, where lines and columns are
 * counted, so a failed read moves nothing. ScanInteger and ScanReal know nothing of the position:
 * they return the length they matched, with 0 meaning no number.
 */
#include "LineScanner.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace Tuning {

bool IsWhiteSpace(char c)
{
    // A fixed set of characters that does not depend on the locale, unlike isspace.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

namespace {

size_t CountDigits(std::string_view text, size_t from)
{
    // from may lie beyond the end of the text; the count is then 0.
    size_t end = from;
    while (end < text.size() && IsAsciiDigit(text[end]))
        ++end;
    return end - from;
}

size_t SignLength(std::string_view text, size_t at)
{
    return at < text.size() && (text[at] == '+' || text[at] == '-') ? 1 : 0;
}

// The length of a signed decimal integer that fits 32 bits at text[at], or 0.
size_t ScanInteger(std::string_view text, size_t at, int32_t& value)
{
    const size_t sign = SignLength(text, at);
    const size_t digits = CountDigits(text, at + sign);
    if (digits == 0)
        return 0;
    long long result = 0;
    for (size_t i = at + sign; i < at + sign + digits; ++i) {
        result = result * 10 + (text[i] - '0');
        // Stops long before result can overflow. One more than INT_MAX is let through for
        // "-2147483648"; without the minus sign, the check below rejects it.
        if (result > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (sign == 1 && text[at] == '-')
        result = -result;
    if (result > INT_MAX || result < INT_MIN)
        return 0;
    value = static_cast<int32_t>(result);
    return sign + digits;
}

} // namespace

size_t ScanReal(std::string_view text, double& value)
{
    size_t end = SignLength(text, 0);
    const size_t integerDigits = CountDigits(text, end);
    end += integerDigits;
    size_t fractionDigits = 0;
    const bool hasPoint = end < text.size() && text[end] == '.';
    if (hasPoint) {
        fractionDigits = CountDigits(text, end + 1);
        // "5." and ".5" are numbers, a lone "." is not.
        if (integerDigits == 0 && fractionDigits == 0)
            return 0;
        end += 1 + fractionDigits;
    } else if (integerDigits == 0) {
        return 0;
    }
    // An exponent mark must be followed by a whole exponent, or there is no number at all.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        int32_t exponent = 0;
        const size_t exponentLength = ScanInteger(text, end + 1, exponent);
        if (exponentLength == 0)
            return 0;
        end += 1 + exponentLength;
    }
    // strtod needs a terminated string, which a view does not guarantee, and must see only the
    // characters scanned above.
    const std::string number(text.substr(0, end));
    value = std::strtod(number.c_str(), nullptr);
    return end;
}

char CLineScanner::PeekAt(size_t ahead) const
{
    const size_t at = m_position.offset + ahead;
    return at < m_text.size() ? m_text[at] : '\0';
}

void CLineScanner::Advance()
{
    if (AtEnd())
        return;
    const char c = m_text[m_position.offset++];
    // A CR LF pair counts as one line end: the CR changes neither line nor column, and the LF
    // starts the new line.
    if (c == '\n' || (c == '\r' && Peek() != '\n')) {
        ++m_position.line;
        m_position.column = 1;
    } else if (c == '\t') {
        // Moves to the next tab stop: column 3 becomes 3 + 4 - 2 = 5, and column 5 becomes 9.
        m_position.column += kTabSize - (m_position.column - 1) % kTabSize;
    } else if (c != '\r') {
        ++m_position.column;
    }
}

void CLineScanner::Advance(size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Advance();
}

void CLineScanner::SkipWhiteSpace()
{
    while (!AtEnd() && IsWhiteSpace(Peek()))
        Advance();
}

bool CLineScanner::ReadNamePart(std::string_view& part)
{
    const size_t begin = m_position.offset;
    size_t end = begin;
    while (end < m_text.size() &&
           (IsAsciiLetter(m_text[end]) || IsAsciiDigit(m_text[end]) || m_text[end] == '_'))
        ++end;
    if (end == begin)
        return false;
    // part is a view into the scanned text and is valid only as long as that text.
    part = m_text.substr(begin, end - begin);
    Advance(end - begin);
    return true;
}

bool CLineScanner::ReadIdentifier(std::string_view& identifier)
{
    // Unlike a name part, an identifier may not start with a digit.
    if (!IsAsciiLetter(Peek()) && Peek() != '_')
        return false;
    return ReadNamePart(identifier);
}

bool CLineScanner::ReadLiteral(std::string_view literal)
{
    // substr throws for an offset beyond the size, which Advance prevents by stopping at the end.
    // Remaining text shorter than the literal compares unequal.
    if (m_text.substr(m_position.offset).substr(0, literal.size()) != literal)
        return false;
    Advance(literal.size());
    return true;
}

bool CLineScanner::ReadReal(double& value)
{
    // value is untouched when nothing matches, and advancing by 0 leaves the position alone.
    const size_t length = ScanReal(m_text.substr(m_position.offset), value);
    Advance(length);
    return length > 0;
}

bool CLineScanner::ReadInteger(int32_t& value)
{
    const size_t length = ScanInteger(m_text.substr(m_position.offset), 0, value);
    Advance(length);
    return length > 0;
}

} // namespace Tuning
