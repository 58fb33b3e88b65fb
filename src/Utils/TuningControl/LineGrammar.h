// The grammar of one tuning-file line. Every element skips white space before it; an
// element that fails leaves the position where it was. Actions of the loader run as
// soon as their element is recognized and are not undone when the line fails later.
#pragma once

#include "LineScanner.h"

#include <string_view>

namespace Tuning {

class CStructLoader;

class CLineGrammar {
public:
    // The name under which the end check reports unrecognized text.
    static constexpr const char* kPositionName = "Get";
    static constexpr const char* kEndMessage = "Error: Expected command or object tag";

    CLineGrammar(std::string_view text, CStructLoader& loader) : m_scanner(text), m_loader(loader) {}

    // Whether the line is one of the kinds of lines (text after it may remain).
    bool ParseLine();

private:
    bool ParameterLine();
    bool ExpansionLine();
    bool SelectionLine();
    bool CommentLine();

    bool DottedName();
    bool FullName();
    bool Values();
    bool Range();
    bool TypeOrPrecision();
    bool NamedValue();
    void EndCheck();

    bool Literal(std::string_view literal);
    bool NamePart(std::string_view& part);
    bool Identifier(std::string_view& identifier);
    bool Number(double& value);
    bool Integer(int32_t& value);

    CLineScanner m_scanner;
    CStructLoader& m_loader;
};

} // namespace Tuning
