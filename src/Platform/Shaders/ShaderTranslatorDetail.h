// Inside the shader translator: the decoded instructions and the translator's state.
#pragma once

#include "Platform/Shaders/ShaderTokens.h"
#include "Platform/Shaders/ShaderTranslator.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Platform::Translation {

using ShaderTokens::Opcode;
using ShaderTokens::RegisterType;

// Why a stream is refused; caught inside TranslateShader.
struct Refusal {
    std::string cause;
};

struct Param {
    DWORD token = 0;
    DWORD address = 0; // the relative-address token (shader model 2 and later)
    bool hasAddress = false;
};

struct Instruction {
    Opcode op = Opcode::Nop;
    DWORD token = 0;
    bool hasDest = false;
    Param dest;
    bool predicated = false;
    Param predicate;
    std::vector<Param> sources;
    std::array<DWORD, 4> values{}; // def, defi, defb; dcl's declaration token in values[0]

    const Param& Source(size_t index) const
    {
        if (index >= sources.size())
            throw Refusal{"an operand is missing"};
        return sources[index];
    }
};

// Decodes the instructions of a stream, comments skipped; refuses truncated or
// unknown ones.
std::vector<Instruction> DecodeInstructions(const DWORD* tokens, size_t count, bool& pixel, int& level);

DWORD RegisterNumber(DWORD token);
std::string FloatLiteral(DWORD bits);

class Translator {
public:
    Translator(std::vector<Instruction> instructions, bool pixel, int level, const ShaderTranslationKey& key);
    ShaderTranslation Run();

private:
    // Registers as GLSL.
    std::string RegisterValue(const Param& param, int offset = 0);
    std::string Source(const Param& param, int offset = 0);
    std::string Scalar(const Param& param);
    std::string IntRegister(const Param& param);
    std::string BoolValue(const Param& param);
    std::string RelativeIndex(const Param& param);
    std::string DestName(const Param& param);
    std::string Uses(const std::string& name, const char* type, const char* init);
    void CheckRange(RegisterType type, DWORD number) const;

    // Code.
    void Line(const std::string& text);
    void Write(const Instruction& ins, const std::string& value);
    void Translate(const Instruction& ins, bool coIssued);
    bool Arithmetic(const Instruction& ins);
    bool FlowControl(const Instruction& ins);
    bool TextureOp(const Instruction& ins);
    void Declare(const Instruction& ins);
    std::string Sample(DWORD unit, const std::string& coord);
    std::string TexcoordInput(DWORD number);
    std::string MatrixProduct(const Instruction& ins, int columns, int rows);
    std::string Compare(DWORD control, const std::string& a, const std::string& b, bool vector);
    std::string DefinedConstant(DWORD bits) const;
    std::string Header() const;
    std::string VertexEpilogue() const;
    std::string PixelEpilogue() const;

    std::vector<Instruction> m_instructions;
    bool m_pixel;
    int m_level;
    ShaderTranslationKey m_key;
    ShaderTranslation m_result;

    std::string m_main;                    // ShaderMain's body
    std::map<DWORD, std::string> m_labels; // subroutine bodies
    std::string* m_code = &m_main;
    int m_depth = 1;
    int m_loopDepth = 0;
    std::vector<std::string> m_loopNames; // aL of the open loops, innermost last
    std::vector<std::string> m_deferred;  // writes of a co-issued pair
    bool m_deferring = false;
    int m_temp = 0;

    std::set<std::string> m_declared;
    std::string m_globals;
    std::map<DWORD, std::string> m_floatDefs, m_intDefs, m_boolDefs;
    std::array<uint8_t, 16> m_samplerTypes{};            // dcl texture types of shader model 2 and later
    std::array<ShaderInputSemantic, 16> m_outputs{};     // vs_3_0 outputs
    std::array<ShaderInputSemantic, 16> m_pixelInputs{}; // ps_3_0 inputs
    std::vector<DWORD> m_padRows;                        // texm3x2/3x3 pad registers
    bool m_writesDepth = false;
    bool m_writesPointSize = false;
    DWORD m_colorOutputs = 1;
};

} // namespace Platform::Translation
