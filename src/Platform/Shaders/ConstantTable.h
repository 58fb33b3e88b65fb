// The constant table of a compiled shader: its data, the 'CTAB' block that carries it in
// the code, and the ID3DXConstantTable object over it.
//
// 'CTAB' data uses the D3DX layout; offsets count from the start of the data:
//   header   Size (28), Creator, Version, Constants, ConstantInfo, Flags, Target
//   info     Name, RegisterSet:16, RegisterIndex:16, RegisterCount:16, Reserved:16,
//            TypeInfo, DefaultValue (always 0)
//   type     Class:16, Type:16, Rows:16, Columns:16, Elements:16, StructMembers:16,
//            StructMemberInfo (0 unless a structure)
//   member   Name, TypeInfo (StructMembers of them at StructMemberInfo)
//   strings  zero-terminated, padded to whole DWORDs
#pragma once

#include "Platform/D3DX9Shader.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct ShaderConstant {
    std::string name;
    D3DXREGISTER_SET registerSet = D3DXRS_FLOAT4;
    UINT registerIndex = 0;
    UINT registerCount = 0;
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_VECTOR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1;
    UINT columns = 4;
    UINT elements = 1;
    // A structure (D3DXPC_STRUCT, D3DXPT_VOID, one row, its members' values as columns):
    // its members in order, each at the registers after the one before, those of the
    // first element; a later element's follow the element before.
    std::vector<ShaderConstant> members;
};

// The registers one element of `constant` takes: a register a vector, row or column;
// a structure's members' together.
UINT RegistersPerElement(const ShaderConstant& constant);

struct ShaderConstantTableData {
    std::string creator;
    DWORD version = 0;  // the shader's version token
    std::string target; // the profile, "ps_2_0"
    std::vector<ShaderConstant> constants;
};

std::vector<BYTE> WriteConstantTable(const ShaderConstantTableData& table);
// Refuses data whose offsets or counts point outside it.
std::optional<ShaderConstantTableData> ReadConstantTable(const BYTE* data, size_t size);

// The table of the 'CTAB' block among the comments after the version token of code
// `tokenCount` DWORDs long.
std::optional<ShaderConstantTableData> FindConstantTable(const DWORD* code, size_t tokenCount);

ID3DXConstantTable* CreateConstantTable(const ShaderConstantTableData& table);

// The register values a setter writes: four values a register, starting at the
// constant's first register. `values` holds `count` floats in D3DX order: elements one
// after another, each rows x columns, row by row. Column-major matrices are stored one
// column a register, as the shader reads them.
std::vector<float> PackConstantRegisters(const ShaderConstant& constant, const float* values, size_t count);
// The same into `registers`, which keeps its memory from call to call.
void PackConstantRegisters(const ShaderConstant& constant, const float* values, size_t count,
                           std::vector<float>& registers);

} // namespace Platform
