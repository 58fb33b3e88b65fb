// The translator's instructions: arithmetic, flow control and texture operations.
#include "Platform/Shaders/ShaderTranslatorDetail.h"

namespace Platform::Translation {

namespace {

// Writes decoded instructions out as GLSL text, one at a time. Translate offers each to
// Arithmetic, FlowControl and TextureOp until one returns true, and throws Refusal when none does.
// They hand expressions to Write or whole statements to Line. State carries over, so instructions
// must arrive in stream order: m_code selects the function body being filled, m_depth and
// m_loopDepth track open blocks, and m_padRows holds a matrix sequence in progress.
std::string Vec4(const std::string& scalar)
{
    return "vec4(" + scalar + ")";
}

} // namespace

// Dots source 0 with consecutive registers counted up from source 1, one per row. Rows beyond
// `rows` become 0.0 to fill the vec4: m3x2 with c4 uses c4 and c5 and ends in two zeros.
std::string Translator::MatrixProduct(const Instruction& ins, int columns, int rows)
{
    const std::string v = Source(ins.Source(0));
    const char* part = columns == 3 ? ".xyz" : "";
    std::string value = "vec4(";
    for (int row = 0; row < 4; ++row) {
        if (row > 0)
            value += ", ";
        value += row < rows ? "dot(" + v + part + ", " + Source(ins.Source(1), row) + part + ")" : "0.0";
    }
    return value + ")";
}

// The comparison is a three-bit field of the token; 3, for instance, selects >=. The scalar form
// brings its own parentheses, which the callers' "if " relies on; the vector form gives a boolean
// vector that SetP indexes by component.
std::string Translator::Compare(DWORD control, const std::string& a, const std::string& b, bool vector)
{
    using ShaderTokens::Comparison;
    static const char* const scalarOps[] = {"", ">", "==", ">=", "<", "!=", "<="};
    static const char* const vectorOps[] = {"",         "greaterThan", "equal",        "greaterThanEqual",
                                            "lessThan", "notEqual",    "lessThanEqual"};
    const DWORD index = (control >> ShaderTokens::ComparisonShift) & 7;
    if (index == 0 || index > 6)
        throw Refusal{"a comparison is unknown"};
    if (vector)
        return std::string(vectorOps[index]) + "(" + a + ", " + b + ")";
    return "(" + a + " " + scalarOps[index] + " " + b + ")";
}

bool Translator::Arithmetic(const Instruction& ins)
{
    const auto s = [&](size_t i) { return Source(ins.Source(i)); };
    switch (ins.op) {
    case Opcode::Mov:
    case Opcode::MovA:
        Write(ins, s(0));
        return true;
    case Opcode::Add:
        Write(ins, s(0) + " + " + s(1));
        return true;
    case Opcode::Sub:
        Write(ins, s(0) + " - " + s(1));
        return true;
    case Opcode::Mul:
        Write(ins, s(0) + " * " + s(1));
        return true;
    case Opcode::Mad:
        Write(ins, s(0) + " * " + s(1) + " + " + s(2));
        return true;
    case Opcode::Rcp:
        Write(ins, Vec4("1.0 / " + Scalar(ins.Source(0))));
        return true;
    case Opcode::Rsq:
        Write(ins, Vec4("inversesqrt(abs(" + Scalar(ins.Source(0)) + "))"));
        return true;
    case Opcode::Dp3:
        Write(ins, Vec4("dot(" + s(0) + ".xyz, " + s(1) + ".xyz)"));
        return true;
    case Opcode::Dp4:
        Write(ins, Vec4("dot(" + s(0) + ", " + s(1) + ")"));
        return true;
    case Opcode::Min:
        Write(ins, "min(" + s(0) + ", " + s(1) + ")");
        return true;
    case Opcode::Max:
        Write(ins, "max(" + s(0) + ", " + s(1) + ")");
        return true;
    case Opcode::Slt:
        Write(ins, "vec4(lessThan(" + s(0) + ", " + s(1) + "))");
        return true;
    case Opcode::Sge:
        Write(ins, "vec4(greaterThanEqual(" + s(0) + ", " + s(1) + "))");
        return true;
    case Opcode::Exp:
        Write(ins, Vec4("exp2(" + Scalar(ins.Source(0)) + ")"));
        return true;
    case Opcode::ExpP: {
        const std::string x = Scalar(ins.Source(0));
        // Below model 2 expp fills four different components: x = 2.5 gives 4, 0.5, about 5.657
        // and 1. From model 2 on one value goes to all of them.
        Write(ins, m_level < 20 ? "vec4(exp2(floor(" + x + ")), fract(" + x + "), exp2(" + x + "), 1.0)"
                                : Vec4("exp2(" + x + ")"));
        return true;
    }
    case Opcode::Log:
        Write(ins, Vec4("log2(abs(" + Scalar(ins.Source(0)) + "))"));
        return true;
    case Opcode::LogP:
        Write(ins, m_level < 20 ? "LogP(" + Scalar(ins.Source(0)) + ")"
                                : Vec4("log2(abs(" + Scalar(ins.Source(0)) + "))"));
        return true;
    case Opcode::Lit:
        Write(ins, "Lit(" + s(0) + ")");
        return true;
    case Opcode::Dst:
        Write(ins, "vec4(1.0, " + s(0) + ".y * " + s(1) + ".y, " + s(0) + ".z, " + s(1) + ".w)");
        return true;
    case Opcode::Lrp:
        // mix takes its weight last and the end point for weight 1 second, hence the reversed
        // operands: source 0 at 0.25 gives a quarter of source 1 and three quarters of source 2.
        Write(ins, "mix(" + s(2) + ", " + s(1) + ", " + s(0) + ")");
        return true;
    case Opcode::Frc:
        Write(ins, "fract(" + s(0) + ")");
        return true;
    case Opcode::M4x4:
        Write(ins, MatrixProduct(ins, 4, 4));
        return true;
    case Opcode::M4x3:
        Write(ins, MatrixProduct(ins, 4, 3));
        return true;
    case Opcode::M3x4:
        Write(ins, MatrixProduct(ins, 3, 4));
        return true;
    case Opcode::M3x3:
        Write(ins, MatrixProduct(ins, 3, 3));
        return true;
    case Opcode::M3x2:
        Write(ins, MatrixProduct(ins, 3, 2));
        return true;
    case Opcode::Pow:
        Write(ins, Vec4("pow(abs(" + s(0) + ".x), " + s(1) + ".x)"));
        return true;
    case Opcode::Crs:
        Write(ins, "vec4(cross(" + s(0) + ".xyz, " + s(1) + ".xyz), 0.0)");
        return true;
    case Opcode::Sgn:
        Write(ins, "sign(" + s(0) + ")");
        return true;
    case Opcode::Abs:
        Write(ins, "abs(" + s(0) + ")");
        return true;
    case Opcode::Nrm:
        // The floor of 1e-38 keeps a zero vector from dividing by zero; it comes out as zero. (3,
        // 4, 0) has a squared length of 25 and is scaled by 0.2, and w is scaled along with it.
        Write(ins, s(0) + " * inversesqrt(max(dot(" + s(0) + ".xyz, " + s(0) + ".xyz), 1e-38))");
        return true;
    case Opcode::SinCos:
        Write(ins, "vec4(cos(" + s(0) + ".x), sin(" + s(0) + ".x), 0.0, 0.0)");
        return true;
    case Opcode::Cnd:
        // With a boolean vector as its last argument mix selects instead of blending: source 1
        // where source 0 exceeds 0.5, else source 2. Exactly 0.5 takes source 2, whereas in cmp
        // exactly 0 takes source 1.
        Write(ins, "mix(" + s(2) + ", " + s(1) + ", greaterThan(" + s(0) + ", vec4(0.5)))");
        return true;
    case Opcode::Cmp:
        Write(ins, "mix(" + s(2) + ", " + s(1) + ", greaterThanEqual(" + s(0) + ", vec4(0.0)))");
        return true;
    case Opcode::Dp2Add:
        Write(ins, Vec4("dot(" + s(0) + ".xy, " + s(1) + ".xy) + " + s(2) + ".x"));
        return true;
    case Opcode::Dsx:
        Write(ins, "dFdx(" + s(0) + ")");
        return true;
    case Opcode::Dsy:
        Write(ins, "dFdy(" + s(0) + ")");
        return true;
    case Opcode::Bem: {
        // The destination's number picks the bump matrix, masked to 0 to 7. With source 1's xy as
        // (u, v), x gains m.x * u + m.z * v and y gains m.y * u + m.w * v.
        const std::string m = "uBumpEnvMatrix[" + std::to_string(RegisterNumber(ins.dest.token) & 7) + "]";
        Write(ins, "vec4(" + s(0) + ".xy + vec2(dot(" + m + ".xz, " + s(1) + ".xy), dot(" + m + ".yw, " +
                       s(1) + ".xy)), 0.0, 0.0)");
        return true;
    }
    case Opcode::SetP: {
        const DWORD mask = (ins.dest.token >> ShaderTokens::WriteMaskShift) & 0xF;
        const std::string p = DestName(ins.dest);
        const std::string value = Compare(ins.token, s(0), s(1), true);
        // Predicate components are assigned one by one under the write mask, without going through
        // Write: a mask of 5 sets [0] and [2] and leaves the others.
        for (int i = 0; i < 4; ++i)
            if (mask & (1u << i))
                Line(p + "[" + std::to_string(i) + "] = " + value + "[" + std::to_string(i) + "];");
        return true;
    }
    default:
        return false;
    }
}

bool Translator::FlowControl(const Instruction& ins)
{
    const auto scalar = [&](size_t i) { return Source(ins.Source(i)) + ".x"; };
    switch (ins.op) {
    case Opcode::If:
        Line("if (" + BoolValue(ins.Source(0)) + ") {");
        ++m_depth;
        return true;
    case Opcode::IfC:
        Line("if " + Compare(ins.token, scalar(0), scalar(1), false) + " {");
        ++m_depth;
        return true;
    case Opcode::Else:
        // Depth 1 is the function body itself, so no block is open. The depth drops for the brace
        // line and rises again, leaving the count of open blocks unchanged.
        if (m_depth <= 1)
            throw Refusal{"else without if"};
        --m_depth;
        Line("} else {");
        ++m_depth;
        return true;
    case Opcode::EndIf:
    case Opcode::EndLoop:
    case Opcode::EndRep:
        if (m_depth <= 1)
            throw Refusal{"a block ends that was not opened"};
        // Loop and rep both raise m_loopDepth, but loop alone pushes an aL name, so endrep must
        // leave m_loopNames as it is.
        if (ins.op != Opcode::EndIf) {
            if (m_loopDepth == 0)
                throw Refusal{"a loop ends that was not opened"};
            --m_loopDepth;
            if (ins.op == Opcode::EndLoop && !m_loopNames.empty())
                m_loopNames.pop_back();
        }
        --m_depth;
        Line("}");
        return true;
    case Opcode::Loop: {
        // The integer register holds count, start and step in x, y and z: (3, 10, 2) runs three
        // times with aL at 10, 12 and 14. The count is capped at 255, and zero or less runs no
        // pass.
        const std::string i = IntRegister(ins.Source(1));
        const std::string n = std::to_string(m_loopDepth);
        const std::string aL = "aL" + n;
        Line("for (int n" + n + " = 0, " + aL + " = " + i + ".y; n" + n + " < min(" + i + ".x, 255); ++n" +
             n + ", " + aL + " += " + i + ".z) {");
        m_loopNames.push_back(aL);
        ++m_loopDepth, ++m_depth;
        return true;
    }
    case Opcode::Rep: {
        // Rep has no aL and takes its count from source 0. Names are numbered by m_loopDepth,
        // shared with loop, so a rep inside a loop gets n1 beside n0.
        const std::string i = IntRegister(ins.Source(0));
        const std::string n = std::to_string(m_loopDepth);
        Line("for (int n" + n + " = 0; n" + n + " < min(" + i + ".x, 255); ++n" + n + ") {");
        ++m_loopDepth, ++m_depth;
        return true;
    }
    case Opcode::Break:
    case Opcode::BreakC:
    case Opcode::BreakP:
        if (m_loopDepth == 0)
            throw Refusal{"break outside a loop"};
        if (ins.op == Opcode::Break)
            Line("break;");
        else if (ins.op == Opcode::BreakC)
            Line("if " + Compare(ins.token, scalar(0), scalar(1), false) + " break;");
        else
            Line("if (" + BoolValue(ins.Source(0)) + ") break;");
        return true;
    case Opcode::Call:
    case Opcode::CallNz: {
        const DWORD label = RegisterNumber(ins.Source(0).token);
        CheckRange(ShaderTokens::RegisterTypeOf(ins.Source(0).token), label);
        // A call may precede its label, so a placeholder body makes the function exist. Adding map
        // entries moves none of the others, which keeps m_code valid when it points at a label's
        // body.
        if (!m_labels.count(label))
            m_labels[label] = "    return;\n"; // a label that never comes does nothing
        if (m_code == &m_labels[label])
            throw Refusal{"a subroutine calls itself"};
        Line(ins.op == Opcode::Call
                 ? "L" + std::to_string(label) + "();"
                 : "if (" + BoolValue(ins.Source(1)) + ") L" + std::to_string(label) + "();");
        return true;
    }
    case Opcode::Ret:
        if (m_depth == 1 && m_loopDepth == 0)
            Line("return;");
        else
            Line("return;");
        return true;
    case Opcode::Label: {
        // Output moves to another function here; an open block would have its closing brace
        // written into the wrong body.
        if (m_depth != 1 || m_loopDepth != 0)
            throw Refusal{"a label inside a block"};
        const DWORD label = RegisterNumber(ins.Source(0).token);
        CheckRange(ShaderTokens::RegisterTypeOf(ins.Source(0).token), label);
        // Clearing drops the placeholder an earlier call may have left. Statements from here on go
        // to this label until the next one.
        m_labels[label].clear();
        m_code = &m_labels[label];
        return true;
    }
    default:
        return false;
    }
}

std::string Translator::TexcoordInput(DWORD number)
{
    CheckRange(RegisterType::Texture, number);
    return "vTexcoord[" + std::to_string(number) + "]";
}

// Returns a lookup of the form "texture(sN, coordinate)" and declares the sampler on first use.
// TextureOp cuts this text apart for bias, level and gradient lookups, so the eight-character
// prefix and the closing parenthesis at the very end have to stay.
std::string Translator::Sample(DWORD unit, const std::string& coord)
{
    CheckRange(RegisterType::Sampler, unit);
    const std::string n = std::to_string(unit);
    std::string type = "sampler2D";
    std::string parts = ".xy";
    // From model 2 on the shader's own dcl gives the texture type; below that the key supplies it,
    // so one stream can translate differently for different bound textures.
    const bool cube = m_level >= 20
                          ? m_samplerTypes[unit] == static_cast<uint8_t>(ShaderTokens::TextureType::Cube)
                          : m_key.samplerKinds[unit] == kSamplerCube;
    if (cube)
        type = "samplerCube", parts = ".xyz";
    else if (m_level >= 20 && m_samplerTypes[unit] == static_cast<uint8_t>(ShaderTokens::TextureType::Volume))
        type = "sampler3D", parts = ".xyz";
    const std::string name = "s" + n;
    // Vertex shaders sample through units 16-19.
    const std::string binding = m_pixel ? n : std::to_string(16 + unit);
    if (!m_pixel && unit >= 4)
        throw Refusal{"vertex shaders have samplers s0-s3"};
    // insert reports whether the name is new, so a sampler used by several instructions is
    // declared once.
    if (m_declared.insert(name).second)
        m_globals = "layout(binding = " + binding + ") uniform " + type + " " + name + ";\n" + m_globals;
    // A coordinate that is not finite (a projection by 0) would make some drivers'
    // lookups fault: a cube lookup samples along +z instead, others at 0.
    if (cube)
        return "texture(" + name + ", FiniteDirection((" + coord + ").xyz))";
    return "texture(" + name + ", FiniteCoordinate(" + coord + ")" + parts + ")";
}

bool Translator::TextureOp(const Instruction& ins)
{
    if (!m_pixel && ins.op != Opcode::TexLdl)
        return false;
    const DWORD dest = RegisterNumber(ins.dest.token);
    const auto source = [&](size_t i) { return RegisterNumber(ins.Source(i).token); };
    const auto tReg = [&](size_t i) { return Source(ins.Source(i)); };
    switch (ins.op) {
    case Opcode::Tex:
        // The operand roles change with the model. Up to 1.3 the destination number is both
        // coordinate set and unit, so tex t2 reads s2 at vTexcoord[2]; 1.4 takes the coordinate
        // from source 0 but keeps the destination as unit; from 2.0 on source 1 names the sampler.
        if (m_level < 14) {
            std::string coord = TexcoordInput(dest);
            if (dest < 8 && m_key.projectDivide[dest] != 0)
                coord = "vec4(" + coord + ".xyz / " + coord + "[" +
                        std::to_string(m_key.projectDivide[dest] - 1) + "], 1.0)";
            Write(ins, Sample(dest, coord));
        } else if (m_level == 14) {
            Write(ins, Sample(dest, Source(ins.Source(0))));
        } else {
            const std::string coord = Source(ins.Source(0));
            const DWORD unit = source(1);
            if (ins.token & ShaderTokens::TexLdProject)
                Write(ins, Sample(unit, coord + " / " + coord + ".w"));
            else if (ins.token & ShaderTokens::TexLdBias) {
                // The bias is a third argument of texture(), so the closing parenthesis is cut off
                // and written back after it.
                const std::string sample = Sample(unit, coord);
                Write(ins, sample.substr(0, sample.size() - 1) + ", " + coord + ".w)");
            } else
                Write(ins, Sample(unit, coord));
        }
        return true;
    case Opcode::TexLdl:
    case Opcode::TexLdd: {
        const std::string sample = Sample(source(1), Source(ins.Source(0)));
        // Leaves the sampler and coordinate arguments, 8 characters cut in front and 1 behind, for
        // the function that replaces texture().
        const std::string lookup = sample.substr(8, sample.size() - 9); // "texture(" ... ")"
        if (ins.op == Opcode::TexLdl)
            Write(ins, "textureLod(" + lookup + ", " + Source(ins.Source(0)) + ".w)");
        else
            Write(ins, "textureGrad(" + lookup + ", " + Source(ins.Source(2)) + ".xy, " +
                           Source(ins.Source(3)) + ".xy)");
        return true;
    }
    case Opcode::TexCoord:
        if (m_level < 14)
            Write(ins, "clamp(vec4(" + TexcoordInput(dest) + ".xyz, 1.0), 0.0, 1.0)");
        else
            Write(ins, "vec4(" + Source(ins.Source(0)) + ".xyz, 1.0)");
        return true;
    case Opcode::TexKill: {
        // Model 1.x tests x, y and z; later models every component.
        const std::string value = m_level < 14 ? TexcoordInput(dest) : RegisterValue(ins.dest);
        if (m_level < 20)
            Line("if (any(lessThan(" + value + ".xyz, vec3(0.0)))) discard;");
        else
            Line("if (any(lessThan(" + value + ", vec4(0.0)))) discard;");
        return true;
    }
    case Opcode::TexBem:
    case Opcode::TexBemL: {
        const std::string m = "uBumpEnvMatrix[" + std::to_string(dest & 7) + "]";
        const std::string t = tReg(0);
        std::string value = Sample(dest, "vec4(" + TexcoordInput(dest) + ".xy + vec2(dot(" + m + ".xz, " + t +
                                             ".xy), dot(" + m + ".yw, " + t + ".xy)), 0.0, 1.0)");
        if (ins.op == Opcode::TexBemL) {
            const std::string l = "uBumpEnvLuminance[" + std::to_string(dest & 7) + "]";
            // Luminance scales colour and leaves alpha alone through the trailing 1.0: z = 0.5
            // with scale 1 and offset 0.25 multiplies by 0.75.
            value =
                "(" + value + " * vec4(vec3(clamp(" + t + ".z * " + l + ".x + " + l + ".y, 0.0, 1.0)), 1.0))";
        }
        Write(ins, value);
        return true;
    }
    case Opcode::TexReg2Ar:
        Write(ins, Sample(dest, "vec4(" + tReg(0) + ".w, " + tReg(0) + ".x, 0.0, 1.0)"));
        return true;
    case Opcode::TexReg2Gb:
        Write(ins, Sample(dest, "vec4(" + tReg(0) + ".y, " + tReg(0) + ".z, 0.0, 1.0)"));
        return true;
    case Opcode::TexReg2Rgb:
        Write(ins, Sample(dest, "vec4(" + tReg(0) + ".xyz, 1.0)"));
        return true;
    case Opcode::TexM3x2Pad:
    case Opcode::TexM3x3Pad: {
        // Each pad leaves one row's dot product in m0 or m1 for the texm instruction that ends the
        // sequence. The register number is kept too, since texm3x3vspec needs that row's w later.
        const std::string row = "m" + std::to_string(m_padRows.size());
        if (m_padRows.size() >= 2)
            throw Refusal{"too many texm pad instructions"};
        Uses(row, "float", "0.0");
        Line(row + " = dot(" + TexcoordInput(dest) + ".xyz, " + tReg(0) + ".xyz);");
        m_padRows.push_back(dest);
        return true;
    }
    case Opcode::TexM3x2Tex:
    case Opcode::TexM3x2Depth:
    case Opcode::TexM3x3Tex:
    case Opcode::TexM3x3:
    case Opcode::TexM3x3Spec:
    case Opcode::TexM3x3VSpec: {
        const bool three = ins.op != Opcode::TexM3x2Tex && ins.op != Opcode::TexM3x2Depth;
        // The finishing instruction supplies the last row itself, so a 3x3 needs two pads before
        // it and a 3x2 one. Otherwise it would read a row that no pad of this sequence computed.
        if (m_padRows.size() != (three ? 2u : 1u))
            throw Refusal{"a texm instruction without its pad rows"};
        const std::string last = "dot(" + TexcoordInput(dest) + ".xyz, " + tReg(0) + ".xyz)";
        const std::string n = three ? "vec3(m0, m1, " + last + ")" : "vec3(m0, " + last + ", 0.0)";
        if (ins.op == Opcode::TexM3x2Tex || ins.op == Opcode::TexM3x3Tex)
            Write(ins, Sample(dest, "vec4(" + n + ", 1.0)"));
        else if (ins.op == Opcode::TexM3x3)
            Write(ins, "vec4(" + n + ", 1.0)");
        else if (ins.op == Opcode::TexM3x2Depth) {
            // Depth is the first row over the second, 3 and 4 giving 0.75, and 1.0 when the
            // divisor is 0. The braces keep nd local, so repeated use does not redeclare it.
            Line("{ vec3 nd = " + n + "; oDepthFromTex = nd.y != 0.0 ? nd.x / nd.y : 1.0; }");
            Uses("oDepthFromTex", "float", "1.0");
            Uses("oDepth", "vec4", "vec4(0.0)");
            Line("oDepth = vec4(oDepthFromTex);");
            m_writesDepth = true;
        } else {
            // texm3x3spec takes the eye vector from a register; texm3x3vspec assembles it from the
            // w of the three rows' coordinates.
            const std::string eye = ins.op == Opcode::TexM3x3Spec ? Source(ins.Source(1)) + ".xyz"
                                                                  : "vec3(" + TexcoordInput(m_padRows[0]) +
                                                                        ".w, " + TexcoordInput(m_padRows[1]) +
                                                                        ".w, " + TexcoordInput(dest) + ".w)";
            // Reflects the eye vector e about the normal n as 2n(n.e)/(n.n) - e, which needs no
            // unit length: n = (0, 0, 2) and e = (1, 0, 1) give (-1, 0, 1). Numbered names keep
            // several reflections in one shader apart.
            const std::string r = "w" + std::to_string(m_temp++);
            Line("vec3 " + r + "n = " + n + ";");
            Line("vec3 " + r + " = 2.0 * " + r + "n * dot(" + r + "n, " + eye + ") / max(dot(" + r + "n, " +
                 r + "n), 1e-38) - " + eye + ";");
            Write(ins, Sample(dest, "vec4(" + r + ", 1.0)"));
        }
        m_padRows.clear();
        return true;
    }
    case Opcode::TexDp3Tex:
        Write(ins,
              Sample(dest, "vec4(dot(" + TexcoordInput(dest) + ".xyz, " + tReg(0) + ".xyz), 0.0, 0.0, 1.0)"));
        return true;
    case Opcode::TexDp3:
        Write(ins, "vec4(dot(" + TexcoordInput(dest) + ".xyz, " + tReg(0) + ".xyz))");
        return true;
    case Opcode::TexDepth: {
        // Like texm3x2depth, but both parts come from one register: x over y, or 1.0 where y is 0.
        const std::string r = RegisterValue(ins.dest);
        Uses("oDepth", "vec4", "vec4(0.0)");
        Line("oDepth = vec4(" + r + ".y != 0.0 ? " + r + ".x / " + r + ".y : 1.0);");
        m_writesDepth = true;
        return true;
    }
    default:
        return false;
    }
}

void Translator::Translate(const Instruction& ins, bool nextCoIssued)
{
    switch (ins.op) {
    case Opcode::Nop:
    case Opcode::Phase:
    case Opcode::Def:
    case Opcode::DefI:
    case Opcode::DefB:
    case Opcode::Dcl:
        return;
    default:
        break;
    }
    // A co-issued pair reads its sources before either writes.
    if (nextCoIssued && !m_deferring) {
        // The first of the pair opens a block. If it writes r0.rgb from r1 and its partner writes
        // r1.a from r0.b, the partner must still see the old r0.b, so assignments wait in
        // m_deferred.
        Line("{");
        m_deferring = true;
    }
    if (!Arithmetic(ins) && !FlowControl(ins) && !TextureOp(ins))
        throw Refusal{"opcode " + std::to_string(static_cast<DWORD>(ins.op)) +
                      " is not valid in this shader"};
    // An instruction whose successor is not co-issued ends the group and releases the held writes
    // in order. The list is then emptied so that the next pair does not repeat them.
    if (m_deferring && !nextCoIssued) {
        for (const std::string& write : m_deferred)
            Line(write);
        m_deferred.clear();
        m_deferring = false;
        Line("}");
    }
}

} // namespace Platform::Translation
