/*
 * Turns the text of one operand into parameter tokens. A Cursor moves over the text and supplies
 * columns for errors; ReadRegister resolves name, number and bracketed address against the
 * version's limits, and AppendRegister writes the result. ParseDestination adds a write mask,
 * ParseSource adds prefix, swizzle and suffix, and ParseDeclaredRegister reuses the destination
 * path but insists on a single token. Faults leave as AssemblyError, and tokens are appended only
 * after the whole operand has been read, so a refused operand leaves the caller's vector as it
 * was.
 */
#include "Platform/Shaders/ShaderAssemblerOperands.h"

#include <cctype>
#include <charconv>

namespace Platform::Assembler {
namespace {

using ShaderTokens::RegisterType;
using ShaderTokens::SourceModifier;

char Lower(char c)
{
    // The cast matters: passing a negative char to std::tolower is undefined, and characters
    // beyond ASCII can be negative.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Reads an operand left to right and knows the column of every character.
class Cursor {
public:
    // The cursor keeps a view, so the operand text must outlive it.
    Cursor(std::string_view text, int column) : m_text(text), m_column(column) {}

    bool AtEnd() { return SkipBlanks(), m_pos >= m_text.size(); }
    char Peek() { return SkipBlanks(), m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    // Unlike Peek, this does not step over blanks, which lets ReadRegister refuse a gap between a
    // register name and its number.
    char PeekRaw() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    char Next() { return m_pos < m_text.size() ? m_text[m_pos++] : '\0'; }
    // Blanks are skipped even when the character does not match, so a failed Accept can still move
    // the cursor.
    bool Accept(char c)
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    int Column() const { return m_column + static_cast<int>(m_pos); }
    std::string_view Rest() const { return m_text.substr(m_pos); }

    // Stops at a blank without skipping it and returns an empty string when nothing matches;
    // callers check for that.
    std::string ReadWhile(bool (*predicate)(char))
    {
        std::string word;
        while (m_pos < m_text.size() && predicate(m_text[m_pos]))
            word += m_text[m_pos++];
        return word;
    }

    [[noreturn]] void Fail(std::string text) const { throw AssemblyError{Column(), std::move(text)}; }

private:
    // Only the space character counts as blank here; a tab would be treated as operand text.
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
    }

    std::string_view m_text;
    int m_column;
    size_t m_pos = 0;
};

// For a numbered register the fixed number is 0 and acts as the starting value for the number or
// offset read later. For the others it picks one register within the type: "opos", "ofog" and
// "opts" share RastOut with the numbers 0, 1 and 2.
struct RegisterName {
    std::string_view name; // lower case
    RegisterType type;
    bool numbered;     // takes a register number
    DWORD fixedNumber; // the number of an unnumbered register
};

constexpr RegisterName kRegisterNames[] = {
    {"r", RegisterType::Temp, true, 0},           {"v", RegisterType::Input, true, 0},
    {"c", RegisterType::Const, true, 0},          {"a", RegisterType::Address, true, 0},
    {"t", RegisterType::Texture, true, 0},        {"opos", RegisterType::RastOut, false, 0},
    {"ofog", RegisterType::RastOut, false, 1},    {"opts", RegisterType::RastOut, false, 2},
    {"od", RegisterType::AttrOut, true, 0},       {"ot", RegisterType::TexCrdOut, true, 0},
    {"o", RegisterType::Output, true, 0},         {"oc", RegisterType::ColorOut, true, 0},
    {"odepth", RegisterType::DepthOut, false, 0}, {"s", RegisterType::Sampler, true, 0},
    {"i", RegisterType::ConstInt, true, 0},       {"b", RegisterType::ConstBool, true, 0},
    {"al", RegisterType::Loop, false, 0},         {"p", RegisterType::Predicate, true, 0},
    {"l", RegisterType::Label, true, 0},          {"vpos", RegisterType::MiscType, false, 0},
    {"vface", RegisterType::MiscType, false, 1},
};

// How many registers of a kind the version has; 0 when it has none. "a" and "t" share
// a type number and are told apart by the shader kind.
DWORD RegisterCount(std::string_view name, const ShaderVersion& v)
{
    // The count is an exclusive limit: with 12 registers "r11" is the last one accepted. Names
    // missing from the branch of the shader kind end at 0, which ReadRegister reports as not
    // available, so "a" fails in a pixel shader and "t" in a vertex shader.
    const int l = v.level;
    if (v.pixel) {
        if (name == "r")
            return l < 14 ? 2 : l == 14 ? 6 : l == 20 ? 12 : 32;
        if (name == "v")
            return l < 30 ? 2 : 10;
        if (name == "c")
            return l < 20 ? 8 : l < 30 ? 32 : 224;
        if (name == "t")
            return l < 14 ? 4 : l == 14 ? 6 : l < 30 ? 8 : 0;
        if (name == "s")
            return l >= 20 ? 16 : 0;
        if (name == "oc")
            return l >= 20 ? 4 : 0;
        if (name == "odepth")
            return l >= 20 ? 1 : 0;
        if (name == "i" || name == "b")
            return l >= 21 ? 16 : 0;
        if (name == "p")
            return l >= 21 ? 1 : 0;
        if (name == "l")
            return l >= 21 ? 2048 : 0;
        if (name == "al" || name == "vpos" || name == "vface")
            return l >= 30 ? 1 : 0;
        return 0;
    }
    if (name == "r")
        return l < 21 ? 12 : 32;
    if (name == "v")
        return 16;
    // This is four banks of 2048, matching the split into Const to Const4 in ReadRegister. Raising
    // it would make the bank index there run past its array.
    if (name == "c")
        return 8192;
    if (name == "a")
        return 1;
    if (name == "opos" || name == "ofog" || name == "opts")
        return l < 30 ? 1 : 0;
    if (name == "od")
        return l < 30 ? 2 : 0;
    if (name == "ot")
        return l < 30 ? 8 : 0;
    if (name == "o")
        return l >= 30 ? 12 : 0;
    if (name == "s")
        return l >= 30 ? 4 : 0;
    if (name == "i" || name == "b")
        return l >= 20 ? 16 : 0;
    if (name == "al")
        return l >= 20 ? 1 : 0;
    if (name == "l")
        return l >= 20 ? 2048 : 0;
    if (name == "p")
        return l >= 21 ? 1 : 0;
    return 0;
}

DWORD ReadNumber(Cursor& cursor)
{
    // Taken before the digits are consumed, so the error points at the start of the number.
    const int column = cursor.Column();
    const std::string digits = cursor.ReadWhile(IsDigit);
    DWORD value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses a missing number, one that overflows a DWORD and anything above 0xFFFFFF (16777215).
    // The limit of the register kind is checked later by ReadRegister.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFF)
        throw AssemblyError{column, "register number expected"};
    return value;
}

// Position and color letters map to the same indices, so they may be mixed. The result is -1 for
// everything else, including the '\0' that Next gives at the end of the text.
int ComponentIndex(char c)
{
    switch (Lower(c)) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

struct Register {
    RegisterType type;
    DWORD number;
    bool relative = false;
    DWORD addressToken = 0; // when relative in shader model 2.0 and later
};

// "a0.x" or "aL" inside brackets.
DWORD ReadAddressRegister(Cursor& cursor, const ShaderVersion& version)
{
    // Accepts "a0" in vertex shaders and "aL" from level 20 on. The result is a complete source
    // token for the address register, which AppendRegister places after the main token.
    const int column = cursor.Column();
    std::string name = cursor.ReadWhile(IsAlpha);
    for (char& c : name)
        c = Lower(c);
    RegisterType type;
    if (name == "a" && !version.pixel) {
        if (ReadNumber(cursor) != 0)
            throw AssemblyError{column, "only a0 can address registers"};
        type = RegisterType::Address;
    } else if (name == "al" && version.level >= 20) {
        type = RegisterType::Loop;
    } else {
        throw AssemblyError{column, "address register expected"};
    }
    // Without a component letter the x component is used.
    int component = 0;
    if (cursor.Accept('.')) {
        component = ComponentIndex(cursor.Next());
        if (component < 0)
            cursor.Fail("address component expected");
    }
    // Below level 20 no address token is emitted, so there is nowhere to store another component.
    if (version.level < 20 && component != 0)
        throw AssemblyError{column, "relative addressing uses a0.x in " + VersionName(version)};
    // Copies the two-bit component into all four swizzle fields: 0x55 is 01010101 in binary, so z
    // (2) gives 0xAA, which reads z in each field.
    const DWORD replicated = static_cast<DWORD>(component) * 0x55u;
    return ShaderTokens::RegisterBits(type, 0) | (replicated << ShaderTokens::SwizzleShift);
}

// "[a0.x + 4]", "[4 + a0.x]", "[aL]", "[12]"; the cursor stands after "[".
void ReadRelativeAddress(Cursor& cursor, const ShaderVersion& version, Register& reg)
{
    // Sums the numeric terms into reg.number and takes at most one address register, in either
    // order. "c4[a0.x + 3]" starts from 4 and ends as number 7 with the relative flag set.
    bool haveAddress = false;
    for (bool first = true;; first = false) {
        bool negative = false;
        // The first term has no sign and cannot be "]", so empty brackets end in the "address
        // register expected" error.
        if (!first) {
            if (cursor.Accept(']'))
                return;
            if (cursor.Accept('-'))
                negative = true;
            else if (!cursor.Accept('+'))
                cursor.Fail("'+' or ']' expected in relative address");
        }
        if (IsDigit(cursor.Peek())) {
            const int column = cursor.Column();
            const DWORD offset = ReadNumber(cursor);
            // Checked before the subtraction because DWORD is unsigned and would wrap. The
            // comparison is with the sum so far: "c[5 - 3]" gives 2, but "c[a0.x - 4]" fails since
            // the sum is still 0.
            if (negative && offset > reg.number)
                throw AssemblyError{column, "register index below zero"};
            reg.number = negative ? reg.number - offset : reg.number + offset;
            continue;
        }
        // An address register can be added once and cannot be subtracted.
        if (negative || haveAddress)
            cursor.Fail("register offset expected");
        reg.addressToken = ReadAddressRegister(cursor, version);
        reg.relative = true;
        haveAddress = true;
    }
}

Register ReadRegister(Cursor& cursor, const ShaderVersion& version)
{
    const int column = cursor.Column();
    // Reading letters alone splits "oT3" into "oT" and the number 3. Lowering the name afterwards
    // makes it match the table and RegisterCount, which both hold lower-case names.
    std::string name = cursor.ReadWhile(IsAlpha);
    for (char& c : name)
        c = Lower(c);
    const RegisterName* entry = nullptr;
    for (const RegisterName& candidate : kRegisterNames)
        if (candidate.name == name)
            entry = &candidate;
    if (entry == nullptr)
        throw AssemblyError{column, name.empty() ? "register expected" : "unknown register '" + name + "'"};

    const DWORD count = RegisterCount(name, version);
    if (count == 0)
        throw AssemblyError{column, "register '" + name + "' is not available in " + VersionName(version)};

    Register reg{entry->type, entry->fixedNumber};
    if (entry->numbered) {
        // The number may be left out only for "c", "v" and "o", and only when a bracket follows
        // directly; the offset then counts from 0.
        if (IsDigit(cursor.PeekRaw()))
            reg.number = ReadNumber(cursor);
        else if (cursor.PeekRaw() != '[' || (name != "c" && name != "v" && name != "o"))
            throw AssemblyError{column, "register number expected after '" + name + "'"};
    }
    // For numbered registers blanks before the bracket are accepted, as in "c4 [a0.x]".
    if (cursor.PeekRaw() == '[' || (cursor.Peek() == '[' && entry->numbered)) {
        cursor.Accept('[');
        ReadRelativeAddress(cursor, version, reg);
    }
    // Runs after the bracket offsets are added, so it covers the final number. For a relative
    // operand that is only the constant part; the address register's value is not known here.
    if (entry->numbered && reg.number >= count)
        throw AssemblyError{column, "register " + name + std::to_string(reg.number) + " is out of range in " +
                                        VersionName(version)};
    // The token stores constants in banks of 2048. For "c5000", 5000 / 2048 is 2, so entry 1
    // (Const3) is chosen and the number becomes 904. This must follow the range check, which works
    // on the full number.
    if (reg.type == RegisterType::Const && reg.number >= 2048) {
        constexpr RegisterType kHighBanks[] = {RegisterType::Const2, RegisterType::Const3,
                                               RegisterType::Const4};
        reg.type = kHighBanks[reg.number / 2048 - 1];
        reg.number %= 2048;
    }
    return reg;
}

// The extra bits must already be shifted into place.
void AppendRegister(const Register& reg, DWORD bits, const ShaderVersion& version, std::vector<DWORD>& tokens)
{
    DWORD token = ShaderTokens::RegisterBits(reg.type, reg.number) | bits;
    if (reg.relative)
        token |= ShaderTokens::RelativeAddressing;
    tokens.push_back(token);
    // The address token has to come directly after its register token. Below level 20 the relative
    // flag stands alone.
    if (reg.relative && version.level >= 20)
        tokens.push_back(reg.addressToken);
}

DWORD ReadWriteMask(Cursor& cursor)
{
    const int column = cursor.Column();
    const std::string letters = cursor.ReadWhile(IsAlpha);
    DWORD mask = 0;
    // Starting at -1 lets one comparison reject unknown letters (-1), repeats and wrong order.
    // "xz" gives 1 | 4 = 5, while "zx" fails at x because 0 is not above 2.
    int last = -1;
    for (char c : letters) {
        const int index = ComponentIndex(c);
        if (index <= last)
            throw AssemblyError{column, "invalid write mask '" + letters + "'"};
        mask |= 1u << index;
        last = index;
    }
    if (mask == 0)
        throw AssemblyError{column, "write mask expected"};
    return mask << ShaderTokens::WriteMaskShift;
}

DWORD ReadSwizzle(Cursor& cursor)
{
    const int column = cursor.Column();
    const std::string letters = cursor.ReadWhile(IsAlpha);
    if (letters.empty() || letters.size() > 4)
        throw AssemblyError{column, "invalid swizzle '" + letters + "'"};
    DWORD swizzle = 0;
    int index = 0;
    // The last letter given fills the remaining fields. "xy" becomes x, y, y, y, that is 0 + 4 +
    // 16 + 64 = 0x54.
    for (size_t i = 0; i < 4; ++i) {
        if (i < letters.size()) {
            index = ComponentIndex(letters[i]);
            if (index < 0)
                throw AssemblyError{column, "invalid swizzle '" + letters + "'"};
        }
        swizzle |= static_cast<DWORD>(index) << (2 * i);
    }
    return swizzle << ShaderTokens::SwizzleShift;
}

bool IsSuffixChar(char c)
{
    return IsAlpha(c) || IsDigit(c);
}

// A "_bias", "_bx2", "_x2", "_dz"/"_db", "_dw"/"_da" or "_abs" suffix combined with the prefix.
SourceModifier CombineModifier(std::string_view suffix, SourceModifier prefix, int column)
{
    const bool negate = prefix == SourceModifier::Negate;
    // Only a minus sign can be merged with a suffix, because a token holds a single modifier
    // value; "!" and "1-" already use it up.
    if (prefix != SourceModifier::None && !negate)
        throw AssemblyError{column, "modifier '_" + std::string(suffix) + "' cannot follow this prefix"};
    if (suffix == "bias")
        return negate ? SourceModifier::BiasNegate : SourceModifier::Bias;
    if (suffix == "bx2")
        return negate ? SourceModifier::SignNegate : SourceModifier::Sign;
    if (suffix == "x2")
        return negate ? SourceModifier::X2Negate : SourceModifier::X2;
    if (suffix == "abs")
        return negate ? SourceModifier::AbsNegate : SourceModifier::Abs;
    // The divide modifiers have no negated form, so "-r0_dz" falls through to the error at the
    // end.
    if (!negate && (suffix == "dz" || suffix == "db"))
        return SourceModifier::DivideByZ;
    if (!negate && (suffix == "dw" || suffix == "da"))
        return SourceModifier::DivideByW;
    throw AssemblyError{column, "unknown source modifier '_" + std::string(suffix) + "'"};
}

void ExpectEnd(Cursor& cursor)
{
    if (!cursor.AtEnd())
        cursor.Fail("unexpected '" + std::string(cursor.Rest()) + "'");
}

} // namespace

std::string VersionName(const ShaderVersion& version)
{
    // Level 14 gives "1_4" and level 30 gives "3_0"; level 21 is written "2_x".
    const int minor = version.level % 10;
    return std::string(version.pixel ? "ps_" : "vs_") + std::to_string(version.level / 10) + "_" +
           (version.level == 21 ? std::string("x") : std::to_string(minor));
}

void ParseDestination(std::string_view text, int column, const ShaderVersion& version, DWORD resultModifiers,
                      std::vector<DWORD>& tokens)
{
    Cursor cursor(text, column);
    const Register reg = ReadRegister(cursor, version);
    // Of all versions, only vertex shaders from level 30 on may write through a relative address.
    if (reg.relative && (version.pixel || version.level < 30))
        throw AssemblyError{column, "relative addressing of a destination needs vs_3_0"};
    DWORD mask = ShaderTokens::WriteMaskAll;
    if (cursor.Accept('.'))
        mask = ReadWriteMask(cursor);
    // Trailing text is refused before the token is appended.
    ExpectEnd(cursor);
    // The result modifiers are merged unchanged, so the caller passes them in token position.
    AppendRegister(reg, mask | resultModifiers, version, tokens);
}

void ParseSource(std::string_view text, int column, const ShaderVersion& version, std::vector<DWORD>& tokens)
{
    Cursor cursor(text, column);
    SourceModifier modifier = SourceModifier::None;
    if (cursor.Accept('-')) {
        modifier = SourceModifier::Negate;
    } else if (cursor.Accept('!')) {
        // A prefix is recorded first and may be replaced below, when CombineModifier merges it
        // with a suffix.
        modifier = SourceModifier::Not;
    } else if (cursor.Peek() == '1') {
        // No register name begins with a digit, so a leading 1 can only open the complement form
        // "1-r0".
        cursor.Next();
        if (!cursor.Accept('-'))
            cursor.Fail("'-' expected after '1'");
        modifier = SourceModifier::Complement;
    }
    const Register reg = ReadRegister(cursor, version);
    DWORD swizzle = ShaderTokens::SwizzleIdentity;
    bool haveSwizzle = false, haveSuffix = false;
    // Swizzle and suffix may come in either order, at most one of each: "r0.x_bias" and
    // "r0_bias.x" give the same token.
    while (!cursor.AtEnd()) {
        // Taken before Accept moves the cursor, so an error names the part from its first
        // character. Subtracting the start column turns it back into an offset in the text.
        const int partColumn = cursor.Column();
        if (cursor.Accept('.') && !haveSwizzle) {
            swizzle = ReadSwizzle(cursor);
            haveSwizzle = true;
        } else if (cursor.PeekRaw() == '_' && !haveSuffix) {
            cursor.Next();
            std::string suffix = cursor.ReadWhile(IsSuffixChar);
            for (char& c : suffix)
                c = Lower(c);
            modifier = CombineModifier(suffix, modifier, partColumn);
            haveSuffix = true;
        } else {
            throw AssemblyError{partColumn,
                                "unexpected '" + std::string(text.substr(partColumn - column)) + "'"};
        }
    }
    const DWORD bits = swizzle | (static_cast<DWORD>(modifier) << ShaderTokens::SourceModifierShift);
    AppendRegister(reg, bits, version, tokens);
}

DWORD ParseDeclaredRegister(std::string_view text, int column, const ShaderVersion& version,
                            DWORD resultModifiers)
{
    // A local vector collects the result because at vertex level 30 ParseDestination allows a
    // relative address and appends a second token. That case is refused here, leaving exactly one
    // token to return.
    std::vector<DWORD> tokens;
    ParseDestination(text, column, version, resultModifiers, tokens);
    if (tokens.size() != 1 || (tokens[0] & ShaderTokens::RelativeAddressing) != 0)
        throw AssemblyError{column, "a declared register cannot be addressed relatively"};
    return tokens[0];
}

} // namespace Platform::Assembler
