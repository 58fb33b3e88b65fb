/*
 * Turns a shader's SPIR-V into GLSL 4.50 for OpenGL and lists how Direct3D constant registers are
 * copied into its uniform block. HlslTranslator renames and relocates the interface variables,
 * lays out the constant block, lets SPIRV-Cross generate the text and then edits that text. Inputs
 * and outputs mostly become plain globals, which a prologue fills from shared varyings and an
 * epilogue writes back at the end of main. Decorations must be complete before the compile, and
 * text edits can only follow it. Errors thrown on the way come back as a failed result.
 */
#include "Platform/Shaders/HlslTranslation.h"

#include "Platform/D3D9Types.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <cctype>
#include <exception>

namespace Platform {

namespace {

constexpr auto kUserSemantic = static_cast<spv::Decoration>(5635);
// Lies above the 16 locations that vertex inputs may take, 0 to 15. The number never reaches the
// final text where MakeGlobal strips the declaration, layout qualifier included.
constexpr uint32_t kPrivateLocation = 16; // where interface variables wait to become globals

// A Direct3D usage and index pair, the form in which both stages and the vertex input list refer
// to a semantic.
struct Semantic {
    BYTE usage = 0;
    BYTE index = 0;
    bool known = false;
};

// Splits a semantic into name and trailing number, ignoring case and an SV_ prefix: TEXCOORD3
// gives TEXCOORD with index 3, SV_Target1 gives COLOR with index 1. Without digits the index is 0,
// and larger numbers are cut to their low byte. A number too long for int makes std::stoi throw,
// which ends the translation with an error.
Semantic ParseSemantic(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.rfind("SV_", 0) == 0)
        text = text.substr(3);
    size_t digits = text.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
        --digits;
    Semantic semantic;
    semantic.index = static_cast<BYTE>(digits < text.size() ? std::stoi(text.substr(digits)) & 0xFF : 0);
    const std::string name = text.substr(0, digits);
    static const struct {
        const char* name;
        BYTE usage;
    } kUsages[] = {{"POSITION", D3DDECLUSAGE_POSITION},
                   {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
                   {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES},
                   {"NORMAL", D3DDECLUSAGE_NORMAL},
                   {"PSIZE", D3DDECLUSAGE_PSIZE},
                   {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
                   {"TANGENT", D3DDECLUSAGE_TANGENT},
                   {"BINORMAL", D3DDECLUSAGE_BINORMAL},
                   {"POSITIONT", D3DDECLUSAGE_POSITIONT},
                   {"COLOR", D3DDECLUSAGE_COLOR},
                   {"TARGET", D3DDECLUSAGE_COLOR},
                   {"FOG", D3DDECLUSAGE_FOG},
                   {"DEPTH", D3DDECLUSAGE_DEPTH}};
    for (const auto& entry : kUsages)
        if (name == entry.name)
            semantic.usage = entry.usage, semantic.known = true;
    return semantic;
}

// A varying of the interface as a value of `components` floats, and back.
std::string Narrow(const std::string& vec4, uint32_t components)
{
    // Indexed by the component count, 1 to 4. Four components need no swizzle, so
    // Narrow("vTexcoord[2]", 2) gives vec2(vTexcoord[2].xy), and with 4 it gives
    // vec4(vTexcoord[2]).
    static const char* const parts[] = {"", ".x", ".xy", ".xyz", ""};
    static const char* const types[] = {"", "float", "vec2", "vec3", "vec4"};
    return std::string(types[components]) + "(" + vec4 + parts[components] + ")";
}

// Fills missing components with 0 and a missing w with 1, so a float2 output named hOut1 becomes
// vec4(hOut1, 0.0, 1.0).
std::string Widen(const std::string& value, uint32_t components)
{
    switch (components) {
    case 1:
        return "vec4(" + value + ", 0.0, 0.0, 1.0)";
    case 2:
        return "vec4(" + value + ", 0.0, 1.0)";
    case 3:
        return "vec4(" + value + ", 1.0)";
    default:
        return "vec4(" + value + ")";
    }
}

// Both stages name their varyings through this mapping, which is what makes a vertex output meet
// the pixel input of the same semantic. An empty string means that no shared varying exists, and
// callers then emit no assignment.
std::string Varying(const Semantic& semantic)
{
    if (semantic.usage == D3DDECLUSAGE_COLOR && semantic.index < 2)
        return "vColor" + std::to_string(semantic.index);
    if (semantic.usage == D3DDECLUSAGE_TEXCOORD && semantic.index < 8)
        return "vTexcoord[" + std::to_string(semantic.index) + "]";
    if (semantic.usage == D3DDECLUSAGE_FOG)
        return "vFog";
    return {};
}

// Turns the declaration of an interface variable into a plain global.
void MakeGlobal(std::string& glsl, const std::string& name)
{
    // Relies on how SPIRV-Cross prints a declaration, with the name last on its line. The first
    // match is the declaration, as it precedes the uses.
    const size_t at = glsl.find(" " + name + ";\n");
    if (at == std::string::npos)
        return;
    const size_t lineStart = glsl.rfind('\n', at) + 1;
    const std::string line = glsl.substr(lineStart, at - lineStart);
    size_t direction = line.rfind(" in ");
    if (direction == std::string::npos)
        direction = line.rfind(" out ");
    if (direction == std::string::npos)
        return;
    // Keeps only what follows the direction word: "layout(location = 16) in vec2 hIn0;" becomes
    // "vec2 hIn0;", which the prologue can then assign to, unlike a real input.
    const size_t typeStart = line.find(' ', direction + 1) + 1;
    glsl.replace(lineStart, at - lineStart, line.substr(typeStart));
}

// Serves one translation of one stage: Run moves the result out and the members gather state on
// the way, so an object must not be run twice. The constant table is held by reference and has to
// outlive it.
class HlslTranslator {
public:
    HlslTranslator(const std::vector<uint32_t>& spirv, const ShaderConstantTableData& table, bool pixel,
                   const ShaderTranslationKey& key)
        : m_compiler(spirv), m_table(table), m_pixel(pixel), m_key(key)
    {
    }

    HlslTranslation Run()
    {
        spirv_cross::CompilerGLSL::Options options;
        options.version = 450;
        options.es = false;
        // Asks for OpenGL's flavour of GLSL, without descriptor sets in the layout qualifiers.
        options.vulkan_semantics = false;
        m_compiler.set_common_options(options);
        const spirv_cross::ShaderResources resources = m_compiler.get_shader_resources();
        // These three set names, locations and offsets that compile() prints, so they have to come
        // before it. They also collect the global names, prologue and epilogue used after it.
        Inputs(resources);
        Outputs(resources);
        Block(resources);
        for (const auto& sampler : resources.sampled_images) {
            const uint32_t binding = m_compiler.get_decoration(sampler.id, spv::DecorationBinding);
            // Pixel samplers keep their number and vertex samplers move up by 16, so the stages do
            // not share units: vertex sampler 1 is bound to 17 but still called vsSampler1.
            m_compiler.set_decoration(sampler.id, spv::DecorationBinding, m_pixel ? binding : 16 + binding);
            // Each stage's samplers have names of their own: one name means one binding in a program.
            m_compiler.set_name(sampler.id, (m_pixel ? "psSampler" : "vsSampler") + std::to_string(binding));
            m_compiler.set_decoration(sampler.id, spv::DecorationDescriptorSet, 0);
        }
        std::string glsl = m_compiler.compile();
        for (const std::string& name : m_globals)
            MakeGlobal(glsl, name);
        Finish(glsl);
        m_result.translation.glsl = std::move(glsl);
        m_result.translation.ok = true;
        m_result.translation.pixel = m_pixel;
        return std::move(m_result);
    }

private:
    void Inputs(const spirv_cross::ShaderResources& resources)
    {
        uint32_t next = 0;
        for (const auto& input : resources.stage_inputs) {
            const Semantic semantic =
                ParseSemantic(m_compiler.get_decoration_string(input.id, kUserSemantic));
            const uint32_t components = m_compiler.get_type(input.type_id).vecsize;
            const std::string name = "hIn" + std::to_string(next);
            m_compiler.set_name(input.id, name);
            if (!m_pixel) {
                // Declaration order gives the input registers, as the device numbers them.
                if (next >= 16)
                    throw std::runtime_error("more than 16 vertex inputs");
                // The location equals the index into the inputs list, so the list tells which
                // usage and index has to feed each attribute location.
                m_compiler.set_decoration(input.id, spv::DecorationLocation, next);
                m_result.translation.inputs[next] = {true, semantic.usage, semantic.index};
            } else {
                m_compiler.set_decoration(input.id, spv::DecorationLocation, kPrivateLocation + next);
                m_globals.push_back(name);
                const std::string varying = Varying(semantic);
                // The text goes to the start of main, so the global holds its varying before the
                // shader's code reads it. vFog is a scalar and is widened to vec4 first, as Narrow
                // would otherwise put a swizzle such as .xy on it.
                if (!varying.empty())
                    m_prologue +=
                        "    " + name + " = " +
                        (varying == "vFog" ? Narrow("vec4(vFog)", components) : Narrow(varying, components)) +
                        ";\n";
            }
            ++next;
        }
    }

    void Outputs(const spirv_cross::ShaderResources& resources)
    {
        uint32_t next = 0;
        for (const auto& output : resources.stage_outputs) {
            const Semantic semantic =
                ParseSemantic(m_compiler.get_decoration_string(output.id, kUserSemantic));
            const uint32_t components = m_compiler.get_type(output.type_id).vecsize;
            const std::string name = "hOut" + std::to_string(next);
            m_compiler.set_name(output.id, name);
            m_compiler.set_decoration(output.id, spv::DecorationLocation, kPrivateLocation + next);
            m_globals.push_back(name);
            const std::string value = Widen(name, components);
            // Colour 0 goes to a local named color rather than straight to the target, because
            // Finish still applies fog and the alpha test to it. Colours 1 to 3 go out unchanged,
            // and their bit in m_colorOutputs makes Finish declare them.
            if (m_pixel) {
                if (semantic.usage == D3DDECLUSAGE_COLOR && semantic.index == 0)
                    m_epilogue += "    color = " + value + ";\n";
                else if (semantic.usage == D3DDECLUSAGE_COLOR && semantic.index < 4)
                    m_epilogue += "    oColor" + std::to_string(semantic.index) + " = " + value + ";\n",
                        m_colorOutputs |= 1u << semantic.index;
                else if (semantic.usage == D3DDECLUSAGE_DEPTH)
                    m_epilogue += "    gl_FragDepth = " + name + (components > 1 ? ".x" : "") + ";\n";
            } else if (semantic.usage == D3DDECLUSAGE_POSITION && semantic.index == 0) {
                m_epilogue += "    gl_Position = " + value + ";\n";
            } else if (semantic.usage == D3DDECLUSAGE_PSIZE) {
                m_epilogue += "    gl_PointSize = " + value + ".x;\n";
                // Keeps Finish from adding the default point size.
                m_writesPointSize = true;
            } else if (semantic.usage == D3DDECLUSAGE_FOG) {
                m_epilogue += "    vFog = " + value + ".x;\n";
            } else if (!Varying(semantic).empty()) {
                m_epilogue += "    " + Varying(semantic) + " = " + value + ";\n";
            }
            ++next;
        }
    }

    const ShaderConstant* FindConstant(const std::string& name) const
    {
        for (const ShaderConstant& constant : m_table.constants)
            if (constant.name == name)
                return &constant;
        return nullptr;
    }

    void Block(const spirv_cross::ShaderResources& resources)
    {
        for (const auto& block : resources.uniform_buffers) {
            // A nonzero size means an earlier block has been laid out. The result has room for one
            // size and one list of copies, so a second block is refused.
            if (m_result.blockSize != 0)
                throw std::runtime_error("more than one constant block");
            const spirv_cross::SPIRType& type = m_compiler.get_type(block.base_type_id);
            m_compiler.set_name(block.base_type_id, m_pixel ? "PixelConstants" : "VertexConstants");
            m_compiler.set_name(block.id, m_pixel ? "psGlobals" : "vsGlobals");
            m_compiler.set_decoration(block.id, spv::DecorationBinding,
                                      m_pixel ? kPixelBlockBinding : kVertexBlockBinding);
            m_compiler.set_decoration(block.id, spv::DecorationDescriptorSet, 0);
            // glslang places the members by HLSL packing, which may overlap (a pixel
            // shader's constant beside a vertex shader's) or share a register; GL wants
            // increasing offsets. Each member gets registers of its own, in order.
            uint32_t offset = 0;
            for (uint32_t i = 0; i < type.member_types.size(); ++i) {
                // Nested offsets and array strides come first, as the declared size read next is
                // computed from them.
                LayOutMember(type, i);
                const auto size = static_cast<uint32_t>(m_compiler.get_declared_struct_member_size(type, i));
                m_compiler.set_member_decoration(type.self, i, spv::DecorationOffset, offset);
                // Constants are matched by name. A member that the table lacks keeps its place in
                // the block but gets no copy. Member reads back the offset set just above, so it
                // cannot run earlier.
                const ShaderConstant* constant = FindConstant(m_compiler.get_member_name(type.self, i));
                if (constant != nullptr)
                    Member(type, i, *constant, 0);
                // Rounds up to whole 16-byte registers: a float3 of 12 bytes advances the offset
                // by 16, and a member of 68 bytes by 80.
                offset += (size + 15) / 16 * 16;
            }
            m_result.blockSize = offset;
        }
    }

    // A structure inside the block takes GL's std140 layout, which the copies follow
    // (glslang's HLSL packing of it may not be expressible in GLSL); arrays of it step
    // by its size in whole 16-byte units.
    void LayOutMember(const spirv_cross::SPIRType& parent, uint32_t index)
    {
        const spirv_cross::SPIRType& type = m_compiler.get_type(parent.member_types[index]);
        if (type.basetype != spirv_cross::SPIRType::Struct)
            return;
        uint32_t offset = 0;
        for (uint32_t i = 0; i < type.member_types.size(); ++i) {
            // Goes depth first, since the size of a nested structure is only right once its own
            // members have been placed.
            LayOutMember(type, i);
            const spirv_cross::SPIRType& member = m_compiler.get_type(type.member_types[i]);
            const bool wide = member.basetype == spirv_cross::SPIRType::Struct || !member.array.empty() ||
                              member.columns > 1 || member.vecsize > 2;
            // Scalars align to 4 bytes, two-component vectors to 8 and everything else to 16. For
            // float a, float2 b, float3 c the offsets are 0, 8 and 16. The end is then 28, which
            // gives an array of the structure a stride of 32.
            const uint32_t alignment = wide ? 16 : 4 * member.vecsize;
            offset = (offset + alignment - 1) / alignment * alignment;
            m_compiler.set_member_decoration(type.self, i, spv::DecorationOffset, offset);
            offset += static_cast<uint32_t>(m_compiler.get_declared_struct_member_size(type, i));
        }
        if (!type.array.empty())
            m_compiler.set_decoration(parent.member_types[index], spv::DecorationArrayStride,
                                      (offset + 15) / 16 * 16);
    }

    // The copies of a structure's members, element by element, `base` bytes into the block.
    void StructureMembers(const spirv_cross::SPIRType& type, const ShaderConstant& constant, uint32_t base,
                          uint32_t stride)
    {
        const uint32_t elements = std::max<uint32_t>(1, constant.elements);
        const UINT perElement = RegistersPerElement(constant);
        // Members are paired by position, not by name, so the table must list them in the order of
        // the compiled type. The smaller count keeps both lists in range.
        const uint32_t members = std::min<uint32_t>(static_cast<uint32_t>(type.member_types.size()),
                                                    static_cast<uint32_t>(constant.members.size()));
        for (uint32_t e = 0; e < elements; ++e)
            for (uint32_t i = 0; i < members; ++i) {
                ShaderConstant member = constant.members[i];
                // Registers and bytes advance separately: with 2 registers per element and a
                // stride of 32, element 3 starts 6 registers and 96 bytes after element 0.
                member.registerIndex += e * perElement;
                Member(type, i, member, base + e * stride);
            }
    }

    // Adds one copy for a plain member and recurses through StructureMembers for a structure.
    // Offsets in `block` are relative to that structure, and `base` carries the distance from the
    // start of the whole uniform block.
    void Member(const spirv_cross::SPIRType& block, uint32_t index, const ShaderConstant& constant,
                uint32_t base)
    {
        // A constant without registers has no source to copy from.
        if (constant.registerCount == 0)
            return;
        const spirv_cross::SPIRType& type = m_compiler.get_type(block.member_types[index]);
        if (type.basetype == spirv_cross::SPIRType::Struct) {
            StructureMembers(type, constant, base + m_compiler.type_struct_member_offset(block, index),
                             type.array.empty() ? 0
                                                : m_compiler.type_struct_member_array_stride(block, index));
            return;
        }
        HlslConstantCopy copy;
        copy.offset = base + m_compiler.type_struct_member_offset(block, index);
        copy.set = constant.registerSet;
        copy.registerIndex = constant.registerIndex;
        copy.registerCount = constant.registerCount;
        copy.integer = type.basetype != spirv_cross::SPIRType::Float;
        const uint32_t elements = type.array.empty() ? 1 : std::max<uint32_t>(1, type.array[0]);
        // Splits the registers evenly over the elements, so 12 registers for 3 matrices make 4
        // each. The lower bound keeps the count from becoming 0 when there are fewer registers
        // than elements.
        copy.perElement = std::max<uint32_t>(1, constant.registerCount / elements);
        if (!type.array.empty())
            copy.elementStride = m_compiler.type_struct_member_array_stride(block, index);
        if (type.columns > 1) {
            copy.vectorStride = m_compiler.type_struct_member_matrix_stride(block, index);
            const bool rowMajor =
                m_compiler.has_member_decoration(block.self, index, spv::DecorationRowMajor);
            // Bytes of one stored vector, which is a row or a column depending on the decoration.
            // For 4 columns of 3 components that is 16 bytes when row major and 12 otherwise.
            copy.bytes = 4 * (rowMajor ? type.columns : type.vecsize);
        } else {
            copy.bytes = 4 * type.vecsize;
        }
        // One register holds four 4-byte values, so no vector copies more than 16 bytes.
        copy.bytes = std::min<uint32_t>(copy.bytes, 16);
        m_result.copies.push_back(copy);
    }

    void Finish(std::string& glsl) const
    {
        std::string declarations = InterfaceDeclarations(m_pixel, m_key);
        if (m_pixel) {
            declarations += "uniform vec4 uFogColor;\nuniform vec4 uFog;\nuniform float uAlphaRef;\n"
                            "layout(location = 0) out vec4 oColor0;\n";
            for (uint32_t n = 1; n < 4; ++n)
                if (m_colorOutputs & (1u << n))
                    declarations += "layout(location = " + std::to_string(n) + ") out vec4 oColor" +
                                    std::to_string(n) + ";\n";
        } else {
            declarations += "uniform vec4 uViewport;\nuniform vec4 uClipPlane[6];\n";
            if (m_key.clipPlanes != 0)
                declarations += "out float gl_ClipDistance[6];\n";
        }
        // GLSL wants #version ahead of all declarations, so they go in after the first line.
        const size_t afterVersion = glsl.find('\n') + 1;
        glsl.insert(afterVersion, declarations);
        const std::string mainStart = "void main()\n{\n";
        // Positions are taken after the insertion above, which would have shifted them. The last
        // brace of the text is taken as the end of main, so main has to be the last thing
        // SPIRV-Cross prints.
        const size_t body = glsl.find(mainStart);
        const size_t end = glsl.rfind('}');
        if (body == std::string::npos || end == std::string::npos || end < body)
            throw std::runtime_error("the generated GLSL has no main function");
        std::string epilogue;
        if (m_pixel) {
            // A block of its own, so that its names cannot meet the shader's.
            epilogue = "    {\n    vec4 color = vec4(0.0);\n" + m_epilogue + FogAndAlphaTest(m_key, m_fog) +
                       "    oColor0 = color;\n    }\n";
        } else {
            // Varyings get defaults first and the shader's own outputs after them, so a pixel
            // shader finds defined values even for those this vertex shader leaves out.
            epilogue = "    vColor0 = vec4(1.0);\n    vColor1 = vec4(0.0);\n    vFog = 1.0;\n"
                       "    for (int i = 0; i < 8; ++i) vTexcoord[i] = vec4(0.0, 0.0, 0.0, 1.0);\n" +
                       (m_writesPointSize ? std::string() : DefaultPointSize()) + m_epilogue;
            // Clip distances use the position as the shader wrote it, so they must come before the
            // shift below.
            for (int plane = 0; plane < 6; ++plane)
                if (m_key.clipPlanes & (1u << plane))
                    epilogue += "    gl_ClipDistance[" + std::to_string(plane) +
                                "] = dot(gl_Position, uClipPlane[" + std::to_string(plane) + "]);\n";
            // Multiplying by w cancels the later perspective divide, so the shift is the same at
            // any depth. With uViewport.z at 640, x moves by 1/640 of a range that is 2 wide,
            // which is half of one of 640 columns. The y shift is slightly under half a row.
            epilogue += "    gl_Position.xy += vec2(1.0 / uViewport.z, -(1.0 - 1.0 / 128.0) / uViewport.w) * "
                        "gl_Position.w;\n";
        }
        // The later position is filled first; inserting the prologue before it would make `end`
        // stale.
        glsl.insert(end, epilogue);
        glsl.insert(body + mainStart.size(), m_prologue);
    }

    spirv_cross::CompilerGLSL m_compiler;
    const ShaderConstantTableData& m_table;
    bool m_pixel;
    ShaderTranslationKey m_key;
    HlslTranslation m_result;
    // Names of the interface variables that MakeGlobal turns into plain globals once the text
    // exists.
    std::vector<std::string> m_globals;
    std::string m_prologue, m_epilogue;
    bool m_writesPointSize = false;
    // Bit n stands for colour output n. Bit 0 is set from the start, as Finish declares oColor0
    // for every pixel shader.
    uint32_t m_colorOutputs = 1;
    // Reads m_table, so it has to stay declared after it. The low 16 bits hold the shader model:
    // 0x0200 for ps_2_0 enables fog, while 0x0300 for ps_3_0 does not.
    bool m_fog = (m_table.version & 0xFFFF) < 0x0300; // no fixed-function fog after ps_3_0
};

} // namespace

HlslTranslation TranslateHlsl(const std::vector<uint32_t>& spirv, const ShaderConstantTableData& table,
                              bool pixel, const ShaderTranslationKey& key)
{
    // The translator is also constructed inside the try, since SPIRV-Cross parses the module there
    // and may throw. The prefix is put on errors thrown by this code as well, such as the limit on
    // vertex inputs.
    try {
        return HlslTranslator(spirv, table, pixel, key).Run();
    } catch (const std::exception& error) {
        HlslTranslation failed;
        failed.translation.pixel = pixel;
        failed.translation.error = std::string("SPIRV-Cross: ") + error.what();
        return failed;
    }
}

} // namespace Platform
