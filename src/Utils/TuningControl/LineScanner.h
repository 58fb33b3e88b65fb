// Reading position in one line of tuning text, counted as the parser reports it:
// lines and columns from 1, tab stops every four columns, and a CR that is not
// followed by LF starting a new line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tuning {

struct CTextPosition {
    size_t offset = 0;
    unsigned line = 1;
    unsigned column = 1;
};

class CLineScanner {
public:
    static constexpr unsigned kTabSize = 4;

    explicit CLineScanner(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_position.offset >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_position.offset]; }
    char PeekAt(size_t ahead) const;
    void Advance();
    void Advance(size_t count);
    // Space, tab, CR, LF, vertical tab and form feed.
    void SkipWhiteSpace();

    const CTextPosition& Position() const { return m_position; }
    void Restore(const CTextPosition& position) { m_position = position; }
    std::string_view Text(size_t begin, size_t end) const { return m_text.substr(begin, end - begin); }

    // Lexemes, read from the current position without skipping anything; on failure
    // the position is unchanged.
    bool ReadNamePart(std::string_view& part);
    bool ReadIdentifier(std::string_view& identifier);
    bool ReadLiteral(std::string_view literal);
    bool ReadReal(double& value);
    bool ReadInteger(int32_t& value);

private:
    std::string_view m_text;
    CTextPosition m_position;
};

bool IsWhiteSpace(char c);
bool IsAsciiLetter(char c);
bool IsAsciiDigit(char c);

// The length of the decimal real at the start of text (optional sign, digits with an
// optional fraction, optional exponent), or 0 when there is none; value receives it.
size_t ScanReal(std::string_view text, double& value);

} // namespace Tuning
