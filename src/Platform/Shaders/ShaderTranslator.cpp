// The translator's registers, program layout and entry point.
#include "Platform/Shaders/ShaderTranslatorDetail.h"

#include "Platform/D3D9Types.h"

#include <algorithm>
#include <bit>

namespace Platform {

namespace Translation {

namespace {

constexpr const char* kComponents = "xyzw";

// Two bits pick one component, x's selector lowest: swizzle bits 0xE4 are 11 10 01 00, read from
// the low end as 0, 1, 2, 3, which gives ".xyzw". The identity swizzle is written out too, so the
// result is a four-component suffix that Source can wrap in any modifier.
std::string SwizzleText(DWORD token)
{
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        s += kComponents[(token >> (ShaderTokens::SwizzleShift + 2 * i)) & 3];
    return s;
}

// Mask 0b1011 gives ".xyw". A zero mask would give a bare "." and break the GLSL, which is why
// Write turns zero into 0xF before it calls this.
std::string MaskText(DWORD mask)
{
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i))
            s += kComponents[i];
    return s;
}

// The answer goes into `out`; the returned pointer is that string's own buffer and dies with the
// next change to it. Empty means that no varying carries the usage. The limits 2 and 8 match the
// varyings that InterfaceDeclarations declares.
const char* UsageVarying(BYTE usage, BYTE index, std::string& out)
{
    switch (usage) {
    case D3DDECLUSAGE_COLOR:
        out = index < 2 ? "vColor" + std::to_string(index) : "";
        break;
    case D3DDECLUSAGE_TEXCOORD:
        out = index < 8 ? "vTexcoord[" + std::to_string(index) + "]" : "";
        break;
    case D3DDECLUSAGE_FOG:
        out = "vFog";
        break;
    default:
        out.clear();
    }
    return out.c_str();
}

} // namespace

Translator::Translator(std::vector<Instruction> instructions, bool pixel, int level,
                       const ShaderTranslationKey& key)
    : m_instructions(std::move(instructions)), m_pixel(pixel), m_level(level), m_key(key)
{
    // Set before anything can be refused, so a failed translation still reports its stage.
    m_result.pixel = pixel;
}

// Guards the numbers that are pasted into GLSL as array indexes or name suffixes and that index
// the declaration tables. The constant limits must stay equal to the uniform array sizes in
// Header. Types without a case keep limit 0, so even number 0 is refused.
void Translator::CheckRange(RegisterType type, DWORD number) const
{
    DWORD limit = 0;
    switch (type) {
    case RegisterType::Temp:
        limit = 32;
        break;
    case RegisterType::Input:
        // Pixel shaders before 3.0 have just the two colour inputs, so v2 is refused at level 20
        // but accepted at level 30.
        limit = m_pixel ? (m_level >= 30 ? 10 : 2) : 16;
        break;
    case RegisterType::Const:
        limit = m_pixel ? 224 : 256;
        break;
    case RegisterType::Address: // the texture register in pixel shaders
        limit = m_pixel ? 8 : 1;
        break;
    case RegisterType::RastOut:
        limit = 3;
        break;
    case RegisterType::AttrOut:
        limit = 2;
        break;
    case RegisterType::Output:
        limit = m_level >= 30 ? 12 : 8;
        break;
    case RegisterType::ConstInt:
    case RegisterType::ConstBool:
    case RegisterType::Sampler:
        limit = 16;
        break;
    case RegisterType::ColorOut:
        limit = 4;
        break;
    case RegisterType::DepthOut:
    case RegisterType::Loop:
    case RegisterType::Predicate:
        limit = 1;
        break;
    case RegisterType::MiscType:
        limit = 2;
        break;
    case RegisterType::Label:
        limit = 2048;
        break;
    default:
        break;
    }
    if (number >= limit)
        throw Refusal{"register type " + std::to_string(static_cast<DWORD>(type)) + " number " +
                      std::to_string(number) + " is out of range"};
}

// Declares a global the first time it is used.
std::string Translator::Uses(const std::string& name, const char* type, const char* init)
{
    // The first use fixes the type and the initial value. m_declared also serves as the record of
    // which registers the body touched: the prologue in Run and both epilogues look names up there
    // before they mention them. The registers are globals because ShaderMain and the label
    // functions share them.
    if (m_declared.insert(name).second)
        m_globals += std::string(type) + " " + name + " = " + init + ";\n";
    return name;
}

// Gives the integer GLSL expression that RegisterValue adds to the constant's base number.
std::string Translator::RelativeIndex(const Param& param)
{
    // Without an address token the index is implicitly a0.x, which exists in vertex shaders alone.
    if (!param.hasAddress)
        return m_pixel ? throw Refusal{"relative addressing in a pixel shader 1.x"} : std::string("a0.x");
    const auto type = ShaderTokens::RegisterTypeOf(param.address);
    // An index is a scalar, so the first swizzle selector decides: an address token with .zzzz
    // gives "a0.z".
    const int component = static_cast<int>((param.address >> ShaderTokens::SwizzleShift) & 3);
    if (type == RegisterType::Address && !m_pixel) {
        Uses("a0", "ivec4", "ivec4(0)");
        return std::string("a0.") + kComponents[component];
    }
    if (type == RegisterType::Loop) {
        if (m_loopNames.empty())
            throw Refusal{"aL is used outside a loop"};
        // The last name belongs to the innermost open loop, so a nested loop hides the outer
        // counter.
        return m_loopNames.back();
    }
    throw Refusal{"a relative address register is not supported"};
}

// Builds a vec4 expression for the register before swizzle and modifier, which Source adds.
// `offset` steps to a following register: c4 with offset 2 reads c6. Integer, boolean and
// predicate registers are converted to vec4 so that callers handle one type.
std::string Translator::RegisterValue(const Param& param, int offset)
{
    const auto type = ShaderTokens::RegisterTypeOf(param.token);
    const DWORD number = RegisterNumber(param.token) + static_cast<DWORD>(offset);
    const bool relative = (param.token & ShaderTokens::RelativeAddressing) != 0;
    if (relative && type != RegisterType::Const)
        throw Refusal{"relative addressing is supported for constants only"};
    // With relative addressing the final index is known only at run time, so just the type is
    // checked here. The bounds test then happens in the generated ReadVsC or ReadPsC.
    CheckRange(type, relative ? 0 : number);
    const std::string n = std::to_string(number);
    switch (type) {
    case RegisterType::Temp:
        return Uses("r" + n, "vec4", "vec4(0.0)");
    case RegisterType::Input:
        // These globals are filled from the real stage inputs by the prologue that Run writes; an
        // input without a declaration keeps its zero.
        if (!m_pixel || m_level >= 30)
            return Uses("v" + n, "vec4", "vec4(0.0)");
        return number == 0 ? "vColor0" : "vColor1";
    case RegisterType::Const:
        // The read goes through a function because defined constants live in separate kC values,
        // not in the uniform array, and a run-time index may hit either.
        if (relative)
            return std::string(m_pixel ? "ReadPsC(" : "ReadVsC(") + RelativeIndex(param) + " + " + n + ")";
        // A def overrides the uniform of the same number. Run collects the defs before it
        // translates the first instruction, so the place of the def in the stream doesn't matter.
        if (m_floatDefs.count(number))
            return "kC" + n;
        // Pixel shader 1.x constants hold values in [-1, 1].
        if (m_pixel && m_level < 20)
            return "clamp(psC[" + n + "], -1.0, 1.0)";
        return std::string(m_pixel ? "psC[" : "vsC[") + n + "]";
    case RegisterType::Address:
        if (!m_pixel)
            return "vec4(" + Uses("a0", "ivec4", "ivec4(0)") + ")";
        // From 1.4 on the texture register is the interpolated coordinate itself. Before that it
        // is a register that instructions can overwrite, so it needs a global; DestName draws the
        // same line at 14.
        if (m_level >= 14)
            return "vTexcoord[" + n + "]";
        return Uses("t" + n, "vec4", "vec4(0.0)");
    case RegisterType::ConstInt:
        return "vec4(" + IntRegister(param) + ")";
    case RegisterType::ConstBool:
        return "vec4(float(" + BoolValue(param) + "))";
    case RegisterType::Loop:
        if (m_loopNames.empty())
            throw Refusal{"aL is used outside a loop"};
        return "vec4(float(" + m_loopNames.back() + "))";
    case RegisterType::Predicate:
        return "vec4(" + Uses("p0", "bvec4", "bvec4(false)") + ")";
    case RegisterType::MiscType:
        if (!m_pixel)
            break;
        // OpenGL puts the centre of the first pixel at 0.5 and Direct3D 9 at 0, so half a pixel is
        // taken off: 0.5 becomes 0.0.
        return number == ShaderTokens::MiscPosition ? "vec4(gl_FragCoord.xy - 0.5, 0.0, 1.0)"
                                                    : "vec4(gl_FrontFacing ? 1.0 : -1.0)";
    default:
        break;
    }
    throw Refusal{"register type " + std::to_string(static_cast<DWORD>(type)) + " cannot be read"};
}

// Yields an ivec4 expression: the kI constant if a defi set this number, otherwise the uniform.
std::string Translator::IntRegister(const Param& param)
{
    const DWORD number = RegisterNumber(param.token);
    if (ShaderTokens::RegisterTypeOf(param.token) != RegisterType::ConstInt)
        throw Refusal{"an integer register is expected"};
    CheckRange(RegisterType::ConstInt, number);
    if (m_intDefs.count(number))
        return "kI" + std::to_string(number);
    return std::string(m_pixel ? "psI[" : "vsI[") + std::to_string(number) + "]";
}

// Yields a single bool, from a constant or from one predicate component. The first swizzle
// selector picks the component, and the Not modifier becomes a leading "!": p0 with .yyyy and Not
// gives "!p0.y".
std::string Translator::BoolValue(const Param& param)
{
    const DWORD number = RegisterNumber(param.token);
    const auto type = ShaderTokens::RegisterTypeOf(param.token);
    if (type == RegisterType::Predicate) {
        const int component = static_cast<int>((param.token >> ShaderTokens::SwizzleShift) & 3);
        const bool negate = ((param.token >> ShaderTokens::SourceModifierShift) & 0xF) ==
                            static_cast<DWORD>(ShaderTokens::SourceModifier::Not);
        return std::string(negate ? "!" : "") + Uses("p0", "bvec4", "bvec4(false)") + "." +
               kComponents[component];
    }
    if (type != RegisterType::ConstBool)
        throw Refusal{"a boolean register is expected"};
    CheckRange(type, number);
    if (m_boolDefs.count(number))
        return "kB" + std::to_string(number);
    return std::string(m_pixel ? "psB[" : "vsB[") + std::to_string(number) + "]";
}

// The swizzle is applied first and the modifier works on its result, so DivideByZ divides by the
// third component after swizzling. The outer brackets or call let callers append ".x" or embed the
// text in a larger expression: a negated r1 becomes "(-(r1.xyzw))".
std::string Translator::Source(const Param& param, int offset)
{
    using ShaderTokens::SourceModifier;
    const std::string s = "(" + RegisterValue(param, offset) + SwizzleText(param.token) + ")";
    const auto modifier =
        static_cast<SourceModifier>((param.token >> ShaderTokens::SourceModifierShift) & 0xF);
    switch (modifier) {
    case SourceModifier::None:
        return s;
    case SourceModifier::Negate:
        return "(-" + s + ")";
    case SourceModifier::Bias:
        return "(" + s + " - 0.5)";
    case SourceModifier::BiasNegate:
        return "(0.5 - " + s + ")";
    case SourceModifier::Sign:
        return "(2.0 * " + s + " - 1.0)";
    case SourceModifier::SignNegate:
        return "(1.0 - 2.0 * " + s + ")";
    case SourceModifier::Complement:
        return "(1.0 - " + s + ")";
    case SourceModifier::X2:
        return "(2.0 * " + s + ")";
    case SourceModifier::X2Negate:
        return "(-2.0 * " + s + ")";
    case SourceModifier::DivideByZ:
        return "DivideByZ(" + s + ")";
    case SourceModifier::DivideByW:
        return "DivideByW(" + s + ")";
    case SourceModifier::Abs:
        return "abs(" + s + ")";
    case SourceModifier::AbsNegate:
        return "(-abs(" + s + "))";
    // Not has no meaning for a vec4 value; predicates take it through BoolValue and Write instead.
    case SourceModifier::Not:
        break;
    }
    throw Refusal{"source modifier " + std::to_string(static_cast<DWORD>(modifier)) + " is not supported"};
}

// The one component a scalar operation reads: the first of the swizzle, or w when
// the source has none (as shader model 1 reads it).
std::string Translator::Scalar(const Param& param)
{
    // A replicated .yyyy gives "(r0.yyyy).x", which is y. The identity swizzle gives
    // "(r0.xyzw).w", and an explicit .xyzw can't be told apart from no swizzle at all.
    const DWORD swizzle = param.token & (0xFFu << ShaderTokens::SwizzleShift);
    return Source(param) + (swizzle == ShaderTokens::SwizzleIdentity ? ".w" : ".x");
}

// Returns the bare name; Write adds the mask. It also records which special outputs the shader
// writes, in m_writesPointSize, m_colorOutputs and m_writesDepth. Header and the epilogues read
// those, so they must run after the body has been translated. Types that the stage can't write
// leave the switch and are refused.
std::string Translator::DestName(const Param& param)
{
    const auto type = ShaderTokens::RegisterTypeOf(param.token);
    const DWORD number = RegisterNumber(param.token);
    if ((param.token & ShaderTokens::RelativeAddressing) != 0)
        throw Refusal{"relative addressing of a destination is not supported"};
    CheckRange(type, number);
    const std::string n = std::to_string(number);
    switch (type) {
    case RegisterType::Temp:
        return Uses("r" + n, "vec4", "vec4(0.0)");
    case RegisterType::Address:
        if (!m_pixel)
            return Uses("a0", "ivec4", "ivec4(0)");
        if (m_level >= 14)
            break;
        return Uses("t" + n, "vec4", "vec4(0.0)");
    case RegisterType::RastOut:
        if (m_pixel)
            break;
        if (number == ShaderTokens::RastOutPointSize)
            m_writesPointSize = true;
        // Header declares these three names in every vertex shader, so they don't go through Uses.
        return number == ShaderTokens::RastOutPosition ? "oPos"
               : number == ShaderTokens::RastOutFog    ? "oFog"
                                                       : "oPts";
    case RegisterType::AttrOut:
        if (m_pixel)
            break;
        return "oD" + n;
    case RegisterType::Output:
        if (m_pixel)
            break;
        // In 3.0 an output register has no fixed meaning: it gets a global that VertexEpilogue
        // routes by its dcl. Before 3.0 the register number is the texture coordinate set.
        return m_level >= 30 ? Uses("o" + n, "vec4", "vec4(0.0)") : "oT" + n;
    case RegisterType::ColorOut:
        if (!m_pixel)
            break;
        m_colorOutputs |= 1u << number;
        return Uses("oC" + n, "vec4", "vec4(0.0)");
    case RegisterType::DepthOut:
        if (!m_pixel)
            break;
        m_writesDepth = true;
        return Uses("oDepth", "vec4", "vec4(0.0)");
    case RegisterType::Predicate:
        return Uses("p0", "bvec4", "bvec4(false)");
    case RegisterType::Input:
        if (m_pixel && m_level < 30)
            break;
        return Uses("v" + n, "vec4", "vec4(0.0)");
    default:
        break;
    }
    throw Refusal{"register type " + std::to_string(static_cast<DWORD>(type)) + " cannot be written"};
}

void Translator::Line(const std::string& text)
{
    // Depth 1 is the body of a function, so its lines get four spaces. Opening and closing blocks
    // must keep m_depth balanced, since Run refuses a shader that doesn't end at 1.
    m_code->append(static_cast<size_t>(m_depth) * 4, ' ');
    *m_code += text;
    *m_code += '\n';
}

// Writes a vec4 value through the destination's modifiers and write mask.
void Translator::Write(const Instruction& ins, const std::string& value)
{
    const DWORD token = ins.dest.token;
    DWORD mask = (token >> ShaderTokens::WriteMaskShift) & 0xF;
    if (mask == 0)
        mask = 0xF;
    std::string v = value;
    // The field is a signed four-bit power of two. Values 1 to 3 multiply by 2, 4 and 8; 15, 14
    // and 13 stand for -1, -2 and -3 and divide by 2, 4 and 8, as 1 << (16 - 15) is 2.
    const DWORD shift = (token >> ShaderTokens::ShiftScaleShift) & 0xF;
    if (shift >= 1 && shift <= 3)
        v = "(" + v + ") * " + std::to_string(1 << shift) + ".0";
    else if (shift >= 13)
        v = "(" + v + ") / " + std::to_string(1 << (16 - shift)) + ".0";
    // Clamping comes after scaling, so a value of 0.4 with x4 and saturate becomes 1.6 and then
    // 1.0. Pixel shader 1.x results without saturate are still held to a fixed range.
    if (token & ShaderTokens::ResultSaturate)
        v = "clamp(" + v + ", 0.0, 1.0)";
    else if (m_pixel && m_level < 20)
        v = "clamp(" + v + ", -" + FloatLiteral(std::bit_cast<DWORD>(kPixelShader1xMaxValue)) + ", " +
            FloatLiteral(std::bit_cast<DWORD>(kPixelShader1xMaxValue)) + ")";
    const std::string dest = DestName(ins.dest);
    const std::string m = MaskText(mask);
    // The counter keeps the names unique, as several writes can share one GLSL scope.
    const std::string temp = "w" + std::to_string(m_temp++);
    std::string convert = temp;
    // The address register holds integers. mova rounds to the nearest one while other writes round
    // down: 2.7 becomes 3 with mova and 2 with mov.
    if (dest == "a0")
        convert = ins.op == Opcode::MovA ? "ivec4(floor(" + temp + " + 0.5))" : "ivec4(floor(" + temp + "))";
    else if (dest == "p0")
        throw Refusal{"only setp writes the predicate register"};
    std::string write = dest + m + " = " + convert + m + ";";
    if (ins.predicated) {
        if (dest == "a0")
            throw Refusal{"a predicated write of a0 is not supported"};
        // GLSL's mix with a bvec4 takes its second value where the predicate is true, so those
        // components get the new result and the others keep the old one.
        write = dest + m + " = mix(" + dest + ", " + temp + ", " + "bvec4(" +
                Uses("p0", "bvec4", "bvec4(false)") + SwizzleText(ins.predicate.token) + "))" + m + ";";
        // A negated predicate swaps the two values instead of negating the vector. The p0 name
        // needs no Uses here because the statement above has declared it.
        if (((ins.predicate.token >> ShaderTokens::SourceModifierShift) & 0xF) ==
            static_cast<DWORD>(ShaderTokens::SourceModifier::Not))
            write = dest + m + " = mix(" + temp + ", " + dest + ", p0" + SwizzleText(ins.predicate.token) +
                    ")" + m + ";";
    }
    Line("vec4 " + temp + " = " + v + ";");
    // The value is computed into its temporary at once, but the assignment can wait in m_deferred.
    // Until it is written out, later instructions still read the old register, as the halves of a
    // co-issued pair must.
    if (m_deferring)
        m_deferred.push_back(write);
    else
        Line(write);
}

// Files a dcl by register type for later use: sampler types, vertex attributes for the caller,
// pixel 3.0 inputs for the prologue and vertex outputs for the epilogue. Other declarations, such
// as pixel 2.0 inputs, are passed over because those registers have fixed varyings.
void Translator::Declare(const Instruction& ins)
{
    const DWORD decl = ins.values[0];
    const auto type = ShaderTokens::RegisterTypeOf(ins.dest.token);
    const DWORD number = RegisterNumber(ins.dest.token);
    // Must come before the stores below, which index tables with the number.
    CheckRange(type, number);
    // The usage is in bits 0-4 and its index in bits 16-19: 0x80020005 is usage 5, index 2, the
    // third texture coordinate set.
    const ShaderInputSemantic semantic{true, static_cast<BYTE>(decl & 0x1F),
                                       static_cast<BYTE>((decl >> 16) & 0xF)};
    if (type == RegisterType::Sampler)
        m_samplerTypes[number] = static_cast<uint8_t>((decl >> ShaderTokens::DclTextureTypeShift) & 0xF);
    else if (type == RegisterType::Input && !m_pixel)
        m_result.inputs[number] = semantic;
    else if (type == RegisterType::Input && m_level >= 30)
        m_pixelInputs[number] = semantic;
    else if (type == RegisterType::Output && !m_pixel)
        m_outputs[number] = semantic;
}

// Depends on what the body turned out to use, such as the colour outputs and the defs, so Run
// calls it last although its text comes first.
std::string Translator::Header() const
{
    std::string s = "#version 450 core\n";
    if (m_pixel) {
        s += InterfaceDeclarations(true, m_key);
        s += "uniform vec4 psC[224];\nuniform ivec4 psI[16];\nuniform bool psB[16];\n"
             "uniform vec4 uBumpEnvMatrix[8];\nuniform vec2 uBumpEnvLuminance[8];\n"
             "uniform vec4 uFogColor;\nuniform vec4 uFog;\nuniform float uAlphaRef;\n";
        for (DWORD n = 0; n < 4; ++n)
            if (m_colorOutputs & (1u << n))
                s += "layout(location = " + std::to_string(n) + ") out vec4 oColor" + std::to_string(n) +
                     ";\n";
    } else {
        // The register number doubles as the attribute location. The "In" suffix keeps the
        // attribute apart from the global vN that the shader body reads.
        for (DWORD n = 0; n < 16; ++n)
            if (m_result.inputs[n].declared)
                s += "layout(location = " + std::to_string(n) + ") in vec4 v" + std::to_string(n) + "In;\n";
        s += InterfaceDeclarations(false, m_key);
        s += "uniform vec4 vsC[256];\nuniform ivec4 vsI[16];\nuniform bool vsB[16];\n"
             "uniform vec4 uViewport;\nuniform vec4 uClipPlane[6];\n";
        if (m_key.clipPlanes != 0)
            s += "out float gl_ClipDistance[6];\n";
        // Outputs the shader leaves unwritten keep these defaults: white diffuse, black specular,
        // and fog 1.0, which means no fog.
        s += "vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\nvec4 oFog = vec4(1.0);\nvec4 oPts = vec4(1.0);\n"
             "vec4 oD0 = vec4(1.0);\nvec4 oD1 = vec4(0.0);\n";
        for (int n = 0; n < 8; ++n)
            s += "vec4 oT" + std::to_string(n) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    }
    for (const auto& [number, value] : m_floatDefs)
        s += "const vec4 kC" + std::to_string(number) + " = " + value + ";\n";
    for (const auto& [number, value] : m_intDefs)
        s += "const ivec4 kI" + std::to_string(number) + " = " + value + ";\n";
    for (const auto& [number, value] : m_boolDefs)
        s += "const bool kB" + std::to_string(number) + " = " + value + ";\n";
    // Relative constant reads: defined registers first, out of range reads zero.
    const char* prefix = m_pixel ? "Ps" : "Vs";
    const char* file = m_pixel ? "psC" : "vsC";
    s += std::string("vec4 Read") + prefix + "C(int i)\n{\n";
    for (const auto& [number, value] : m_floatDefs)
        s += "    if (i == " + std::to_string(number) + ") return kC" + std::to_string(number) + ";\n";
    // A read of c250 with an index of 10 asks for 260, fails the test in a vertex shader and
    // returns zero instead of reading past the array.
    s += std::string("    return i >= 0 && i < ") + (m_pixel ? "224" : "256") + " ? " + file +
         "[i] : vec4(0.0);\n}\n";
    // Zero, infinite and NaN vectors have no usable direction, so they are replaced by +z.
    s += "vec3 FiniteDirection(vec3 d)\n{\n"
         "    return any(isnan(d)) || any(isinf(d)) || d == vec3(0.0) ? vec3(0.0, 0.0, 1.0) : d;\n}\n";
    s += "float FiniteOrZero(float v) { return isnan(v) || isinf(v) ? 0.0 : v; }\n"
         "vec4 FiniteCoordinate(vec4 c)\n{\n"
         "    return vec4(FiniteOrZero(c.x), FiniteOrZero(c.y), FiniteOrZero(c.z), FiniteOrZero(c.w));\n}\n";
    // The divides change x and y and keep z and w. Lit raises s.y to the clamped power only if
    // both s.x and s.y are positive. LogP splits off exponent and mantissa: 10 gives floor(3.32) =
    // 3 and 10 / 8 = 1.25; zero returns early, since its logarithm is undefined.
    s += "vec4 DivideByZ(vec4 v) { return vec4(v.xy / v.z, v.zw); }\n"
         "vec4 DivideByW(vec4 v) { return vec4(v.xy / v.w, v.zw); }\n"
         "vec4 Lit(vec4 s)\n{\n"
         "    float power = clamp(s.w, -127.9961, 127.9961);\n"
         "    return vec4(1.0, max(s.x, 0.0), s.x > 0.0 && s.y > 0.0 ? pow(s.y, power) : 0.0, 1.0);\n}\n"
         "vec4 LogP(float x)\n{\n"
         "    float a = abs(x);\n"
         "    if (a == 0.0) return vec4(-3.4e38, 1.0, -3.4e38, 1.0);\n"
         "    float e = floor(log2(a));\n"
         "    return vec4(e, a / exp2(e), log2(a), 1.0);\n}\n";
    return s;
}

// Moves the shader's outputs to the GLSL built-ins and varyings. The pixel-centre shift is
// multiplied by oPos.w because the perspective divide follows, and clip distances use oPos, which
// the shift leaves alone.
std::string Translator::VertexEpilogue() const
{
    std::string s;
    bool writesPointSize = m_writesPointSize;
    if (m_level >= 30) {
        for (DWORD n = 0; n < 12; ++n) {
            const ShaderInputSemantic& out = m_outputs[n];
            // A declared output that the body didn't write has no global, so naming it here
            // wouldn't compile; the default from Header then stands.
            if (!out.declared || !m_declared.count("o" + std::to_string(n)))
                continue;
            const std::string o = "o" + std::to_string(n);
            if ((out.usage == D3DDECLUSAGE_POSITION || out.usage == D3DDECLUSAGE_POSITIONT) && out.index == 0)
                s += "    oPos = " + o + ";\n";
            else if (out.usage == D3DDECLUSAGE_FOG)
                s += "    oFog = " + o + ";\n";
            else if (out.usage == D3DDECLUSAGE_PSIZE)
                s += "    oPts = " + o + ";\n", writesPointSize = true;
            else if (out.usage == D3DDECLUSAGE_COLOR && out.index < 2)
                s += "    oD" + std::to_string(out.index) + " = " + o + ";\n";
            else if (out.usage == D3DDECLUSAGE_TEXCOORD && out.index < 8)
                s += "    oT" + std::to_string(out.index) + " = " + o + ";\n";
        }
    }
    for (int plane = 0; plane < 6; ++plane)
        if (m_key.clipPlanes & (1u << plane))
            s += "    gl_ClipDistance[" + std::to_string(plane) + "] = dot(oPos, uClipPlane[" +
                 std::to_string(plane) + "]);\n";
    // Pixel centres at integer coordinates, as for the fixed-function vertex stage.
    s += "    gl_Position = oPos;\n"
         "    gl_Position.xy += vec2(1.0 / uViewport.z, -(1.0 - 1.0 / 128.0) / uViewport.w) * oPos.w;\n";
    // Colours from shaders before 3.0 saturate before interpolation; 3.0 outputs pass with their
    // full range.
    if (m_level < 30)
        s += "    vColor0 = clamp(oD0, 0.0, 1.0);\n    vColor1 = clamp(oD1, 0.0, 1.0);\n";
    else
        s += "    vColor0 = oD0;\n    vColor1 = oD1;\n";
    for (int n = 0; n < 8; ++n)
        s += "    vTexcoord[" + std::to_string(n) + "] = oT" + std::to_string(n) + ";\n";
    s += "    vFog = oFog.x;\n";
    // A shader that sets no point size takes the one from the uPoint uniform.
    s += writesPointSize ? "    gl_PointSize = oPts.x;\n" : DefaultPointSize();
    return s;
}

// The result is r0 in pixel shader 1.x and oC0 from 2.0 on. If the body didn't touch that register
// its global doesn't exist, so zero is used.
std::string Translator::PixelEpilogue() const
{
    std::string s =
        m_level < 20
            ? "    vec4 color = " + std::string(m_declared.count("r0") ? "r0" : "vec4(0.0)") + ";\n"
            : "    vec4 color = " + std::string(m_declared.count("oC0") ? "oC0" : "vec4(0.0)") + ";\n";
    // Pixel shaders 3.0 compute fog themselves, so the fixed fog step applies below level 30. The
    // fragment works on the local `color` declared just above.
    s += FogAndAlphaTest(m_key, m_level < 30);
    s += "    oColor0 = color;\n";
    for (DWORD n = 1; n < 4; ++n)
        if (m_colorOutputs & (1u << n) && m_declared.count("oC" + std::to_string(n)))
            s += "    oColor" + std::to_string(n) + " = oC" + std::to_string(n) + ";\n";
    if (m_writesDepth)
        s += "    gl_FragDepth = clamp(oDepth.x, 0.0, 1.0);\n";
    return s;
}

// A component of a def constant as the shader reads it.
std::string Translator::DefinedConstant(DWORD bits) const
{
    // From 2.0 on, the exact bits are kept. In 1.x a def of 2.5 is read as 1.0, matching the clamp
    // that RegisterValue puts around uniform constants.
    if (!m_pixel || m_level >= 20)
        return FloatLiteral(bits);
    return FloatLiteral(std::bit_cast<DWORD>(std::clamp(std::bit_cast<float>(bits), -1.0f, 1.0f)));
}

// Works in two passes: definitions and declarations first, then the code, whose translation fills
// the bodies, globals and output flags. The text is put together after that. It moves the result
// out, so an object can be run once.
ShaderTranslation Translator::Run()
{
    try {
        for (const Instruction& ins : m_instructions) {
            const DWORD number = RegisterNumber(ins.dest.token);
            if (ins.op == Opcode::Def)
                m_floatDefs[number] = "vec4(" + DefinedConstant(ins.values[0]) + ", " +
                                      DefinedConstant(ins.values[1]) + ", " + DefinedConstant(ins.values[2]) +
                                      ", " + DefinedConstant(ins.values[3]) + ")";
            else if (ins.op == Opcode::DefI)
                m_intDefs[number] = "ivec4(" + std::to_string(static_cast<int>(ins.values[0])) + ", " +
                                    std::to_string(static_cast<int>(ins.values[1])) + ", " +
                                    std::to_string(static_cast<int>(ins.values[2])) + ", " +
                                    std::to_string(static_cast<int>(ins.values[3])) + ")";
            else if (ins.op == Opcode::DefB)
                m_boolDefs[number] = ins.values[0] != 0 ? "true" : "false";
            else if (ins.op == Opcode::Dcl)
                Declare(ins);
        }
        for (size_t i = 0; i < m_instructions.size(); ++i) {
            // Co-issue is marked on the second instruction of a pair, so the first has to look
            // ahead. The bit counts in pixel shader 1.x alone.
            const bool nextCoIssued = i + 1 < m_instructions.size() &&
                                      (m_instructions[i + 1].token & ShaderTokens::InstructionCoIssue) != 0 &&
                                      m_pixel && m_level < 20;
            Translate(m_instructions[i], nextCoIssued);
        }
        if (m_loopDepth != 0 || m_depth != 1)
            throw Refusal{"a flow-control block is not closed"};
        std::string prologue;
        if (!m_pixel) {
            // Both tests are needed: the attribute exists only if declared, and the global only if
            // the body used it.
            for (DWORD n = 0; n < 16; ++n)
                if (m_result.inputs[n].declared && m_declared.count("v" + std::to_string(n)))
                    prologue += "    v" + std::to_string(n) + " = v" + std::to_string(n) + "In;\n";
        } else if (m_level >= 30) {
            for (DWORD n = 0; n < 10; ++n) {
                std::string varying;
                UsageVarying(m_pixelInputs[n].usage, m_pixelInputs[n].index, varying);
                // A usage with no varying leaves the register at its initial zero. vFog is a float
                // and has to be widened to a vec4.
                if (m_pixelInputs[n].declared && m_declared.count("v" + std::to_string(n)) &&
                    !varying.empty())
                    prologue += "    v" + std::to_string(n) + " = " +
                                (varying == "vFog" ? "vec4(vFog)" : varying) + ";\n";
            }
        }
        std::string glsl = Header() + m_globals;
        // Prototypes come first so that a label can call another whatever their order in the map.
        for (const auto& [label, body] : m_labels)
            glsl += "void L" + std::to_string(label) + "();\n";
        for (const auto& [label, body] : m_labels)
            glsl += "void L" + std::to_string(label) + "()\n{\n" + body + "}\n";
        // The shader body has its own function, so a return inside it still comes back to main and
        // the epilogue runs.
        glsl += "void ShaderMain()\n{\n" + m_main + "}\nvoid main()\n{\n" + prologue + "    ShaderMain();\n" +
                (m_pixel ? PixelEpilogue() : VertexEpilogue()) + "}\n";
        m_result.glsl = std::move(glsl);
        m_result.ok = true;
    } catch (const Refusal& refusal) {
        // Errors leave as text in the result, not as an exception, and no partial GLSL is handed
        // out.
        m_result.error = refusal.cause;
        m_result.glsl.clear();
    }
    return std::move(m_result);
}

} // namespace Translation

// Both stages get their varyings from here, which keeps names and locations in step. The eight
// texture coordinates fill locations 2 to 9, so fog goes to 10.
std::string InterfaceDeclarations(bool pixel, const ShaderTranslationKey& key)
{
    const std::string direction = pixel ? " in " : " out ";
    // `direction` carries spaces on both sides: flat shading gives "flat in ", and otherwise the
    // leading space is cut to leave "in ".
    const std::string colour = key.flatColors != 0 ? "flat" + direction : direction.substr(1);
    std::string s = "layout(location = 0) " + colour + "vec4 vColor0;\nlayout(location = 1) " + colour +
                    "vec4 vColor1;\nlayout(location = 2)" + direction +
                    "vec4 vTexcoord[8];\nlayout(location = 10)" + direction + "float vFog;\n";
    if (!pixel)
        return s + "uniform vec4 uPoint;\n";
    // A point sprite's coordinates replace every set the vertex stage gave.
    if (key.pointSprite != 0)
        s += "vec4[8] SpriteTexcoords()\n{\n    vec4 c = vec4(gl_PointCoord, 0.0, 1.0);\n"
             "    return vec4[8](c, c, c, c, c, c, c, c);\n}\n#define vTexcoord SpriteTexcoords()\n";
    // For point sprites the define has to follow the varying's own declaration, or that would be
    // expanded too. Later text such as vTexcoord[3] then becomes SpriteTexcoords()[3] without the
    // translator knowing.
    return s;
}

// uPoint holds the size, its minimum and its maximum in x, y and z. The uniform is declared by
// InterfaceDeclarations for the vertex stage.
std::string DefaultPointSize()
{
    return "    gl_PointSize = clamp(uPoint.x, uPoint.y, uPoint.z);\n";
}

// uFog.x is the start and uFog.y the end; 1 means no fog. With start 10, end 50 and d = 20 the
// factor is 30 / 40 = 0.75. Equal ends would divide by zero, so they give full fog per vertex and
// a step at that distance per pixel. `d` is pasted in unbracketed, and the result isn't clamped
// here.
std::string LinearFogFactor(const std::string& d, bool perVertex)
{
    const std::string equalEnds = perVertex ? "0.0" : "(" + d + " < uFog.x ? 1.0 : 0.0)";
    return "(uFog.y == uFog.x ? " + equalEnds + " : (uFog.y - " + d + ") / (uFog.y - uFog.x))";
}

// `color` must name a writable variable, as its rgb is read and replaced; alpha stays linear. The
// braces keep `linear` local. Values up to 0.0031308 take the straight segment and others the
// power curve: 0.5 becomes about 0.735.
std::string SrgbEncode(const std::string& color)
{
    return "    {\n        vec3 linear = clamp(" + color + ".rgb, 0.0, 1.0);\n        " + color +
           ".rgb = mix(linear * 12.92, 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055, "
           "greaterThan(linear, vec3(0.0031308)));\n    }\n";
}

// Emits code that changes a local vec4 named `color`. Fog is blended before the sRGB encoding, so
// the blend happens in linear values; it leaves alpha alone, so the alpha test sees the shader's
// own.
std::string FogAndAlphaTest(const ShaderTranslationKey& key, bool fog)
{
    std::string s;
    if (fog && key.fogMode != kFogNone) {
        if (key.fogMode == kFogTable) {
            // gl_FragCoord.w is 1 / w of the clip position, so its reciprocal gives back the eye
            // depth. The factor starts at 1.0 and stays there, without fog, if the table mode is
            // none of the three below.
            s += std::string("    float fogDepth = ") +
                 (key.eyeDepthFog ? "1.0 / gl_FragCoord.w" : "gl_FragCoord.z") + ";\n    float fog = 1.0;\n";
            if (key.tableFogMode == D3DFOG_LINEAR)
                s += "    fog = " + LinearFogFactor("fogDepth", false) + ";\n";
            else if (key.tableFogMode == D3DFOG_EXP)
                s += "    fog = exp(-uFog.z * fogDepth);\n";
            else if (key.tableFogMode == D3DFOG_EXP2)
                s += "    fog = exp(-(uFog.z * fogDepth) * (uFog.z * fogDepth));\n";
        } else {
            s += "    float fog = vFog;\n";
        }
        s += "    color.rgb = mix(uFogColor.rgb, color.rgb, clamp(fog, 0.0, 1.0));\n";
    }
    if (key.alphaFunc != D3DCMP_ALWAYS) {
        // Indexed by the D3DCMPFUNC value, which starts at 1 for never; slot 0 fills the gap and
        // also rejects.
        static const char* const conditions[] = {"false",          "false",          "a < uAlphaRef",
                                                 "a == uAlphaRef", "a <= uAlphaRef", "a > uAlphaRef",
                                                 "a != uAlphaRef", "a >= uAlphaRef", "true"};
        const char* condition = key.alphaFunc <= D3DCMP_ALWAYS ? conditions[key.alphaFunc] : "true";
        // Alpha is rounded to a whole step from 0 to 255, so equality tests work and uAlphaRef
        // must be on that scale: 0.5 becomes floor(128.0) = 128.
        s += "    float a = floor(clamp(color.a, 0.0, 1.0) * 255.0 + 0.5);\n    if (!(" +
             std::string(condition) + ")) discard;\n";
    }
    if (key.srgbWrite != 0)
        s += SrgbEncode("color");
    return s;
}

// Decodes the tokens, which also sets `pixel` and `level`, and then runs a translator on the
// instructions. Run handles its own refusals; the catch here covers decoding. If that fails before
// the stage is known, the result reports a vertex shader.
ShaderTranslation TranslateShader(const DWORD* tokens, size_t count, const ShaderTranslationKey& key)
{
    bool pixel = false;
    int level = 0;
    try {
        std::vector<Translation::Instruction> instructions =
            Translation::DecodeInstructions(tokens, count, pixel, level);
        return Translation::Translator(std::move(instructions), pixel, level, key).Run();
    } catch (const Translation::Refusal& refusal) {
        ShaderTranslation result;
        result.error = refusal.cause;
        result.pixel = pixel;
        return result;
    }
}

} // namespace Platform
