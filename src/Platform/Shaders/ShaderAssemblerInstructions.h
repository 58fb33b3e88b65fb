// The instruction set of the assembler: which mnemonic means which opcode, how many
// operands it takes and in which shader versions it exists.
#pragma once

#include "Platform/Shaders/ShaderTokens.h"

#include <optional>
#include <string_view>

namespace Platform::Assembler {

// A shader version as the assembler compares it: major * 10 + minor, "2_x" counting as 21.
struct ShaderVersion {
    bool pixel = false;
    int level = 0;
    DWORD token = 0;
};

enum class OperandKind {
    Registers,   // dst and src registers
    Declaration, // dcl: the usage or texture type comes from the mnemonic
    FloatValues, // def: a register, then four floats
    IntValues,   // defi: a register, then four integers
    BoolValue,   // defb: a register, then one boolean
    Phase,       // ps.1.4 phase marker
};

struct InstructionInfo {
    std::string_view name;
    ShaderTokens::Opcode opcode;
    int destinations;
    int sources;
    int vsMin, vsMax; // 0: not in vertex shaders
    int psMin, psMax; // 0: not in pixel shaders
    DWORD controls = 0;
    OperandKind kind = OperandKind::Registers;
    bool comparison = false; // takes a _gt/_lt/... suffix
};

enum class LookupFailure { UnknownName, NotInVersion };

struct InstructionLookup {
    const InstructionInfo* info = nullptr;
    LookupFailure failure = LookupFailure::UnknownName;
};

// `name` is the lower-case mnemonic without suffixes.
InstructionLookup FindInstruction(std::string_view name, const ShaderVersion& version);

} // namespace Platform::Assembler
