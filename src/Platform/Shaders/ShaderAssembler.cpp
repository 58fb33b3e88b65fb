/*
 * Turns Direct3D 9 assembler text into a token stream, or into a list of messages.
 * AssembleShaderText runs the preprocessor, then hands its lines to the Assembler class, which
 * takes the first as the version and each later one as an instruction. The version decides which
 * instructions, modifiers and declarations are accepted, so it must be parsed before anything
 * else. A mnemonic is split at its underscores into a base name and suffixes, its operands at
 * commas, and the pieces become one instruction token followed by its parameters. Helpers throw
 * AssemblyError with a column; Run catches it, adds the line number and goes on, so one pass can
 * report several bad lines.
 */
#include "Platform/Shaders/ShaderAssembler.h"

#include "Platform/Shaders/ShaderAssemblerInstructions.h"
#include "Platform/Shaders/ShaderAssemblerOperands.h"
#include "Platform/Shaders/ShaderAssemblerSource.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

namespace Platform {

// Line and column are printed as given, so callers must already have made them 1-based.
std::string FormatShaderError(int line, int column, std::string_view text)
{
    return "(" + std::to_string(line) + "," + std::to_string(column) + "): error: " + std::string(text);
}

namespace Assembler {
namespace {

using ShaderTokens::Opcode;

// The count includes preprocessor errors, since Run appends to the same list; it is tested before
// each line, not within one.
constexpr size_t kMaxErrors = 100;

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 127 can be.
char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string ToLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

// One operand as written between commas, with the column of its first character.
struct OperandText {
    std::string_view text;
    int column;
};

// Cuts the operand text at commas and trims spaces, keeping the column of each piece for messages.
// For "mov r0, c1" the rest is " r0, c1" at column 4, so r0 gets 4 + 0 + 1 = 5 and c1 gets 4 + 4 +
// 1 = 9. The pieces are views into the caller's line and must not outlive it.
std::vector<OperandText> SplitOperands(std::string_view rest, int column)
{
    std::vector<OperandText> operands;
    size_t start = 0;
    // Running to i == size() closes the last operand, which has no comma after it.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != ',')
            continue;
        std::string_view part = rest.substr(start, i - start);
        size_t lead = 0;
        while (lead < part.size() && part[lead] == ' ')
            ++lead;
        // Stopping at lead keeps an all-blank piece from going negative: it ends up as an empty
        // operand.
        size_t length = part.size();
        while (length > lead && part[length - 1] == ' ')
            --length;
        operands.push_back({part.substr(lead, length - lead), column + static_cast<int>(start + lead)});
        start = i + 1;
    }
    // Blank text still yields one empty piece; dropping it lets an instruction without operands
    // count zero. In "r0," the second, empty piece stays, so Operands can report it.
    if (operands.size() == 1 && operands[0].text.empty())
        operands.clear();
    return operands;
}

// "vs.1.1", "vs_2_x", "ps.1.4", "ps_3_0", any case.
std::optional<ShaderVersion> ParseVersion(std::string_view statement)
{
    // The result holds two encodings: level, the major times ten plus a minor, which the version
    // checks here compare, and token, which goes into the stream.
    const std::string text = ToLower(statement);
    // The minimum of six characters makes the fixed indices 2 to 4 and the substr(5) below valid.
    if (text.size() < 6 || (text.compare(0, 2, "vs") != 0 && text.compare(0, 2, "ps") != 0))
        return std::nullopt;
    const char separator = text[2];
    // Both separators must match, so "vs.1_1" is refused.
    if ((separator != '.' && separator != '_') || text[4] != separator)
        return std::nullopt;
    const bool pixel = text[0] == 'p';
    const char major = text[3];
    const std::string minor = text.substr(5);
    ShaderVersion version{pixel, 0, 0};
    // Computed before major is known to be a digit; the branches below return nullopt for anything
    // but 1, 2 or 3, so a bad value never reaches the token.
    DWORD tokenMajor = static_cast<DWORD>(major - '0');
    DWORD tokenMinor = 0;
    if (major == '1' && minor.size() == 1 && minor[0] >= '0' && minor[0] <= '4') {
        const int m = minor[0] - '0';
        // Vertex shaders have 1.1 as their sole 1.x version, while pixel shaders take 1.0 to 1.4.
        if (!pixel && m != 1)
            return std::nullopt;
        // ps.1.0 is ps.1.1 for Direct3D 9.
        version.level = 10 + (pixel && m == 0 ? 1 : m);
        tokenMinor = static_cast<DWORD>(version.level - 10);
    } else if ((major == '2' || major == '3') && minor == "0") {
        version.level = (major - '0') * 10;
    } else if (major == '2' && minor == "x") {
        version.level = 21;
        tokenMinor = 1;
    } else if ((major == '2' || major == '3') && minor == "sw") {
        // The software versions share the levels of 2.x and 3.0 and differ in the token alone:
        // "ps_2_sw" gets level 21 with minor 0xFF, "ps_2_x" level 21 with minor 1.
        version.level = major == '2' ? 21 : 30;
        tokenMinor = 0xFF;
    } else {
        return std::nullopt;
    }
    version.token = ShaderTokens::VersionToken(pixel, tokenMajor, tokenMinor);
    return version;
}

// Collected from the suffixes of one mnemonic. The result bits go to the register parsers, the
// comparison into the instruction token.
struct Modifiers {
    DWORD result = 0; // saturate, partial precision, centroid, shift scale
    std::optional<ShaderTokens::Comparison> comparison;
};

// Expects lower case, which holds because Instruction lowers the whole mnemonic first.
std::optional<ShaderTokens::Comparison> ComparisonFromSuffix(std::string_view suffix)
{
    using ShaderTokens::Comparison;
    if (suffix == "gt")
        return Comparison::Gt;
    if (suffix == "eq")
        return Comparison::Eq;
    if (suffix == "ge")
        return Comparison::Ge;
    if (suffix == "lt")
        return Comparison::Lt;
    if (suffix == "ne")
        return Comparison::Ne;
    if (suffix == "le")
        return Comparison::Le;
    return std::nullopt;
}

// "if_gt" and "break_gt" are written like "if" and "break" with a comparison, but are
// instructions of their own (ifc, breakc); the others keep the name before the first '_'.
std::string ComparingForm(const std::string& mnemonic)
{
    // Without an underscore find gives npos and substr returns the whole name. "if_gt" becomes
    // "ifc"; a suffix that is no comparison leaves "if" as it is.
    const size_t underscore = mnemonic.find('_');
    std::string base = mnemonic.substr(0, underscore);
    if ((base == "if" || base == "break") && underscore != std::string::npos) {
        const size_t end = mnemonic.find('_', underscore + 1);
        // When no second underscore follows, end is npos and the length is huge; substr clips it
        // to the end of the name.
        if (ComparisonFromSuffix(std::string_view(mnemonic).substr(underscore + 1, end - underscore - 1)))
            base += 'c';
    }
    return base;
}

// The divisions are negative shifts in four-bit two's complement: d2 is 15 for -1, d4 is 14 for
// -2, d8 is 13 for -3.
std::optional<DWORD> ShiftFromSuffix(std::string_view suffix)
{
    constexpr std::pair<std::string_view, DWORD> kShifts[] = {{"x2", 1},  {"x4", 2},  {"x8", 3},
                                                              {"d2", 15}, {"d4", 14}, {"d8", 13}};
    for (const auto& [name, value] : kShifts)
        if (suffix == name)
            return value << ShaderTokens::ShiftScaleShift;
    return std::nullopt;
}

// Reads one modifier suffix of an instruction; false when it is none of them.
bool ApplyModifier(std::string_view suffix, const InstructionInfo& info, const ShaderVersion& version,
                   Modifiers& modifiers)
{
    // Each suffix is tied to what the version can express: _pp and _centroid need level 20 or
    // more, shift scales a pixel shader below 20. A comparison counts only for instructions whose
    // table entry asks for one, so "add_gt" falls through to false.
    if (suffix == "sat")
        modifiers.result |= ShaderTokens::ResultSaturate;
    else if (suffix == "pp" && version.level >= 20)
        modifiers.result |= ShaderTokens::ResultPartialPrecision;
    else if (suffix == "centroid" && version.level >= 20)
        modifiers.result |= ShaderTokens::ResultCentroid;
    else if (auto shift = ShiftFromSuffix(suffix); shift && version.pixel && version.level < 20)
        modifiers.result |= *shift;
    else if (auto comparison = ComparisonFromSuffix(suffix); comparison && info.comparison)
        modifiers.comparison = comparison;
    else
        return false;
    return true;
}

// The usage names of dcl, in D3DDECLUSAGE order.
constexpr std::string_view kUsageNames[] = {
    "position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
    "binormal", "tessfactor",  "positiont",    "color",  "fog",   "depth",    "sample"};

// The declaration token of "dcl_<usage><index>", "dcl_2d" and friends; plain "dcl" gives
// the bare token that pixel shader 2.0 uses for t# and v#.
std::optional<DWORD> DeclarationFromSuffix(std::string_view suffix)
{
    using ShaderTokens::TextureType;
    // CheckDeclaration tells a texture type from a usage by these type bits being nonzero.
    const auto textureToken = [](TextureType type) {
        return ShaderTokens::ParameterBit | (static_cast<DWORD>(type) << ShaderTokens::DclTextureTypeShift);
    };
    if (suffix == "2d")
        return textureToken(TextureType::Texture2D);
    if (suffix == "cube")
        return textureToken(TextureType::Cube);
    if (suffix == "volume")
        return textureToken(TextureType::Volume);
    // The position in kUsageNames is the usage value itself, so the order of that table must not
    // change. "texcoord3" matches entry 5 and leaves "3" as its index; with no digits the index is
    // 0.
    for (size_t usage = 0; usage < std::size(kUsageNames); ++usage) {
        const std::string_view name = kUsageNames[usage];
        if (suffix.substr(0, name.size()) != name)
            continue;
        const std::string_view digits = suffix.substr(name.size());
        DWORD index = 0;
        if (!digits.empty()) {
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // Goes on to the next name instead of failing, because one name can begin another:
            // "positiont" first matches "position" with "t" left over, and is found later under
            // its own entry. Indices above 15 match nothing.
            if (ec != std::errc() || end != digits.data() + digits.size() || index > 15)
                continue;
        }
        return ShaderTokens::ParameterBit | static_cast<DWORD>(usage) |
               (index << ShaderTokens::DclUsageIndexShift);
    }
    return std::nullopt;
}

// Returns the bit pattern of the float, as the stream stores constants: "0.5f" gives 0x3F000000.
// The trailing f and leading plus are stripped because std::from_chars would not consume them.
DWORD ParseFloatValue(const OperandText& operand)
{
    std::string_view text = operand.text;
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the end of the text refuses trailing characters such as "1.0abc"; values out of
    // range for a float fail through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw AssemblyError{operand.column, "number expected, found '" + std::string(operand.text) + "'"};
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Decimal only: "0x10" stops at the x and is refused, as is 2147483648, which overflows int32_t.
// Negative values keep their two's complement bits, so -1 gives 0xFFFFFFFF.
DWORD ParseIntValue(const OperandText& operand)
{
    std::string_view text = operand.text;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw AssemblyError{operand.column, "integer expected, found '" + std::string(operand.text) + "'"};
    return static_cast<DWORD>(value);
}

// Accepts four spellings, the words in any case; another number such as 2 is an error, not true.
DWORD ParseBoolValue(const OperandText& operand)
{
    const std::string text = ToLower(operand.text);
    if (text == "true" || text == "1")
        return 1;
    if (text == "false" || text == "0")
        return 0;
    throw AssemblyError{operand.column, "true or false expected, found '" + std::string(operand.text) + "'"};
}

// Holds the state of one assembly: the version, the tokens so far and whether phase was seen. Use
// a new object for each shader, since Run moves the tokens out and resets nothing.
class Assembler {
public:
    // Keeps a reference, so the list must outlive the object. It may already hold preprocessor
    // errors.
    explicit Assembler(std::vector<std::string>& errors) : m_errors(errors) {}

    // A line that throws adds one message and no tokens, because Statement and Instruction append
    // to m_tokens after their last check. The lines after it can therefore still be read normally.
    std::vector<DWORD> Run(const std::vector<SourceLine>& lines)
    {
        for (const SourceLine& line : lines) {
            if (m_errors.size() >= kMaxErrors)
                break;
            try {
                Statement(line);
            } catch (const AssemblyError& error) {
                m_errors.push_back(FormatShaderError(line.number, error.column, error.text));
                if (!m_version)
                    break; // without a version no line can be read
            }
        }
        // Reached with an empty list when there were no lines at all; a wrong version line has
        // already reported itself, and preprocessor errors make this message needless.
        if (!m_version && m_errors.empty())
            m_errors.push_back(
                FormatShaderError(1, 1, "shader version expected (vs.1.1 .. vs.3.0, ps.1.0 .. ps.3.0)"));
        // Added even after errors; the caller then drops the whole stream.
        m_tokens.push_back(ShaderTokens::EndToken);
        return std::move(m_tokens);
    }

private:
    // Reads the prefixes of a line, co-issue or predicate, and passes the remainder to
    // Instruction. The line must hold something other than spaces, as pos is used as an index
    // straight away.
    void Statement(const SourceLine& line)
    {
        const std::string& text = line.text;
        size_t pos = text.find_first_not_of(' ');
        const int column = static_cast<int>(pos) + 1;
        if (!m_version) {
            const size_t end = text.find_last_not_of(' ') + 1;
            m_version = ParseVersion(std::string_view(text).substr(pos, end - pos));
            if (!m_version)
                throw AssemblyError{column,
                                    "shader version expected (vs.1.1 .. vs.3.0, ps.1.0 .. ps.3.0), found '" +
                                        text.substr(pos, end - pos) + "'"};
            m_tokens.push_back(m_version->token);
            return;
        }
        DWORD flags = 0;
        std::vector<DWORD> predicate;
        // Co-issue needs a level below 20 and a predicate 21 or more, so no line can carry both.
        if (text[pos] == '+') {
            if (!m_version->pixel || m_version->level >= 20)
                throw AssemblyError{column, "co-issue '+' needs a pixel shader 1.x"};
            flags |= ShaderTokens::InstructionCoIssue;
            pos = text.find_first_not_of(' ', pos + 1);
        }
        if (pos != std::string::npos && text[pos] == '(') {
            const size_t close = text.find(')', pos);
            if (close == std::string::npos || m_version->level < 21)
                throw AssemblyError{static_cast<int>(pos) + 1,
                                    "predicate '(p0)' needs shader model 2.x or 3.0"};
            // The column is pos + 2: one for the parenthesis, one to make it 1-based. In "(p0) add
            // r0, r1, r2" pos is 0 and p0 is at column 2.
            ParseSource(std::string_view(text).substr(pos + 1, close - pos - 1), static_cast<int>(pos) + 2,
                        *m_version, predicate);
            if (ShaderTokens::RegisterTypeOf(predicate[0]) != ShaderTokens::RegisterType::Predicate)
                throw AssemblyError{static_cast<int>(pos) + 2, "predicate register p0 expected"};
            flags |= ShaderTokens::InstructionPredicated;
            pos = text.find_first_not_of(' ', close + 1);
        }
        // Catches a line that ends after its '+' or its predicate.
        if (pos == std::string::npos)
            throw AssemblyError{static_cast<int>(text.size()) + 1, "instruction expected"};
        Instruction(std::string_view(text).substr(pos), static_cast<int>(pos) + 1, flags, predicate);
    }

    // Handles one instruction in order: name, suffixes, operands, then the token. Nothing is
    // appended until all of it has parsed.
    void Instruction(std::string_view text, int column, DWORD flags, const std::vector<DWORD>& predicate)
    {
        size_t nameEnd = 0;
        while (nameEnd < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_'))
            ++nameEnd;
        const std::string mnemonic = ToLower(text.substr(0, nameEnd));
        if (mnemonic.empty())
            throw AssemblyError{column, "instruction expected, found '" + std::string(text) + "'"};
        // The lookup needs the comparing form, since if and ifc are separate instructions; the
        // suffix loop below still walks the original mnemonic.
        const std::string base = ComparingForm(mnemonic);
        const InstructionLookup lookup = FindInstruction(base, *m_version);
        if (lookup.info == nullptr)
            throw AssemblyError{column, lookup.failure == LookupFailure::NotInVersion
                                            ? "instruction '" + base + "' is not supported in " +
                                                  VersionName(*m_version)
                                            : "unknown instruction '" + base + "'"};
        const InstructionInfo& info = *lookup.info;

        Modifiers modifiers;
        std::optional<DWORD> declaration;
        // start stands on an underscore and end on the next one or the end of the name; std::min
        // turns npos into the size, so a name without suffixes skips the loop.
        for (size_t start = std::min(mnemonic.find('_'), mnemonic.size()); start < mnemonic.size();) {
            const size_t end = std::min(mnemonic.find('_', start + 1), mnemonic.size());
            const std::string suffix = mnemonic.substr(start + 1, end - start - 1);
            start = end;
            // The first suffix that names a usage or texture type is the declaration; others are
            // tried as modifiers. "dcl_texcoord0_centroid" thus gives a usage and a result
            // modifier.
            if (info.kind == OperandKind::Declaration && !declaration) {
                declaration = DeclarationFromSuffix(suffix);
                if (declaration)
                    continue;
            }
            if (!ApplyModifier(suffix, info, *m_version, modifiers))
                throw AssemblyError{column + static_cast<int>(start - suffix.size() - 1),
                                    "invalid modifier '_" + suffix + "' for '" + base + "'"};
        }
        if (info.comparison && !modifiers.comparison)
            throw AssemblyError{column, "'" + base + "' needs a comparison (_gt, _ge, _lt, _le, _eq, _ne)"};
        if (info.opcode == Opcode::Phase) {
            if (m_phaseSeen)
                throw AssemblyError{column, "only one phase is allowed"};
            m_phaseSeen = true;
        }

        std::vector<OperandText> operands =
            SplitOperands(text.substr(nameEnd), column + static_cast<int>(nameEnd));
        std::vector<DWORD> parameters = Operands(info, operands, modifiers.result, declaration, column);
        // The predicate sits right after the destination token, or first when there is no
        // destination: "(p0) add r0, r1, r2" is stored as r0, p0, r1, r2.
        if (!predicate.empty())
            parameters.insert(parameters.begin() + (info.destinations > 0 ? 1 : 0), predicate.begin(),
                              predicate.end());

        DWORD token = static_cast<DWORD>(info.opcode) | info.controls | flags;
        if (modifiers.comparison)
            token |= static_cast<DWORD>(*modifiers.comparison) << ShaderTokens::ComparisonShift;
        // From level 20 the token carries the number of parameter tokens after it, so this must
        // follow the predicate's insertion. The predicated add above counts 4 when each operand
        // takes one token.
        if (m_version->level >= 20 && info.opcode != Opcode::Phase)
            token |= static_cast<DWORD>(parameters.size()) << ShaderTokens::InstructionLengthShift;
        m_tokens.push_back(token);
        m_tokens.insert(m_tokens.end(), parameters.begin(), parameters.end());
    }

    // Checks the operand count, then encodes the operands by the kind of instruction. Returns the
    // parameter tokens without the instruction token or the predicate.
    std::vector<DWORD> Operands(const InstructionInfo& info, const std::vector<OperandText>& operands,
                                DWORD resultModifiers, std::optional<DWORD> declaration, int column)
    {
        // The table's counts do not cover the literal values of constant definitions: a register
        // and four numbers make 5, a register and one bool make 2.
        size_t expected = static_cast<size_t>(info.destinations + info.sources);
        if (info.kind == OperandKind::FloatValues || info.kind == OperandKind::IntValues)
            expected = 5;
        else if (info.kind == OperandKind::BoolValue)
            expected = 2;
        if (operands.size() != expected) {
            // With too many operands the message points at the first surplus one, with too few at
            // the instruction.
            const int where = operands.size() > expected ? operands[expected].column : column;
            throw AssemblyError{where, "'" + std::string(info.name) + "' takes " + std::to_string(expected) +
                                           " operand(s), found " + std::to_string(operands.size())};
        }
        for (const OperandText& operand : operands)
            if (operand.text.empty())
                throw AssemblyError{operand.column, "operand expected"};

        std::vector<DWORD> tokens;
        switch (info.kind) {
        case OperandKind::Phase:
            break;
        case OperandKind::Declaration: {
            const DWORD reg =
                ParseDeclaredRegister(operands[0].text, operands[0].column, *m_version, resultModifiers);
            // Must follow the parsing of the register, whose type decides which suffix is
            // required.
            CheckDeclaration(declaration, ShaderTokens::RegisterTypeOf(reg), column);
            // A plain "dcl" has no usage or type, so its first token is the bare parameter bit.
            tokens.push_back(declaration.value_or(ShaderTokens::ParameterBit));
            tokens.push_back(reg);
            break;
        }
        case OperandKind::FloatValues:
        case OperandKind::IntValues:
        case OperandKind::BoolValue:
            tokens.push_back(ParseDeclaredRegister(operands[0].text, operands[0].column, *m_version, 0));
            for (size_t i = 1; i < operands.size(); ++i)
                tokens.push_back(info.kind == OperandKind::FloatValues ? ParseFloatValue(operands[i])
                                 : info.kind == OperandKind::IntValues ? ParseIntValue(operands[i])
                                                                       : ParseBoolValue(operands[i]));
            break;
        case OperandKind::Registers:
            for (size_t i = 0; i < operands.size(); ++i) {
                // Destinations are written first in the text, so the index alone tells them from
                // sources. The modifiers of the mnemonic go to the destination.
                if (static_cast<int>(i) < info.destinations)
                    ParseDestination(operands[i].text, operands[i].column, *m_version, resultModifiers,
                                     tokens);
                else
                    ParseSource(operands[i].text, operands[i].column, *m_version, tokens);
            }
            // Result modifiers are stored with a destination, so without one they would be lost
            // silently.
            if (info.destinations == 0 && resultModifiers != 0)
                throw AssemblyError{column, "'" + std::string(info.name) + "' takes no result modifier"};
            break;
        }
        return tokens;
    }

    // Samplers take a texture type, vertex shader registers and pixel shader 3.0 inputs a
    // usage; other pixel shader registers take neither.
    void CheckDeclaration(std::optional<DWORD> declaration, ShaderTokens::RegisterType type, int column) const
    {
        using ShaderTokens::RegisterType;
        // Nonzero type bits mean a texture type; a suffix without them must be a usage, even
        // "position", whose value is 0.
        const bool textureType =
            declaration && (*declaration >> ShaderTokens::DclTextureTypeShift & 0xF) != 0;
        const bool usage = declaration && !textureType;
        // So "dcl_texcoord0 v7" is right in ps_3_0, while in ps_2_0 the same register takes a
        // plain "dcl".
        const bool needsUsage = !m_version->pixel || (m_version->level >= 30 && type == RegisterType::Input);
        if (type == RegisterType::Sampler) {
            if (!textureType)
                throw AssemblyError{column, "a sampler declaration needs _2d, _cube or _volume"};
        } else if (textureType) {
            throw AssemblyError{column, "only samplers take a texture type"};
        } else if (needsUsage && !usage) {
            throw AssemblyError{column, "this declaration needs a usage such as _position or _texcoord0"};
        } else if (!needsUsage && usage) {
            throw AssemblyError{column, "this register takes no usage in " + VersionName(*m_version)};
        }
    }

    std::vector<std::string>& m_errors;
    std::vector<DWORD> m_tokens;
    // Empty until the first line parses; the other methods dereference it unchecked and rely on
    // Statement having set it.
    std::optional<ShaderVersion> m_version;
    bool m_phaseSeen = false;
};

} // namespace
} // namespace Assembler

// Exactly one of tokens and errors is filled, because Run puts at least the version and end tokens
// into a stream without errors.
AssembledShader AssembleShaderText(std::string_view source, const std::vector<ShaderMacro>& macros)
{
    Assembler::PreprocessedSource preprocessed = Assembler::PreprocessSource(source, macros);
    AssembledShader result;
    result.errors = std::move(preprocessed.errors);
    // Bound to result.errors after the move above, so preprocessor messages come first and those
    // of the assembler follow in the same list.
    Assembler::Assembler assembler(result.errors);
    std::vector<DWORD> tokens = assembler.Run(preprocessed.lines);
    // A single error, from either stage, discards the whole stream, so callers never see a partial
    // shader.
    if (result.errors.empty())
        result.tokens = std::move(tokens);
    return result;
}

} // namespace Platform
