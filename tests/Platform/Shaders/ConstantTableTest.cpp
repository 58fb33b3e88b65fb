// The constant table: its 'CTAB' data, the handles and the register packing of the setters.
#include "Platform/Shaders/ConstantTable.h"
#include "Platform/D3D9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

using Platform::ShaderConstant;

// Fields without a parameter here (the register set, the type and the members) keep the defaults
// of ShaderConstant, so samplers and structures set them afterwards. The register count covers the
// whole array, not one element: "Lights" below has 8 elements and 8 registers.
ShaderConstant Constant(const char* name, D3DXPARAMETER_CLASS cls, UINT rows, UINT columns, UINT elements,
                        UINT registerIndex, UINT registerCount)
{
    ShaderConstant c;
    c.name = name;
    c.parameterClass = cls;
    c.rows = rows;
    c.columns = columns;
    c.elements = elements;
    c.registerIndex = registerIndex;
    c.registerCount = registerCount;
    return c;
}

// The order of the constants matters to the tests: they look up "Lights" at index 1, expect index
// 3 to be past the end, and work out byte offsets from the three entries. World takes c0..c3 and
// Lights c4..c11; the sampler's register 2 does not clash with World, since samplers are numbered
// in a set of their own.
Platform::ShaderConstantTableData SampleTable()
{
    Platform::ShaderConstantTableData table;
    table.creator = "test";
    // A version token has the shader kind in its high word, 0xFFFE for vertex shaders, then one
    // byte each for major and minor version: 3 and 0.
    table.version = 0xFFFE0300;
    table.target = "vs_3_0";
    table.constants.push_back(Constant("World", D3DXPC_MATRIX_COLUMNS, 4, 4, 1, 0, 4));
    table.constants.push_back(Constant("Lights", D3DXPC_VECTOR, 1, 4, 8, 4, 8));
    ShaderConstant sampler = Constant("Diffuse", D3DXPC_OBJECT, 1, 1, 1, 2, 1);
    sampler.registerSet = D3DXRS_SAMPLER;
    sampler.type = D3DXPT_SAMPLER2D;
    table.constants.push_back(sampler);
    return table;
}

TEST(ConstantTableData, RoundTripsThroughItsBlock)
{
    const Platform::ShaderConstantTableData table = SampleTable();
    const std::vector<BYTE> bytes = Platform::WriteConstantTable(table);
    // The block is stored between DWORD shader tokens, so its length has to be a whole number of
    // DWORDs.
    EXPECT_EQ(bytes.size() % 4, 0u);
    const auto read = Platform::ReadConstantTable(bytes.data(), bytes.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->creator, "test");
    EXPECT_EQ(read->target, "vs_3_0");
    EXPECT_EQ(read->version, 0xFFFE0300u);
    ASSERT_EQ(read->constants.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ShaderConstant& a = table.constants[i];
        const ShaderConstant& b = read->constants[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.registerSet, b.registerSet);
        EXPECT_EQ(a.registerIndex, b.registerIndex);
        EXPECT_EQ(a.registerCount, b.registerCount);
        EXPECT_EQ(a.parameterClass, b.parameterClass);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.columns, b.columns);
        EXPECT_EQ(a.elements, b.elements);
    }
}

TEST(ConstantTableData, RefusesTruncatedOrLyingData)
{
    const std::vector<BYTE> bytes = Platform::WriteConstantTable(SampleTable());
    // Steps of three also try size 0 and sizes that end in the middle of a DWORD.
    for (size_t size = 0; size < bytes.size(); size += 3)
        EXPECT_FALSE(Platform::ReadConstantTable(bytes.data(), size).has_value()) << size;

    std::vector<BYTE> lying = bytes;
    // The low byte of the count at offset 12 of the 28-byte header: 3 becomes 255, and 255 entries
    // of 20 bytes would need 5100 bytes.
    lying[12] = 0xFF; // constant count far beyond the data
    EXPECT_FALSE(Platform::ReadConstantTable(lying.data(), lying.size()).has_value());
    // Starts again from the whole data, so that the next refusal comes from the type offset and
    // not from the count changed above.
    lying = bytes;
    lying[28 + 12] = 0xF0; // type information outside the data
    EXPECT_FALSE(Platform::ReadConstantTable(lying.data(), lying.size()).has_value());
}

// struct { float3 direction; float4x4 transform; } Lights[2] at c10.
ShaderConstant LightArray()
{
    // The 19 columns are the components of one element, 3 + 16. The 10 registers are two elements
    // of 1 + 4. The members below carry the registers of element 0: c10, then c11..c14.
    ShaderConstant lights = Constant("Lights", D3DXPC_STRUCT, 1, 19, 2, 10, 10);
    lights.type = D3DXPT_VOID;
    lights.members.push_back(Constant("direction", D3DXPC_VECTOR, 1, 3, 1, 10, 1));
    lights.members.push_back(Constant("transform", D3DXPC_MATRIX_COLUMNS, 4, 4, 1, 11, 4));
    return lights;
}

TEST(ConstantTableData, StructuresRoundTripWithTheirMembersRegisters)
{
    Platform::ShaderConstantTableData table = SampleTable();
    // Added last, so that it is constant 3 and its entry follows the three known ones.
    table.constants.push_back(LightArray());
    const std::vector<BYTE> bytes = Platform::WriteConstantTable(table);
    const auto read = Platform::ReadConstantTable(bytes.data(), bytes.size());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->constants.size(), 4u);
    const ShaderConstant& lights = read->constants[3];
    EXPECT_EQ(lights.parameterClass, D3DXPC_STRUCT);
    EXPECT_EQ(lights.elements, 2u);
    ASSERT_EQ(lights.members.size(), 2u);
    EXPECT_EQ(lights.members[1].name, "transform");
    // The data stores only a name and a type for a member, so the reader has to work out its
    // register from the members before it: 10 + 1.
    EXPECT_EQ(lights.members[1].registerIndex, 11u); // after the first member's register
    EXPECT_EQ(lights.members[1].registerCount, 4u);
    EXPECT_EQ(Platform::RegistersPerElement(lights), 5u);

    // A member whose type is its own structure, and members beyond the data, are refused.
    const size_t typeInfo = 28 + 3 * 20 + 12; // the fourth constant's TypeInfo
    DWORD structType = 0;
    std::memcpy(&structType, &bytes[typeInfo], 4);
    DWORD members = 0;
    // The offset of the member list is the last DWORD of the 16-byte type information.
    std::memcpy(&members, &bytes[structType + 12], 4);
    std::vector<BYTE> cycle = bytes;
    // A member entry is a name offset followed by a type offset; the second is made to point back
    // at the structure, which a reader that simply follows types would never finish.
    std::memcpy(&cycle[members + 4], &structType, 4);
    EXPECT_FALSE(Platform::ReadConstantTable(cycle.data(), cycle.size()).has_value());
    std::vector<BYTE> many = bytes;
    // These two bytes are the member count: 65535 members of 8 bytes each cannot fit in the data.
    many[structType + 10] = 0xFF;
    many[structType + 11] = 0xFF;
    EXPECT_FALSE(Platform::ReadConstantTable(many.data(), many.size()).has_value());
}

TEST(ConstantTableObject, HandlesNamesAndElements)
{
    ID3DXConstantTable* table = Platform::CreateConstantTable(SampleTable());
    ASSERT_NE(table, nullptr);
    // Handles are compared as pointers: a constant has to give the same handle by index and by
    // name.
    EXPECT_EQ(table->GetConstant(nullptr, 1), table->GetConstantByName(nullptr, "Lights"));
    EXPECT_EQ(table->GetConstant(nullptr, 3), nullptr);
    EXPECT_EQ(table->GetSamplerIndex("Diffuse"), 2u);

    D3DXCONSTANT_DESC desc{};
    // A constant's name also serves as a handle. Element 5 of an array at c4 with one register per
    // element is c9.
    ASSERT_EQ(table->GetConstantDesc(table->GetConstantElement("Lights", 5), &desc, nullptr), S_OK);
    EXPECT_STREQ(desc.Name, "Lights[5]");
    EXPECT_EQ(desc.RegisterIndex, 9u);
    EXPECT_EQ(desc.RegisterCount, 1u);
    EXPECT_EQ(table->GetConstantElement("Lights", 8), nullptr);
    EXPECT_EQ(table->GetConstantDesc("Nothing", &desc, nullptr), D3DERR_INVALIDCALL);

    // The buffer is the 'CTAB' data, which reads back as the same table.
    const auto read = Platform::ReadConstantTable(static_cast<const BYTE*>(table->GetBufferPointer()),
                                                  table->GetBufferSize());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->constants.size(), 3u);
    // Setting needs a device.
    EXPECT_EQ(table->SetFloat(nullptr, "Lights", 1.0f), D3DERR_INVALIDCALL);
    table->Release();
}

// The expected registers hold four floats each; an empty list means that nothing is to be written.
struct PackCase {
    const char* name;
    ShaderConstant constant;
    std::vector<float> values;
    std::vector<float> registers;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConstantPacking : public testing::TestWithParam<PackCase> {};

TEST_P(ConstantPacking, PlacesValuesInRegisters)
{
    const PackCase& c = GetParam();
    // The last argument counts floats, not registers, and may be less or more than the constant
    // holds.
    EXPECT_EQ(Platform::PackConstantRegisters(c.constant, c.values.data(), c.values.size()), c.registers);
}

// Matrix values come in row by row. For the 4x3 case the rows are 1 2 3, 4 5 6, 7 8 9 and 10 11
// 12, so the first register takes the first column, 1 4 7 10. Components without a value become 0,
// while whole elements without values get no register: the array of three scalars given two values
// fills two registers.
const PackCase kPackCases[] = {
    {"Scalar", Constant("s", D3DXPC_SCALAR, 1, 1, 1, 0, 1), {5}, {5, 0, 0, 0}},
    {"Float3", Constant("v", D3DXPC_VECTOR, 1, 3, 1, 0, 1), {1, 2, 3, 4}, {1, 2, 3, 0}},
    {"ScalarArrayTakesARegisterEach",
     Constant("a", D3DXPC_SCALAR, 1, 1, 3, 0, 3),
     {1, 2},
     {1, 0, 0, 0, 2, 0, 0, 0}},
    {"ColumnMajorMatrixStoresColumns",
     Constant("m", D3DXPC_MATRIX_COLUMNS, 2, 2, 1, 0, 2),
     {1, 2, 3, 4},
     {1, 3, 0, 0, 2, 4, 0, 0}},
    {"RowMajorMatrixStoresRows",
     Constant("m", D3DXPC_MATRIX_ROWS, 2, 2, 1, 0, 2),
     {1, 2, 3, 4},
     {1, 2, 0, 0, 3, 4, 0, 0}},
    {"Float4x3TakesThreeColumns",
     Constant("b", D3DXPC_MATRIX_COLUMNS, 4, 3, 1, 0, 3),
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
     {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12}},
    {"ExtraValuesAreCut", Constant("v", D3DXPC_VECTOR, 1, 4, 1, 0, 1), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
    {"RegistersLimitTheArray", Constant("v", D3DXPC_VECTOR, 1, 2, 4, 0, 1), {1, 2, 3, 4}, {1, 2, 0, 0}},
    {"SamplersHaveNoValues", Constant("s", D3DXPC_OBJECT, 1, 1, 1, 0, 1), {1}, {}},
};

INSTANTIATE_TEST_SUITE_P(ConstantTable, ConstantPacking, testing::ValuesIn(kPackCases),
                         [](const testing::TestParamInfo<PackCase>& info) {
                             // The names become part of the test names, so they must be unique and
                             // made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
