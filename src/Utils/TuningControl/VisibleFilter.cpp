/*
 * Turns the filter text into words separated by dots and applies them to the tree. Every edit ends
 * in Apply, which parses the text, calls ClearFilterOpen on the root before ApplyFilter, and then
 * rewrites the text from the words found. Whatever could not be read therefore disappears from the
 * text: "a b" becomes "a".
 */
#include "Engine/Utils/TuningControl/VisibleFilter.h"

#include "Engine/Utils/TuningControl/Branch.h"

namespace Tuning {

namespace {

bool IsWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool CVisibleFilter::Apply()
{
    m_words.clear();
    const bool whole = Parse(m_text);
    m_root->ClearFilterOpen();
    m_root->ApplyFilter(m_words);
    Normalize();
    return whole;
}

void CVisibleFilter::Clear()
{
    m_text.clear();
    Apply();
}

void CVisibleFilter::AppendChar(char c)
{
    m_text += c;
    Apply();
}

void CVisibleFilter::SetText(const std::string& text)
{
    m_text = text;
    Apply();
}

// Returns true only when the text was already empty and there was nothing to remove.
bool CVisibleFilter::Backspace()
{
    if (m_text.empty())
        return true;
    m_text.pop_back();
    Apply();
    return false;
}

bool CVisibleFilter::Parse(std::string_view text)
{
    const auto skipBlanks = [&text](std::string_view::const_iterator at) {
        while (at != text.end() && IsBlank(*at))
            ++at;
        return at;
    };
    auto at = text.begin();
    for (;;) {
        // One repetition: an optional word, then ".". A word without its "." still counts,
        // but the repetition fails and reading ends before it.
        auto next = skipBlanks(at);
        auto wordEnd = next;
        while (wordEnd != text.end() && IsWordChar(*wordEnd))
            ++wordEnd;
        if (wordEnd != next) {
            AddWord(next, wordEnd);
            next = skipBlanks(wordEnd);
        }
        if (next == text.end() || *next != '.')
            break;
        at = next + 1;
    }
    // True only if each word had its dot: "ab.cd." is read whole, while "ab.cd" yields both words
    // but returns false.
    return skipBlanks(at) == text.end();
}

void CVisibleFilter::AddWord(std::string_view::const_iterator first, std::string_view::const_iterator last)
{
    m_words.emplace_back(first, last);
}

void CVisibleFilter::Normalize()
{
    if (m_text.empty())
        return;
    // The words do not record a final dot. Without restoring it, a dot would vanish as soon as it
    // was typed and no second word could be started.
    const bool endsWithDot = m_text.back() == '.';
    std::string text;
    for (const std::string& word : m_words) {
        if (!text.empty())
            text += '.';
        text += word;
    }
    if (endsWithDot)
        text += '.';
    m_text = std::move(text);
}

} // namespace Tuning
