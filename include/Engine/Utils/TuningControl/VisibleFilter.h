// The editor's name filter: a text of words separated by "." ("WAT.COL") that shows
// only the parameters whose branch and leaf names contain the words in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tuning {

class CBranch;

class CVisibleFilter {
public:
    explicit CVisibleFilter(CBranch* root) : m_root(root) {}

    // Parses the text into words, shows what they match and normalises the text.
    // Returns whether the whole text was read as words and dots.
    bool Apply();
    void Clear();
    void AppendChar(char c);
    void SetText(const std::string& text);
    // Removes the last character; true, with nothing else done, when the text is empty.
    bool Backspace();
    const std::string& GetText() const { return m_text; }
    const std::vector<std::string>& GetWords() const { return m_words; }

    // Reads any number of an optional word followed by "." (white space between them
    // skipped), adding each word as soon as it is read; stops at the first character
    // that does not fit. Returns whether the whole text was read.
    bool Parse(std::string_view text);
    void AddWord(std::string_view::const_iterator first, std::string_view::const_iterator last);
    // The words joined with ".", and a "." at the end when the text ended with one.
    void Normalize();

private:
    CBranch* m_root;
    std::vector<std::string> m_words;
    std::string m_text;
};

} // namespace Tuning
