/*
 * Holds the constant instruction table of the assembler and picks the row that describes a
 * mnemonic in a given shader version. FindInstruction walks the table from the top, compares names
 * exactly and lets Covers test the row's version range for the shader kind at hand. The first row
 * that passes both tests is handed back as a pointer into the table. If none passes, the pointer
 * stays null and the failure value tells an unknown name from a known one that this version lacks.
 */
#include "Platform/Shaders/ShaderAssemblerInstructions.h"

#include <array>

namespace Platform::Assembler {
namespace {

using ShaderTokens::Opcode;
using ShaderTokens::TexLdBias;
using ShaderTokens::TexLdProject;
// Upper bound for a range that has no earlier end. Covers compares it like any other number, so a
// level above 30 would match no row until this value is raised.
constexpr int All = 30;
// Short name for the default operand kind. Rows such as "ifc" must write out the controls and the
// kind, because the comparison flag they set comes after both in InstructionInfo.
constexpr OperandKind Regs = OperandKind::Registers;

// Entries with one name but different operands per version follow each other;
// the first whose version range holds the shader wins.
constexpr std::array kInstructions = {
    InstructionInfo{"nop", Opcode::Nop, 0, 0, 11, All, 10, All},
    InstructionInfo{"mov", Opcode::Mov, 1, 1, 11, All, 10, All},
    InstructionInfo{"add", Opcode::Add, 1, 2, 11, All, 10, All},
    InstructionInfo{"sub", Opcode::Sub, 1, 2, 11, All, 10, All},
    InstructionInfo{"mad", Opcode::Mad, 1, 3, 11, All, 10, All},
    InstructionInfo{"mul", Opcode::Mul, 1, 2, 11, All, 10, All},
    InstructionInfo{"rcp", Opcode::Rcp, 1, 1, 11, All, 20, All},
    InstructionInfo{"rsq", Opcode::Rsq, 1, 1, 11, All, 20, All},
    InstructionInfo{"dp3", Opcode::Dp3, 1, 2, 11, All, 10, All},
    InstructionInfo{"dp4", Opcode::Dp4, 1, 2, 11, All, 12, All},
    InstructionInfo{"min", Opcode::Min, 1, 2, 11, All, 20, All},
    InstructionInfo{"max", Opcode::Max, 1, 2, 11, All, 20, All},
    InstructionInfo{"slt", Opcode::Slt, 1, 2, 11, All, 0, 0},
    InstructionInfo{"sge", Opcode::Sge, 1, 2, 11, All, 0, 0},
    InstructionInfo{"exp", Opcode::Exp, 1, 1, 11, All, 20, All},
    InstructionInfo{"log", Opcode::Log, 1, 1, 11, All, 20, All},
    InstructionInfo{"lit", Opcode::Lit, 1, 1, 11, All, 0, 0},
    InstructionInfo{"dst", Opcode::Dst, 1, 2, 11, All, 0, 0},
    InstructionInfo{"lrp", Opcode::Lrp, 1, 3, 20, All, 10, All},
    InstructionInfo{"frc", Opcode::Frc, 1, 1, 11, All, 20, All},
    InstructionInfo{"m4x4", Opcode::M4x4, 1, 2, 11, All, 20, All},
    InstructionInfo{"m4x3", Opcode::M4x3, 1, 2, 11, All, 20, All},
    InstructionInfo{"m3x4", Opcode::M3x4, 1, 2, 11, All, 20, All},
    InstructionInfo{"m3x3", Opcode::M3x3, 1, 2, 11, All, 20, All},
    InstructionInfo{"m3x2", Opcode::M3x2, 1, 2, 11, All, 20, All},
    InstructionInfo{"call", Opcode::Call, 0, 1, 20, All, 21, All},
    InstructionInfo{"callnz", Opcode::CallNz, 0, 2, 20, All, 21, All},
    InstructionInfo{"loop", Opcode::Loop, 0, 2, 20, All, 30, All},
    InstructionInfo{"ret", Opcode::Ret, 0, 0, 20, All, 21, All},
    InstructionInfo{"endloop", Opcode::EndLoop, 0, 0, 20, All, 30, All},
    InstructionInfo{"label", Opcode::Label, 0, 1, 20, All, 21, All},
    InstructionInfo{"dcl", Opcode::Dcl, 1, 0, 11, All, 20, All, 0, OperandKind::Declaration},
    InstructionInfo{"pow", Opcode::Pow, 1, 2, 20, All, 20, All},
    InstructionInfo{"crs", Opcode::Crs, 1, 2, 20, All, 20, All},
    InstructionInfo{"sgn", Opcode::Sgn, 1, 3, 20, All, 0, 0},
    InstructionInfo{"abs", Opcode::Abs, 1, 1, 20, All, 20, All},
    InstructionInfo{"nrm", Opcode::Nrm, 1, 1, 20, All, 20, All},
    InstructionInfo{"sincos", Opcode::SinCos, 1, 3, 20, 21, 20, 21},
    InstructionInfo{"sincos", Opcode::SinCos, 1, 1, 30, All, 30, All},
    InstructionInfo{"rep", Opcode::Rep, 0, 1, 20, All, 21, All},
    InstructionInfo{"endrep", Opcode::EndRep, 0, 0, 20, All, 21, All},
    InstructionInfo{"if", Opcode::If, 0, 1, 20, All, 21, All},
    InstructionInfo{"ifc", Opcode::IfC, 0, 2, 21, All, 21, All, 0, Regs, true},
    InstructionInfo{"else", Opcode::Else, 0, 0, 20, All, 21, All},
    InstructionInfo{"endif", Opcode::EndIf, 0, 0, 20, All, 21, All},
    InstructionInfo{"break", Opcode::Break, 0, 0, 21, All, 21, All},
    InstructionInfo{"breakc", Opcode::BreakC, 0, 2, 21, All, 21, All, 0, Regs, true},
    InstructionInfo{"breakp", Opcode::BreakP, 0, 1, 21, All, 21, All},
    InstructionInfo{"mova", Opcode::MovA, 1, 1, 20, All, 0, 0},
    InstructionInfo{"defb", Opcode::DefB, 1, 0, 20, All, 21, All, 0, OperandKind::BoolValue},
    InstructionInfo{"defi", Opcode::DefI, 1, 0, 20, All, 21, All, 0, OperandKind::IntValues},
    InstructionInfo{"def", Opcode::Def, 1, 0, 11, All, 10, All, 0, OperandKind::FloatValues},
    InstructionInfo{"texcoord", Opcode::TexCoord, 1, 0, 0, 0, 10, 13},
    InstructionInfo{"texcrd", Opcode::TexCoord, 1, 1, 0, 0, 14, 14},
    InstructionInfo{"texkill", Opcode::TexKill, 1, 0, 0, 0, 10, All},
    InstructionInfo{"tex", Opcode::Tex, 1, 0, 0, 0, 10, 13},
    InstructionInfo{"texld", Opcode::Tex, 1, 1, 0, 0, 14, 14},
    InstructionInfo{"texld", Opcode::Tex, 1, 2, 0, 0, 20, All},
    InstructionInfo{"texldp", Opcode::Tex, 1, 2, 0, 0, 20, All, TexLdProject},
    InstructionInfo{"texldb", Opcode::Tex, 1, 2, 0, 0, 20, All, TexLdBias},
    InstructionInfo{"texbem", Opcode::TexBem, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texbeml", Opcode::TexBemL, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texreg2ar", Opcode::TexReg2Ar, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texreg2gb", Opcode::TexReg2Gb, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texm3x2pad", Opcode::TexM3x2Pad, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texm3x2tex", Opcode::TexM3x2Tex, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texm3x3pad", Opcode::TexM3x3Pad, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texm3x3tex", Opcode::TexM3x3Tex, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"texm3x3spec", Opcode::TexM3x3Spec, 1, 2, 0, 0, 10, 13},
    InstructionInfo{"texm3x3vspec", Opcode::TexM3x3VSpec, 1, 1, 0, 0, 10, 13},
    InstructionInfo{"expp", Opcode::ExpP, 1, 1, 11, All, 0, 0},
    InstructionInfo{"logp", Opcode::LogP, 1, 1, 11, All, 0, 0},
    InstructionInfo{"cnd", Opcode::Cnd, 1, 3, 0, 0, 10, 14},
    InstructionInfo{"texreg2rgb", Opcode::TexReg2Rgb, 1, 1, 0, 0, 12, 13},
    InstructionInfo{"texdp3tex", Opcode::TexDp3Tex, 1, 1, 0, 0, 12, 13},
    InstructionInfo{"texm3x2depth", Opcode::TexM3x2Depth, 1, 1, 0, 0, 13, 13},
    InstructionInfo{"texdp3", Opcode::TexDp3, 1, 1, 0, 0, 12, 13},
    InstructionInfo{"texm3x3", Opcode::TexM3x3, 1, 1, 0, 0, 12, 13},
    InstructionInfo{"texdepth", Opcode::TexDepth, 1, 0, 0, 0, 14, 14},
    InstructionInfo{"cmp", Opcode::Cmp, 1, 3, 0, 0, 12, All},
    InstructionInfo{"bem", Opcode::Bem, 1, 2, 0, 0, 14, 14},
    InstructionInfo{"dp2add", Opcode::Dp2Add, 1, 3, 0, 0, 20, All},
    InstructionInfo{"dsx", Opcode::Dsx, 1, 1, 0, 0, 21, All},
    InstructionInfo{"dsy", Opcode::Dsy, 1, 1, 0, 0, 21, All},
    InstructionInfo{"texldd", Opcode::TexLdd, 1, 4, 0, 0, 21, All},
    InstructionInfo{"setp", Opcode::SetP, 1, 2, 21, All, 21, All, 0, Regs, true},
    InstructionInfo{"texldl", Opcode::TexLdl, 1, 2, 30, All, 30, All},
    InstructionInfo{"phase", Opcode::Phase, 0, 0, 0, 0, 14, 14, 0, OperandKind::Phase},
};

// Both bounds are inclusive. The first "sincos" row (20 to 21) takes levels 20 and 21 and fails
// for 30, which the second row (30 to All) then takes. "texcrd" with 14, 14 fits pixel level 14
// alone.
bool Covers(const InstructionInfo& info, const ShaderVersion& version)
{
    // Each kind has its own pair of bounds because the ranges can differ: "rcp" starts at level 11
    // in vertex shaders but at level 20 in pixel shaders.
    const int min = version.pixel ? info.psMin : info.vsMin;
    const int max = version.pixel ? info.psMax : info.vsMax;
    // The test for 0 is separate because 0 marks a kind that lacks the instruction. With bounds 0,
    // 0 a version still at its default level 0 would otherwise pass both comparisons.
    return min != 0 && version.level >= min && version.level <= max;
}

} // namespace

// The name must arrive in lower case and without suffixes, since the comparison is exact. "texld"
// at pixel level 14 stops at its first row and takes one source; at level 20 that row fails, the
// search goes on, and the next row gives two sources.
InstructionLookup FindInstruction(std::string_view name, const ShaderVersion& version)
{
    // Starts out as a failed lookup with UnknownName. Callers should test info first: the failure
    // value is not reset on success, so "texld" at pixel level 20 returns a row together with the
    // NotInVersion left by the row before it.
    InstructionLookup lookup;
    // The loop variable has to be a reference, because its address is returned. A copy would end
    // with the loop, while the table elements last as long as the program.
    for (const InstructionInfo& info : kInstructions) {
        if (info.name != name)
            continue;
        if (Covers(info, version)) {
            lookup.info = &info;
            return lookup;
        }
        // The name is known but this row does not fit, so the search continues in case a later row
        // of the same name does. "slt" in a pixel shader ends here: its pixel bounds are 0, 0 and
        // no other row has that name.
        lookup.failure = LookupFailure::NotInVersion;
    }
    return lookup;
}

} // namespace Platform::Assembler
