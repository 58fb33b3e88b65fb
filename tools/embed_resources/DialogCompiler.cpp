/*
 * Compiles the script text of one DIALOG or DIALOGEX statement into the binary dialog template
 * that Windows defines. Tokenize cuts the text into tokens with line numbers, Parser turns them
 * into a Dialog with its Controls by looking one token ahead, and WriteHeader and WriteControl lay
 * that out through a Writer. CompileDialog runs these steps in order and settles the font style
 * between parsing and writing, since the header's layout depends on it. Errors found by the
 * grammar are thrown by Fail with a line number.
 */
#include "DialogCompiler.h"

#include "Platform/Windows/DialogStyles.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace EmbedResources {

namespace {

using namespace Platform::DialogStyles;

// Serves in two places: as the second word of an extended template, and before a class given as an
// atom instead of a name.
constexpr uint16_t kOrdinalMarker = 0xFFFF;
constexpr uint16_t kExtendedVersion = 1;
constexpr uint16_t kFontWeightNormal = 400;
constexpr uint8_t kDefaultCharset = 1;

enum class TokenKind { Word, Number, Text, Comma, Bar, End };

struct Token {
    TokenKind kind;
    std::string text;
    int64_t number = 0;
    int line = 0;
};

[[noreturn]] void Fail(int line, const std::string& reason)
{
    throw std::runtime_error("line " + std::to_string(line) + ": " + reason);
}

// Expects `at` on the opening quote and leaves it just past the closing one. A text has to close
// on its own line: a bare newline or the end of the input is an error.
std::string ReadQuoted(const std::string& text, size_t& at, int line)
{
    std::string value;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') { // "" is one quote
                value += '"';
                ++at;
                continue;
            }
            ++at;
            return value;
        }
        if (c == '\\' && at + 1 < text.size()) {
            const char next = text[++at];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            continue;
        }
        if (c == '\n')
            break;
        value += c;
    }
    Fail(line, "unterminated text");
}

// Splits the whole script before parsing starts. The list ends with an End token carrying the last
// line number, which lets the parser peek without a bounds check.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n')
            ++line;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            // Stops on the newline rather than after it, so that the next round counts the line.
            at = text.find('\n', at);
            at = at == std::string::npos ? text.size() : at;
        } else if (c == ',' || c == '|') {
            tokens.push_back({c == ',' ? TokenKind::Comma : TokenKind::Bar, std::string(1, c), 0, line});
            ++at;
        } else if (c == '"') {
            tokens.push_back({TokenKind::Text, ReadQuoted(text, at, line), 0, line});
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            size_t used = 0;
            // Base 0 lets the prefix choose the notation: 0x50 is 80, 010 is 8 and 10 is 10. The
            // minus sign belongs to the number, as there is no subtraction in this grammar.
            const int64_t value = std::stoll(text.substr(at), &used, 0);
            tokens.push_back({TokenKind::Number, text.substr(at, used), value, line});
            at += used;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = at;
            while (at < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
                ++at;
            tokens.push_back({TokenKind::Word, text.substr(start, at - start), 0, line});
        } else {
            Fail(line, std::string("unexpected character '") + c + "'");
        }
    }
    tokens.push_back({TokenKind::End, "", 0, line});
    return tokens;
}

struct Control {
    std::u16string text;
    uint32_t id = 0;
    std::string className;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    // Empty until a FONT statement is read, which is how CompileDialog tells whether there was
    // one.
    std::optional<uint16_t> pointSize;
    std::u16string fontName;
    std::vector<Control> controls;
};

std::u16string ToUtf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The lead byte tells how many continuation bytes follow, and the mask below keeps its
        // payload bits: 0x1F, 0x0F or 0x07 for one, two or three. The bytes E2 82 AC give 2, then
        // 0x82, then 0x20AC, the euro sign.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 1; i <= extra && at + i < utf8.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        at += static_cast<size_t>(extra) + 1;
        if (code >= 0x10000) {
            // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, whose
            // upper bits give 0xD83D and whose lower ten give 0xDE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// A recursive-descent parser over the token list. Each method consumes exactly the tokens of its
// part and throws through Fail on a mismatch, so a Dialog is returned only when the whole text
// fits the grammar.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    Dialog Parse()
    {
        Dialog dialog;
        const std::string kind = Word();
        if (kind != "DIALOG" && kind != "DIALOGEX")
            Fail(Peek().line, "expected DIALOG or DIALOGEX");
        dialog.extended = kind == "DIALOGEX";
        dialog.x = Short();
        Comma();
        dialog.y = Short();
        Comma();
        dialog.cx = Short();
        Comma();
        dialog.cy = Short();
        // Options may come in any order before BEGIN. If BEGIN is missing, Word fails at the End
        // token, so the loop cannot run on.
        for (std::string word = Word(); word != "BEGIN"; word = Word())
            ParseOption(dialog, word);
        // END is only peeked at here, because otherwise the word has to go to ParseControl as the
        // start of a statement.
        while (!(Peek().kind == TokenKind::Word && Peek().text == "END"))
            dialog.controls.push_back(ParseControl(Word()));
        Next();
        if (Peek().kind != TokenKind::End)
            Fail(Peek().line, "text after END");
        return dialog;
    }

private:
    std::vector<Token> m_tokens;
    size_t m_at = 0;

    const Token& Peek() const { return m_tokens[m_at]; }
    // Stays on the End token instead of moving past it, which keeps m_at a valid index. The
    // reference points into m_tokens, which does not change during parsing.
    const Token& Next()
    {
        const Token& token = m_tokens[m_at];
        if (token.kind != TokenKind::End)
            ++m_at;
        return token;
    }
    const Token& Expect(TokenKind kind, const char* what)
    {
        if (Peek().kind != kind)
            Fail(Peek().line, std::string("expected ") + what + ", found '" + Peek().text + "'");
        return Next();
    }
    std::string Word() { return Expect(TokenKind::Word, "a word").text; }
    std::string Text() { return Expect(TokenKind::Text, "a quoted text").text; }
    void Comma() { Expect(TokenKind::Comma, "','"); }
    bool TakeComma()
    {
        if (Peek().kind != TokenKind::Comma)
            return false;
        Next();
        return true;
    }
    // Keeps the low 16 bits of the number, the width of a coordinate in the template; no range is
    // checked.
    int16_t Short() { return static_cast<int16_t>(Expect(TokenKind::Number, "a number").number); }

    uint32_t Id()
    {
        // Ids are cut to 16 bits, so -1 becomes 65535 in both template forms, even though the
        // extended one stores 32 bits.
        if (Peek().kind == TokenKind::Number)
            return static_cast<uint32_t>(Next().number) & 0xFFFF;
        const Token& word = Expect(TokenKind::Word, "an id");
        const auto named = std::find_if(kIdNames.begin(), kIdNames.end(),
                                        [&](const StyleName& id) { return id.name == word.text; });
        if (named == kIdNames.end())
            Fail(word.line, "unknown id " + word.text);
        return named->value;
    }

    uint32_t StyleTerm()
    {
        // A number is taken as raw style bits, so a style without an entry in kStyleNames can
        // still be written, for instance in hexadecimal.
        if (Peek().kind == TokenKind::Number)
            return static_cast<uint32_t>(Next().number);
        const Token& word = Expect(TokenKind::Word, "a style");
        const auto named = std::find_if(kStyleNames.begin(), kStyleNames.end(),
                                        [&](const StyleName& style) { return style.name == word.text; });
        if (named == kStyleNames.end())
            Fail(word.line, "unknown style " + word.text);
        return named->value;
    }

    // "A | B | NOT C": the bits to add and the bits to take away from the defaults.
    uint32_t Styles(uint32_t defaults)
    {
        // Terms apply from left to right on top of the defaults. A PUSHBUTTON with "NOT
        // WS_TABSTOP" loses that bit and keeps the rest, and a later term can set again what an
        // earlier NOT cleared.
        uint32_t style = defaults;
        do {
            if (Peek().kind == TokenKind::Word && Peek().text == "NOT") {
                Next();
                style &= ~StyleTerm();
            } else {
                style |= StyleTerm();
            }
        } while (Peek().kind == TokenKind::Bar && (Next(), true));
        return style;
    }

    void ParseOption(Dialog& dialog, const std::string& word)
    {
        if (word == "STYLE") {
            // Starts from zero, so a second STYLE statement replaces the first instead of adding
            // to it.
            dialog.style = Styles(0);
        } else if (word == "EXSTYLE") {
            dialog.exStyle = Styles(0);
        } else if (word == "CAPTION") {
            dialog.caption = ToUtf16(Text());
        } else if (word == "FONT") {
            dialog.pointSize = static_cast<uint16_t>(Short());
            Comma();
            dialog.fontName = ToUtf16(Text());
            while (TakeComma())
                Next(); // weight, italic and character set: the defaults serve
        } else {
            Fail(Peek().line, "unknown dialog option " + word);
        }
    }

    void Rectangle(Control& control)
    {
        control.x = Short();
        Comma();
        control.y = Short();
        Comma();
        control.cx = Short();
        Comma();
        control.cy = Short();
    }

    // The optional ", style[, extended style]" after a statement's rectangle.
    void OptionalStyles(Control& control)
    {
        if (TakeComma())
            control.style = Styles(control.style);
        if (TakeComma())
            control.exStyle = Styles(0);
    }

    // Handles two statement shapes. CONTROL spells everything out as text, id, class, style,
    // rectangle and an optional extended style. The short forms take class and default style from
    // kStatements and read an optional text, id and rectangle, then optional styles. To support
    // another short form, add a row to the table.
    Control ParseControl(const std::string& word)
    {
        struct Statement {
            std::string_view word;
            std::string_view className;
            uint32_t style;
            // False for COMBOBOX, whose statement begins directly with the id; its text stays
            // empty.
            bool hasText;
        };
        static constexpr Statement kStatements[] = {
            {"PUSHBUTTON", WC_BUTTONA, BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", WC_BUTTONA, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"AUTOCHECKBOX", WC_BUTTONA, BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"GROUPBOX", WC_BUTTONA, BS_GROUPBOX, true},
            {"LTEXT", WC_STATICA, SS_LEFT | WS_GROUP, true},
            {"CTEXT", WC_STATICA, SS_CENTER | WS_GROUP, true},
            {"RTEXT", WC_STATICA, SS_RIGHT | WS_GROUP, true},
            {"COMBOBOX", WC_COMBOBOXA, CBS_SIMPLE | WS_TABSTOP, false},
        };
        Control control;
        // Every control starts as a visible child. These bits are part of the defaults handed to
        // Styles, so a script can still take them off with NOT.
        const uint32_t always = kChild | kVisible;
        if (word == "CONTROL") {
            control.text = ToUtf16(Text());
            Comma();
            control.id = Id();
            Comma();
            control.className = Text();
            Comma();
            control.style = Styles(always);
            Comma();
            Rectangle(control);
            if (TakeComma())
                control.exStyle = Styles(0);
            return control;
        }
        const auto statement = std::find_if(std::begin(kStatements), std::end(kStatements),
                                            [&](const Statement& s) { return s.word == word; });
        if (statement == std::end(kStatements))
            Fail(Peek().line, "unknown control statement " + word);
        control.className = statement->className;
        control.style = statement->style | always;
        if (statement->hasText) {
            control.text = ToUtf16(Text());
            Comma();
        }
        control.id = Id();
        Comma();
        Rectangle(control);
        OptionalStyles(control);
        return control;
    }
};

// Collects the template's bytes in little-endian order whatever the host's byte order. Its
// positions count from the template's start, which AlignToDouble relies on, so one Writer serves
// one template.
class Writer {
public:
    void Word(uint16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    // Low word first: 0x12345678 is stored as 78 56 34 12.
    void Double(uint32_t value)
    {
        Word(static_cast<uint16_t>(value));
        Word(static_cast<uint16_t>(value >> 16));
    }
    void Byte(uint8_t value) { m_bytes.push_back(value); }
    // Stores UTF-16 units and a closing zero word; an empty text is therefore a single zero word,
    // not nothing.
    void Text(const std::u16string& text)
    {
        for (char16_t c : text)
            Word(c);
        Word(0);
    }
    void AlignToDouble()
    {
        // Pads with zeros to the next multiple of four: 46 bytes become 48, and 48 stay as they
        // are.
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    void Rectangle(int16_t x, int16_t y, int16_t cx, int16_t cy)
    {
        for (int16_t value : {x, y, cx, cy})
            Word(static_cast<uint16_t>(value));
    }
    // Known classes are written as the marker and their atom, other names as text. The comparison
    // ignores case and takes both lengths into account, so a mere prefix of a known name does not
    // match.
    void ClassName(const std::string& name)
    {
        const auto atom = std::find_if(kClassAtoms.begin(), kClassAtoms.end(), [&](const ClassAtom& known) {
            return std::equal(known.name.begin(), known.name.end(), name.begin(), name.end(),
                              [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        });
        if (atom != kClassAtoms.end()) {
            Word(kOrdinalMarker);
            Word(atom->atom);
        } else {
            Text(ToUtf16(name));
        }
    }
    // Moves the bytes out, so this is the last call on a Writer.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// The two forms differ in more than the leading version and marker: the extended one has a help id
// and puts the extended style before the style, the plain one the other way round.
void WriteHeader(Writer& out, const Dialog& dialog)
{
    if (dialog.extended) {
        out.Word(kExtendedVersion);
        out.Word(kOrdinalMarker);
        out.Double(0); // help id
        out.Double(dialog.exStyle);
        out.Double(dialog.style);
    } else {
        out.Double(dialog.style);
        out.Double(dialog.exStyle);
    }
    out.Word(static_cast<uint16_t>(dialog.controls.size()));
    out.Rectangle(dialog.x, dialog.y, dialog.cx, dialog.cy);
    out.Word(0); // no menu
    out.Word(0); // the dialog class
    out.Text(dialog.caption);
    // A reader of the template expects the font fields exactly when this bit is set, so the bit
    // and the fields must go together. Weight, italic and character set exist only in the extended
    // form.
    if (dialog.style & DS_SETFONT) {
        out.Word(dialog.pointSize.value_or(8));
        if (dialog.extended) {
            out.Word(kFontWeightNormal);
            out.Byte(0); // not italic
            out.Byte(kDefaultCharset);
        }
        out.Text(dialog.fontName);
    }
}

void WriteControl(Writer& out, const Control& control, bool extended)
{
    // Each control has to start on a four-byte boundary. The texts before it vary in length, so
    // the padding is none or two bytes; the last control gets none after it.
    out.AlignToDouble();
    if (extended) {
        out.Double(0); // help id
        out.Double(control.exStyle);
        out.Double(control.style);
    } else {
        out.Double(control.style);
        out.Double(control.exStyle);
    }
    out.Rectangle(control.x, control.y, control.cx, control.cy);
    // The id is 32 bits wide in the extended form and 16 in the plain one; the wrong width would
    // shift every field after it.
    if (extended)
        out.Double(control.id);
    else
        out.Word(static_cast<uint16_t>(control.id));
    out.ClassName(control.className);
    out.Text(control.text);
    out.Word(0); // no creation data
}

} // namespace

std::vector<uint8_t> CompileDialog(const std::string& text)
{
    Dialog dialog = Parser(Tokenize(text)).Parse();
    // Has to come before the flag is derived from FONT below, as the two cases could not be told
    // apart afterwards. It also means that WriteHeader's fallback size of 8 is not used on this
    // path.
    if (!dialog.pointSize && (dialog.style & DS_SETFONT))
        Fail(1, "DS_SETFONT without a FONT");
    // As the resource compiler does, a FONT statement implies its style.
    if (dialog.pointSize)
        dialog.style |= DS_SETFONT;
    Writer out;
    WriteHeader(out, dialog);
    for (const Control& control : dialog.controls)
        WriteControl(out, control, dialog.extended);
    return out.Take();
}

} // namespace EmbedResources
