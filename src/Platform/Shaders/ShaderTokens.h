// The Direct3D 9 shader token format, as the assembler writes it and the device reads it.
//
// A shader is a stream of 32-bit tokens: the version token, then instructions, each an
// instruction token followed by its parameter tokens, then the end token. Comments are
// instructions whose token carries their length in DWORDs; their content is opaque.
//
//   version      0xFFFE0000 | major << 8 | minor (vertex), 0xFFFF0000 | ... (pixel)
//   instruction  bits 0-15 opcode, 16-23 controls (comparison, texld project/bias),
//                24-27 number of following tokens (shader model 2.0 and later; 0 before),
//                28 predicated, 30 co-issue (pixel shader 1.x "+")
//   parameter    bit 31 set; bits 0-10 register number; register type in bits 28-30
//                (low three bits) and 11-12 (high two bits); bit 13 relative addressing
//     dest       bits 16-19 write mask, 20-23 result modifiers, 24-27 shift scale
//     source     bits 16-23 swizzle (two bits a component, x first), 24-27 modifier
//   comment      0xFFFE | length << 16 (length in DWORDs, 15 bits), then the content
//   end          0x0000FFFF
#pragma once

#include "Platform/Types.h"

namespace Platform::ShaderTokens {

inline constexpr DWORD VertexVersionPrefix = 0xFFFE0000u;
inline constexpr DWORD PixelVersionPrefix = 0xFFFF0000u;
inline constexpr DWORD EndToken = 0x0000FFFFu;
inline constexpr DWORD MaxCommentDwords = 0x7FFFu;

constexpr DWORD VersionToken(bool pixel, DWORD major, DWORD minor) noexcept
{
    return (pixel ? PixelVersionPrefix : VertexVersionPrefix) | (major << 8) | minor;
}
constexpr DWORD CommentToken(DWORD lengthDwords) noexcept
{
    return 0xFFFEu | (lengthDwords << 16);
}
constexpr bool IsCommentToken(DWORD token) noexcept
{
    return (token & 0xFFFFu) == 0xFFFEu;
}
constexpr DWORD CommentLength(DWORD token) noexcept
{
    return (token >> 16) & MaxCommentDwords;
}

// Four-character codes of comment blocks, first letter in the lowest byte.
constexpr DWORD FourCC(char a, char b, char c, char d) noexcept
{
    return static_cast<DWORD>(static_cast<unsigned char>(a)) |
           static_cast<DWORD>(static_cast<unsigned char>(b)) << 8 |
           static_cast<DWORD>(static_cast<unsigned char>(c)) << 16 |
           static_cast<DWORD>(static_cast<unsigned char>(d)) << 24;
}

// clang-format off
enum class Opcode : DWORD {
    Nop = 0, Mov = 1, Add = 2, Sub = 3, Mad = 4, Mul = 5, Rcp = 6, Rsq = 7, Dp3 = 8, Dp4 = 9,
    Min = 10, Max = 11, Slt = 12, Sge = 13, Exp = 14, Log = 15, Lit = 16, Dst = 17, Lrp = 18,
    Frc = 19, M4x4 = 20, M4x3 = 21, M3x4 = 22, M3x3 = 23, M3x2 = 24, Call = 25, CallNz = 26,
    Loop = 27, Ret = 28, EndLoop = 29, Label = 30, Dcl = 31, Pow = 32, Crs = 33, Sgn = 34,
    Abs = 35, Nrm = 36, SinCos = 37, Rep = 38, EndRep = 39, If = 40, IfC = 41, Else = 42,
    EndIf = 43, Break = 44, BreakC = 45, MovA = 46, DefB = 47, DefI = 48,
    TexCoord = 64, TexKill = 65, Tex = 66, TexBem = 67, TexBemL = 68, TexReg2Ar = 69,
    TexReg2Gb = 70, TexM3x2Pad = 71, TexM3x2Tex = 72, TexM3x3Pad = 73, TexM3x3Tex = 74,
    TexM3x3Spec = 76, TexM3x3VSpec = 77, ExpP = 78, LogP = 79, Cnd = 80, Def = 81,
    TexReg2Rgb = 82, TexDp3Tex = 83, TexM3x2Depth = 84, TexDp3 = 85, TexM3x3 = 86,
    TexDepth = 87, Cmp = 88, Bem = 89, Dp2Add = 90, Dsx = 91, Dsy = 92, TexLdd = 93,
    SetP = 94, TexLdl = 95, BreakP = 96,
    Phase = 0xFFFD, Comment = 0xFFFE, End = 0xFFFF,
};
// clang-format on

// clang-format off
enum class RegisterType : DWORD {
    Temp = 0, Input = 1, Const = 2, Address = 3, Texture = 3, RastOut = 4, AttrOut = 5,
    TexCrdOut = 6, Output = 6, ConstInt = 7, ColorOut = 8, DepthOut = 9, Sampler = 10,
    Const2 = 11, Const3 = 12, Const4 = 13, ConstBool = 14, Loop = 15, TempFloat16 = 16,
    MiscType = 17, Label = 18, Predicate = 19,
};
// clang-format on

// Register numbers inside the RastOut and MiscType types.
inline constexpr DWORD RastOutPosition = 0, RastOutFog = 1, RastOutPointSize = 2;
inline constexpr DWORD MiscPosition = 0, MiscFace = 1;

inline constexpr DWORD InstructionLengthShift = 24;
inline constexpr DWORD InstructionPredicated = 0x10000000u;
inline constexpr DWORD InstructionCoIssue = 0x40000000u;
inline constexpr DWORD ComparisonShift = 16; // ifc, breakc, setp
inline constexpr DWORD TexLdProject = 0x00010000u;
inline constexpr DWORD TexLdBias = 0x00020000u;

enum class Comparison : DWORD { Gt = 1, Eq = 2, Ge = 3, Lt = 4, Ne = 5, Le = 6 };

inline constexpr DWORD ParameterBit = 0x80000000u;
inline constexpr DWORD RegisterNumberMask = 0x000007FFu;
inline constexpr DWORD RelativeAddressing = 0x00002000u;
inline constexpr DWORD WriteMaskShift = 16;
inline constexpr DWORD WriteMaskAll = 0x000F0000u;
inline constexpr DWORD ResultSaturate = 0x00100000u;
inline constexpr DWORD ResultPartialPrecision = 0x00200000u;
inline constexpr DWORD ResultCentroid = 0x00400000u;
inline constexpr DWORD ShiftScaleShift = 24;
inline constexpr DWORD SwizzleShift = 16;
inline constexpr DWORD SwizzleIdentity = 0x00E40000u; // .xyzw
inline constexpr DWORD SourceModifierShift = 24;

// clang-format off
enum class SourceModifier : DWORD {
    None = 0, Negate = 1, Bias = 2, BiasNegate = 3, Sign = 4, SignNegate = 5, Complement = 6,
    X2 = 7, X2Negate = 8, DivideByZ = 9, DivideByW = 10, Abs = 11, AbsNegate = 12, Not = 13,
};
// clang-format on

// The declaration token of dcl: usage and index for inputs and outputs, texture type for samplers.
inline constexpr DWORD DclUsageIndexShift = 16;
inline constexpr DWORD DclTextureTypeShift = 27;
enum class TextureType : DWORD { Unknown = 0, Texture2D = 2, Cube = 3, Volume = 4 };

constexpr DWORD RegisterBits(RegisterType type, DWORD number) noexcept
{
    const DWORD t = static_cast<DWORD>(type);
    return ParameterBit | ((t & 7u) << 28) | ((t & 0x18u) << 8) | (number & RegisterNumberMask);
}
constexpr RegisterType RegisterTypeOf(DWORD parameter) noexcept
{
    return static_cast<RegisterType>(((parameter >> 28) & 7u) | ((parameter >> 8) & 0x18u));
}

} // namespace Platform::ShaderTokens
