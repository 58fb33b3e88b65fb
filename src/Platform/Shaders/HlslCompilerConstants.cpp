// The constant table of compiled HLSL: the global uniforms of the glslang tree with
// their D3DX types and registers.
#include "Platform/Shaders/HlslCompilerDetail.h"

#include "Platform/Shaders/HlslLegacySyntax.h"
#include "Platform/Shaders/ShaderAssembler.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include <map>
#include <optional>

namespace Platform::Hlsl {
namespace {

// A uniform on its way into the table. Without `givenRegister` BuildConstantTable picks the
// register; `location` is kept for its error messages.
struct Declared {
    ShaderConstant constant;
    std::optional<UINT> givenRegister;
    glslang::TSourceLoc location;
};

// Everything not listed falls to float, including types that are not numbers, so callers test
// IsNumeric first.
D3DXPARAMETER_TYPE ScalarType(glslang::TBasicType basic)
{
    switch (basic) {
    case glslang::EbtBool:
        return D3DXPT_BOOL;
    case glslang::EbtInt:
    case glslang::EbtUint:
    case glslang::EbtInt8:
    case glslang::EbtUint8:
    case glslang::EbtInt16:
    case glslang::EbtUint16:
        return D3DXPT_INT;
    default:
        return D3DXPT_FLOAT;
    }
}

D3DXPARAMETER_TYPE SamplerType(const glslang::TSampler& sampler)
{
    switch (sampler.dim) {
    case glslang::Esd1D:
        return D3DXPT_SAMPLER1D;
    case glslang::Esd3D:
        return D3DXPT_SAMPLER3D;
    case glslang::EsdCube:
        return D3DXPT_SAMPLERCUBE;
    default:
        return D3DXPT_SAMPLER2D;
    }
}

// The floating types are named because ScalarType answers float for unknown types as well. An int
// passes through its D3DXPT_INT; a sampler comes back as float and is refused.
bool IsNumeric(glslang::TBasicType basic)
{
    return basic == glslang::EbtFloat || basic == glslang::EbtFloat16 || basic == glslang::EbtDouble ||
           ScalarType(basic) != D3DXPT_FLOAT;
}

UINT ElementCount(const glslang::TType& type)
{
    // Dimensions are multiplied, so [2][3] counts 6. The lower bound of 1 covers arrays without a
    // known size.
    return type.isArray() ? static_cast<UINT>(std::max(1, type.getCumulativeArraySize())) : 1;
}

// Declared ahead because this and StructConstant call each other for nested structures.
std::optional<Declared> NumericConstant(const glslang::TType& type, const char* name,
                                        const glslang::TSourceLoc& loc);

// A structure of numeric members (nested structures too): its members take registers
// one after another, each from a register of its own. Structures holding samplers or
// anything else stay out of the table.
std::optional<Declared> StructConstant(const glslang::TType& type, const char* name,
                                       const glslang::TSourceLoc& loc)
{
    Declared declared;
    ShaderConstant& c = declared.constant;
    c.name = name;
    c.registerSet = D3DXRS_FLOAT4;
    c.parameterClass = D3DXPC_STRUCT;
    c.type = D3DXPT_VOID;
    c.rows = 1;
    // Starts at zero, since the members add up here. With a float3 and a float4x4 the structure
    // has 3 + 16 = 19 columns and takes 1 + 4 = 5 registers, or 10 as an array of two.
    c.columns = 0;
    c.elements = ElementCount(type);
    UINT next = 0;
    for (const glslang::TTypeLoc& field : *type.getStruct()) {
        auto member = NumericConstant(*field.type, field.type->getFieldName().c_str(), field.loc);
        // One unsupported member, at any depth, drops the whole structure.
        if (!member)
            return std::nullopt;
        ShaderConstant& m = member->constant;
        m.name = OriginalName(m.name);
        // Relative to the structure for now, as its own register is not chosen yet. PlaceMembers
        // adds it later.
        m.registerIndex = next;
        next += m.registerCount;
        c.columns += m.rows * m.columns * m.elements;
        c.members.push_back(std::move(m));
    }
    c.registerCount = next * c.elements;
    // The offset is in bytes and a register holds 16, so offset 80 means c5.
    if (type.getQualifier().hasOffset())
        declared.givenRegister = static_cast<UINT>(type.getQualifier().layoutOffset) / 16;
    declared.location = loc;
    return declared;
}

// Members' registers count from their structure's first register.
void PlaceMembers(ShaderConstant& c)
{
    // Each member is made absolute before its own members are placed. For a structure at 10, a
    // member at 1 becomes 11, and its first member goes from 0 to 11. This adds to the stored
    // index, so it must run once per constant.
    for (ShaderConstant& member : c.members) {
        member.registerIndex += c.registerIndex;
        PlaceMembers(member);
    }
}

// A numeric constant. glslang keeps an HLSL RxC matrix with R as its column count and a
// declared row_major as ElmColumnMajor, the GLSL view of the same storage.
std::optional<Declared> NumericConstant(const glslang::TType& type, const char* name,
                                        const glslang::TSourceLoc& loc)
{
    if (type.getBasicType() == glslang::EbtStruct)
        return StructConstant(type, name, loc);
    if (!IsNumeric(type.getBasicType()))
        return std::nullopt; // samplers, textures, strings, blocks
    Declared declared;
    ShaderConstant& c = declared.constant;
    c.name = name;
    c.registerSet = D3DXRS_FLOAT4;
    c.type = ScalarType(type.getBasicType());
    c.elements = ElementCount(type);
    UINT perElement = 1;
    if (type.isMatrix()) {
        // A float4x3 gets 4 rows and 3 columns. It takes 3 registers by default, one a column, and
        // 4 when declared row_major.
        c.rows = static_cast<UINT>(type.getMatrixCols());
        c.columns = static_cast<UINT>(type.getMatrixRows());
        const bool rowMajor = type.getQualifier().layoutMatrix == glslang::ElmColumnMajor;
        c.parameterClass = rowMajor ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS;
        perElement = rowMajor ? c.rows : c.columns;
    } else if (type.isVector()) {
        c.parameterClass = D3DXPC_VECTOR;
        c.rows = 1;
        c.columns = static_cast<UINT>(type.getVectorSize());
    } else {
        c.parameterClass = D3DXPC_SCALAR;
        c.rows = c.columns = 1;
    }
    // An array multiplies this: float4x3[2] takes 6 registers.
    c.registerCount = perElement * c.elements;
    if (type.getQualifier().hasOffset())
        declared.givenRegister = static_cast<UINT>(type.getQualifier().layoutOffset) / 16;
    declared.location = loc;
    return declared;
}

// Samplers take one register an element, numbered separately from the constants. A given binding
// is already a register number and needs no division, unlike the byte offsets of numeric
// constants.
Declared SamplerConstant(const glslang::TIntermSymbol& symbol)
{
    const glslang::TType& type = symbol.getType();
    Declared declared;
    ShaderConstant& c = declared.constant;
    c.name = symbol.getName().c_str();
    c.registerSet = D3DXRS_SAMPLER;
    c.parameterClass = D3DXPC_OBJECT;
    c.type = SamplerType(type.getSampler());
    c.rows = c.columns = 1;
    c.elements = ElementCount(type);
    c.registerCount = c.elements;
    if (type.getQualifier().hasBinding())
        declared.givenRegister = static_cast<UINT>(type.getQualifier().layoutBinding);
    declared.location = symbol.getLoc();
    return declared;
}

// Walks the linker objects at the top of the tree and returns the uniforms in the order found
// there. That order later decides who gets the lowest free registers.
std::vector<Declared> CollectUniforms(const glslang::TIntermediate& intermediate)
{
    std::vector<Declared> declared;
    glslang::TIntermAggregate* root =
        intermediate.getTreeRoot() ? intermediate.getTreeRoot()->getAsAggregate() : nullptr;
    if (root == nullptr)
        return declared;
    for (TIntermNode* node : root->getSequence()) {
        glslang::TIntermAggregate* objects = node->getAsAggregate();
        if (objects == nullptr || objects->getOp() != glslang::EOpLinkerObjects)
            continue;
        for (TIntermNode* object : objects->getSequence()) {
            const glslang::TIntermSymbol* symbol = object->getAsSymbolNode();
            // Other linker objects, such as stage inputs and outputs, are passed over.
            if (symbol == nullptr || symbol->getQualifier().storage != glslang::EvqUniform)
                continue;
            const glslang::TType& type = symbol->getType();
            if (type.getBasicType() == glslang::EbtSampler) {
                declared.push_back(SamplerConstant(*symbol));
            } else if (type.getBasicType() == glslang::EbtBlock) {
                // A block is flattened: each numeric member becomes a constant of its own, and
                // members that are not numeric are skipped.
                for (const glslang::TTypeLoc& member : *type.getStruct())
                    if (auto constant =
                            NumericConstant(*member.type, member.type->getFieldName().c_str(), member.loc))
                        declared.push_back(std::move(*constant));
            } else if (auto constant = NumericConstant(type, symbol->getName().c_str(), symbol->getLoc())) {
                declared.push_back(std::move(*constant));
            }
        }
    }
    return declared;
}

// Registers of one set: given ones first, then the rest in order at the lowest free range.
class RegisterFile {
public:
    // Registers past the end of the vector count as free, which guarantees that the search in
    // FirstFree ends.
    bool Free(UINT start, UINT count) const
    {
        for (UINT r = start; r < start + count; ++r)
            if (r < m_used.size() && m_used[r])
                return false;
        return true;
    }
    void Take(UINT start, UINT count)
    {
        // Grows on demand and knows no upper limit; BuildConstantTable compares with the profile's
        // limit afterwards. Taking a register twice is no error here.
        if (m_used.size() < start + count)
            m_used.resize(start + count, false);
        for (UINT r = start; r < start + count; ++r)
            m_used[r] = true;
    }
    // Finds a gap wide enough for the whole range. With registers 0 and 2 taken, a count of 1
    // gives 1, but a count of 2 gives 3.
    UINT FirstFree(UINT count) const
    {
        UINT start = 0;
        while (!Free(start, count))
            ++start;
        return start;
    }

private:
    std::vector<bool> m_used;
};

} // namespace

// Filters the uniforms by `used`, assigns registers in two passes and appends the results to
// `table`. The target must be set beforehand, because the error texts quote it.
std::vector<std::string> BuildConstantTable(const glslang::TIntermediate& intermediate,
                                            const std::set<std::string>& used, const ConstantLimits& limits,
                                            ShaderConstantTableData& table)
{
    std::vector<Declared> declared;
    for (Declared& d : CollectUniforms(intermediate))
        if (used.count(d.constant.name) != 0) {
            // Renamed only after the lookup, since `used` holds the names as glslang knows them.
            d.constant.name = OriginalName(d.constant.name);
            declared.push_back(std::move(d));
        }
    // Two separate files, so c0 and s0 can both be taken.
    RegisterFile floats, samplers;
    auto fileOf = [&](const Declared& d) -> RegisterFile& {
        return d.constant.registerSet == D3DXRS_SAMPLER ? samplers : floats;
    };
    // Given registers are reserved first, whatever the declaration order. If `a` has none and a
    // later `b` asks for c0, `b` keeps c0 and `a` moves to c1.
    for (Declared& d : declared)
        if (d.givenRegister) {
            d.constant.registerIndex = *d.givenRegister;
            fileOf(d).Take(d.constant.registerIndex, d.constant.registerCount);
        }
    std::vector<std::string> errors;
    for (Declared& d : declared) {
        if (!d.givenRegister) {
            d.constant.registerIndex = fileOf(d).FirstFree(d.constant.registerCount);
            fileOf(d).Take(d.constant.registerIndex, d.constant.registerCount);
        }
        // Possible only now that the register is final, whether given or found.
        PlaceMembers(d.constant);
        const bool sampler = d.constant.registerSet == D3DXRS_SAMPLER;
        const UINT limit = sampler ? limits.samplers : limits.floatRegisters;
        // The sum is one past the last register: 4 registers from c30 end at 34 and exceed a limit
        // of 32. The loop goes on after an error, so all constants that do not fit are reported
        // together.
        if (d.constant.registerIndex + d.constant.registerCount > limit)
            errors.push_back(FormatShaderError(
                std::max(1, d.location.line), std::max(1, d.location.column),
                "'" + d.constant.name + "' does not fit into the " + std::to_string(limit) +
                    (sampler ? " samplers" : " constant registers") + " of " + table.target));
        table.constants.push_back(d.constant);
    }
    return errors;
}

namespace {

// Copies the table's sampler registers onto the sampler symbols of the tree. Samplers missing from
// the table are left as they are.
class SamplerBinder : public glslang::TIntermTraverser {
public:
    explicit SamplerBinder(const ShaderConstantTableData& table)
    {
        for (const ShaderConstant& c : table.constants)
            if (c.registerSet == D3DXRS_SAMPLER)
                m_registers[c.name] = c.registerIndex;
    }
    void visitSymbol(glslang::TIntermSymbol* symbol) override
    {
        // Sampler names are the only ones in the map, so other symbols need no lookup.
        if (symbol->getBasicType() != glslang::EbtSampler)
            return;
        // The table stores original names while the tree still has the rewritten ones, so the
        // symbol's name is converted before the lookup.
        const auto found = m_registers.find(OriginalName(symbol->getName().c_str()));
        if (found != m_registers.end())
            symbol->getWritableType().getQualifier().layoutBinding = found->second;
    }

private:
    std::map<std::string, UINT> m_registers;
};

} // namespace

// Needs a table that BuildConstantTable has filled. The traversal reaches every symbol node, so
// each use of a sampler gets the binding as well as its declaration.
void BindSamplers(glslang::TIntermediate& intermediate, const ShaderConstantTableData& table)
{
    SamplerBinder binder(table);
    if (intermediate.getTreeRoot() != nullptr)
        intermediate.getTreeRoot()->traverse(&binder);
}

} // namespace Platform::Hlsl
