// Decoding a token stream into instructions for the translator. Every read is
// checked against the stream's length.
#include "Platform/Shaders/ShaderTranslatorDetail.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Platform::Translation {

namespace {

using ShaderTokens::ParameterBit;

// Turns a shader token stream into a list of Instruction records and throws Refusal when the
// stream is malformed. DecodeInstructions settles version and level first, then walks the stream:
// OperandCount measures an instruction, and DecodeOperands picks it apart through a Reader
// confined to those tokens. Measuring has to come first, since it gives the Reader its end and the
// walk its next position.
bool KnownOpcode(DWORD op)
{
    return op <= static_cast<DWORD>(Opcode::DefI) ||
           (op >= static_cast<DWORD>(Opcode::TexCoord) && op <= static_cast<DWORD>(Opcode::BreakP) &&
            op != 75) ||
           op == static_cast<DWORD>(Opcode::Phase);
}

// Texkill falls under the default, so its operand is decoded as a destination and TextureOp reads
// it from there.
bool HasDestination(Opcode op)
{
    switch (op) {
    case Opcode::Nop:
    case Opcode::Call:
    case Opcode::CallNz:
    case Opcode::Loop:
    case Opcode::Ret:
    case Opcode::EndLoop:
    case Opcode::Label:
    case Opcode::Rep:
    case Opcode::EndRep:
    case Opcode::If:
    case Opcode::IfC:
    case Opcode::Else:
    case Opcode::EndIf:
    case Opcode::Break:
    case Opcode::BreakC:
    case Opcode::BreakP:
    case Opcode::Phase:
        return false;
    default:
        return true;
    }
}

// Cursor over one instruction's tokens, up to but not including `end`. It does not know the
// stream's length, so the caller checks `end` against it first.
class Reader {
public:
    Reader(const DWORD* tokens, size_t end, size_t at) : m_tokens(tokens), m_end(end), m_at(at) {}
    bool Done() const { return m_at >= m_end; }
    DWORD Next()
    {
        if (m_at >= m_end)
            throw Refusal{"an instruction is cut short"};
        return m_tokens[m_at++];
    }
    Param NextParam(bool relativeTokens)
    {
        Param param;
        param.token = Next();
        if ((param.token & ParameterBit) == 0)
            throw Refusal{"an operand token is malformed"};
        // A relative operand takes a second token from shader model 2 on. In 1.x the flag comes
        // without one, and reading it would swallow the next operand.
        if (relativeTokens && (param.token & ShaderTokens::RelativeAddressing) != 0) {
            param.address = Next();
            param.hasAddress = true;
        }
        return param;
    }

private:
    const DWORD* m_tokens;
    size_t m_end;
    size_t m_at;
};

// Tokens after the instruction token that belong to it.
size_t OperandCount(const DWORD* tokens, size_t count, size_t at, int major, Opcode op)
{
    const DWORD token = tokens[at];
    if (major >= 2)
        return (token >> ShaderTokens::InstructionLengthShift) & 0xF;
    // Def is counted by hand, a destination and four values: raw float bits such as 0x3F800000 for
    // 1.0 have the top bit clear, so the scan below would stop at them.
    if (op == Opcode::Def)
        return 5;
    size_t n = 0;
    while (at + 1 + n < count && (tokens[at + 1 + n] & ParameterBit) != 0)
        ++n;
    return n;
}

Instruction DecodeOperands(Opcode op, DWORD token, Reader reader, int major)
{
    Instruction ins;
    ins.op = op;
    ins.token = token;
    switch (op) {
    case Opcode::Dcl:
        ins.values[0] = reader.Next();
        ins.hasDest = true;
        ins.dest = reader.NextParam(false);
        return ins;
    case Opcode::Def:
    case Opcode::DefI:
        ins.hasDest = true;
        ins.dest = reader.NextParam(false);
        for (DWORD& value : ins.values)
            value = reader.Next();
        return ins;
    case Opcode::DefB:
        ins.hasDest = true;
        ins.dest = reader.NextParam(false);
        ins.values[0] = reader.Next();
        return ins;
    default:
        break;
    }
    const bool relativeTokens = major >= 2;
    if (HasDestination(op)) {
        ins.hasDest = true;
        ins.dest = reader.NextParam(relativeTokens);
    }
    // The predicate sits between destination and sources, so it has to be taken before the loop
    // collects what is left.
    if ((token & ShaderTokens::InstructionPredicated) != 0 && major >= 2) {
        ins.predicated = true;
        ins.predicate = reader.NextParam(false);
    }
    while (!reader.Done())
        ins.sources.push_back(reader.NextParam(relativeTokens));
    if (ins.sources.size() > 4)
        throw Refusal{"an instruction has too many operands"};
    return ins;
}

} // namespace

DWORD RegisterNumber(DWORD token)
{
    return token & ShaderTokens::RegisterNumberMask;
}

std::string FloatLiteral(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char text[48];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "uintBitsToFloat(0x%08Xu)", static_cast<unsigned>(bits));
        return text;
    }
    // Nine significant digits bring a float back exactly. 1 prints as "1", an int in GLSL, and
    // becomes "1.0"; 1e+10 has its exponent and stays.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    if (literal.find_first_of(".e") == std::string::npos)
        literal += ".0";
    return literal;
}

std::vector<Instruction> DecodeInstructions(const DWORD* tokens, size_t count, bool& pixel, int& level)
{
    if (tokens == nullptr || count == 0)
        throw Refusal{"the code is empty"};
    const DWORD version = tokens[0];
    if ((version & 0xFFFF0000u) != ShaderTokens::VertexVersionPrefix &&
        (version & 0xFFFF0000u) != ShaderTokens::PixelVersionPrefix)
        throw Refusal{"the version token is unknown"};
    pixel = (version & 0xFFFF0000u) == ShaderTokens::PixelVersionPrefix;
    const int major = static_cast<int>((version >> 8) & 0xFF);
    const int minor = static_cast<int>(version & 0xFF);
    // Minor versions are capped at 4 for major 1 and at 1 above it: 1.4 gives 14, 2.0 gives 20 and
    // 2.255 gives 21. 3.1 gives 31 and is refused below.
    level = major * 10 + std::min(minor, 1 + (major < 2 ? 3 : 0));
    if (pixel ? (level < 10 || level > 30) : (level < 11 || level > 30))
        throw Refusal{"shader version " + std::to_string(major) + "." + std::to_string(minor) +
                      " is not supported"};
    if (pixel && level == 10)
        level = 11; // ps.1.0 runs as ps.1.1

    std::vector<Instruction> instructions;
    size_t at = 1;
    while (true) {
        if (at >= count)
            throw Refusal{"the code has no end token"};
        const DWORD token = tokens[at];
        const DWORD opcode = token & 0xFFFF;
        if (opcode == static_cast<DWORD>(Opcode::End))
            return instructions;
        // Comment data can hold any bits, even those of an end token, so it is jumped as a block.
        // A length past the stream ends in the refusal above.
        if (opcode == static_cast<DWORD>(Opcode::Comment)) {
            at += 1 + ShaderTokens::CommentLength(token);
            continue;
        }
        if ((token & ParameterBit) != 0 || !KnownOpcode(opcode))
            throw Refusal{"unknown opcode " + std::to_string(opcode)};
        const auto op = static_cast<Opcode>(opcode);
        const size_t operands = op == Opcode::Phase ? 0 : OperandCount(tokens, count, at, major, op);
        // From model 2 on the length comes from the token itself, and def's is fixed, so either
        // can overrun the stream.
        if (at + 1 + operands > count)
            throw Refusal{"an instruction is cut short"};
        instructions.push_back(DecodeOperands(op, token, Reader(tokens, at + 1 + operands, at + 1), major));
        at += 1 + operands;
    }
}

} // namespace Platform::Translation
