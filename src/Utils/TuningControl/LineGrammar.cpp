/*
 * Recognizes one line of a tuning file by recursive descent and passes what it finds to the
 * loader. ParseLine tries the kinds of line in turn; each is built from smaller parts, which read
 * their lexemes through the shared m_scanner. To go back, the scanner position is saved and
 * restored, which resets the place in the text but not the loader. The loader calls that finish a
 * line, such as CommitLine, come only after its kind has matched.
 */
#include "LineGrammar.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/StructLoader.h"

namespace Tuning {

namespace {

// Runs an element after skipping white space; when it fails, the position goes back to
// where it was before the skip.
template <typename Element> bool Lexeme(CLineScanner& scanner, Element element)
{
    const CTextPosition start = scanner.Position();
    scanner.SkipWhiteSpace();
    if (element())
        return true;
    scanner.Restore(start);
    return false;
}

// An optional or repeated part: on failure the position goes back to its start.
template <typename Part> bool Attempt(CLineScanner& scanner, Part part)
{
    const CTextPosition start = scanner.Position();
    if (part())
        return true;
    scanner.Restore(start);
    return false;
}

} // namespace

bool CLineGrammar::ParseLine()
{
    const CTextPosition start = m_scanner.Position();
    if (ParameterLine()) {
        m_loader.CommitLine();
        return true;
    }
    m_scanner.Restore(start);
    if (ExpansionLine()) {
        m_loader.ExpandLine();
        return true;
    }
    m_scanner.Restore(start);
    if (SelectionLine()) {
        m_loader.SetSelection();
        return true;
    }
    m_scanner.Restore(start);
    return CommentLine();
}

bool CLineGrammar::ParameterLine()
{
    if (Literal("#"))
        m_loader.SetUnused();
    if (!FullName() || !Values())
        return false;
    double step = 0.0;
    // Values goes on only after a ';', so a number without one is the step: "1; 2 0.5" gives the
    // values 1 and 2 and the step 0.5.
    if (Number(step))
        m_loader.SetStep(step);
    // These parts are optional but their order is fixed. If one starts and then fails, the
    // position returns to its start and EndCheck reports the text left there.
    Attempt(m_scanner, [&] { return Range(); });
    Attempt(m_scanner, [&] { return TypeOrPrecision(); });
    // The loop ends because each named value consumes at least its braces.
    while (Attempt(m_scanner, [&] { return NamedValue(); })) {
    }
    EndCheck();
    return true;
}

bool CLineGrammar::ExpansionLine()
{
    if (!Literal("%"))
        return false;
    m_loader.BeginName();
    return FullName();
}

bool CLineGrammar::SelectionLine()
{
    return Literal("(") && DottedName() && Literal(")");
}

bool CLineGrammar::CommentLine()
{
    m_scanner.SkipWhiteSpace();
    const char c = m_scanner.Peek();
    // Only the first character decides; a blank line is no comment and gives false.
    return !m_scanner.AtEnd() && (c == '\\' || c == '/' || c == ';');
}

bool CLineGrammar::DottedName()
{
    std::string_view part;
    if (!NamePart(part))
        return false;
    m_loader.AddNamePart(part);
    // Dot and part succeed or fail together: in "a.b." the last dot stays unread.
    while (Attempt(m_scanner, [&] { return Literal(".") && NamePart(part); }))
        m_loader.AddNamePart(part);
    return true;
}

bool CLineGrammar::FullName()
{
    if (!DottedName())
        return false;
    if (Literal("[]"))
        m_loader.SetArray();
    return true;
}

bool CLineGrammar::Values()
{
    double value = 0.0;
    // A first value written as inf is accepted and passed on as 0.
    if (Number(value))
        m_loader.AddValue(value);
    else if (Literal("inf"))
        m_loader.AddValue(0.0);
    else
        return false;
    while (Attempt(m_scanner, [&] { return Literal(";") && Number(value); }))
        m_loader.AddValue(value);
    return true;
}

bool CLineGrammar::Range()
{
    if (!Literal("<"))
        return false;
    // Either bound may be left out, but not the comma: "<, 5>" sets only the maximum.
    double bound = 0.0;
    if (Number(bound))
        m_loader.SetMin(bound);
    if (!Literal(","))
        return false;
    if (Number(bound))
        m_loader.SetMax(bound);
    return Literal(">");
}

bool CLineGrammar::TypeOrPrecision()
{
    if (!Literal("("))
        return false;
    std::string_view type;
    int32_t precision = 0;
    // An identifier cannot start with a digit or a sign, so "(int)" and "(-2)" are told apart by
    // their first character.
    if (Identifier(type))
        m_loader.SetType(type);
    else if (Integer(precision))
        m_loader.SetPrecision(precision);
    else
        return false;
    return Literal(")");
}

bool CLineGrammar::NamedValue()
{
    std::string_view name;
    double value = 0.0;
    if (!Literal("{") || !Identifier(name))
        return false;
    // The name goes to the loader before the value is read, so AddNamedValue always follows the
    // name it belongs to.
    m_loader.SetNamedValueName(name);
    if (!Literal("=") || !Number(value))
        return false;
    m_loader.AddNamedValue(value);
    return Literal("}");
}

// Only white space may follow a parameter line. Anything else is reported at the
// position after the last recognized element and left unconsumed; the line still counts.
void CLineGrammar::EndCheck()
{
    const CTextPosition start = m_scanner.Position();
    m_scanner.SkipWhiteSpace();
    if (!m_scanner.AtEnd())
        LogPrintf("%s : %s [Line: %u; Column: %u]\n", kPositionName, kEndMessage, start.line, start.column);
    m_scanner.Restore(start);
}

bool CLineGrammar::Literal(std::string_view literal)
{
    return Lexeme(m_scanner, [&] { return m_scanner.ReadLiteral(literal); });
}

bool CLineGrammar::NamePart(std::string_view& part)
{
    return Lexeme(m_scanner, [&] { return m_scanner.ReadNamePart(part); });
}

bool CLineGrammar::Identifier(std::string_view& identifier)
{
    return Lexeme(m_scanner, [&] { return m_scanner.ReadIdentifier(identifier); });
}

bool CLineGrammar::Number(double& value)
{
    return Lexeme(m_scanner, [&] { return m_scanner.ReadReal(value); });
}

bool CLineGrammar::Integer(int32_t& value)
{
    return Lexeme(m_scanner, [&] { return m_scanner.ReadInteger(value); });
}

} // namespace Tuning
