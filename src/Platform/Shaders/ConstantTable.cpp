// ID3DXConstantTable over the table of a compiled shader.
#include "Platform/Shaders/ConstantTable.h"

#include "Platform/D3D9.h"
#include "Platform/Shaders/ConstantTableUpload.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Platform {
namespace {

UINT RegistersPerElement(const ShaderConstant& c)
{
    switch (c.parameterClass) {
    case D3DXPC_SCALAR:
    case D3DXPC_VECTOR:
        return 1;
    case D3DXPC_MATRIX_ROWS:
        return c.rows;
    case D3DXPC_MATRIX_COLUMNS:
        return c.columns;
    default:
        return 0;
    }
}

bool IsPixelShaderVersion(DWORD version)
{
    return (version & 0xFFFF0000u) == 0xFFFF0000u;
}

// The rows x columns top-left part of a matrix, row by row.
std::vector<float> MatrixPart(const D3DMATRIX& m, UINT rows, UINT columns, bool transpose)
{
    std::vector<float> values;
    for (UINT r = 0; r < std::min(rows, 4u); ++r)
        for (UINT c = 0; c < std::min(columns, 4u); ++c)
            values.push_back(transpose ? m.m[c][r] : m.m[r][c]);
    return values;
}

class ConstantTable final : public RefCounted<ID3DXConstantTable> {
public:
    explicit ConstantTable(const ShaderConstantTableData& table)
        : m_table(table), m_blob(WriteConstantTable(table))
    {
        for (const ShaderConstant& c : table.constants) {
            m_entries.push_back({c, true});
            const UINT perElement = RegistersPerElement(c);
            for (UINT e = 0; c.elements > 1 && e < c.elements; ++e) {
                ShaderConstant element = c;
                element.name = c.name + "[" + std::to_string(e) + "]";
                element.elements = 1;
                element.registerIndex = c.registerIndex + e * perElement;
                element.registerCount =
                    std::min(perElement, c.registerCount - std::min(c.registerCount, e * perElement));
                m_entries.push_back({element, false});
            }
        }
    }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_ID3DXConstantTable, ppvObject);
    }
    LPVOID GetBufferPointer() override { return m_blob.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_blob.size()); }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) override
    {
        if (pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        pDesc->Creator = m_table.creator.c_str();
        pDesc->Version = m_table.version;
        pDesc->Constants = static_cast<UINT>(m_table.constants.size());
        return S_OK;
    }

    HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pConstantDesc, UINT* pCount) override
    {
        const Entry* entry = Resolve(hConstant);
        if (entry == nullptr)
            return D3DERR_INVALIDCALL;
        if (pConstantDesc != nullptr) {
            const ShaderConstant& c = entry->constant;
            *pConstantDesc = D3DXCONSTANT_DESC{c.name.c_str(),
                                               c.registerSet,
                                               c.registerIndex,
                                               c.registerCount,
                                               c.parameterClass,
                                               c.type,
                                               c.rows,
                                               c.columns,
                                               c.elements,
                                               0,
                                               c.rows * c.columns * c.elements * 4,
                                               nullptr};
        }
        if (pCount != nullptr)
            *pCount = 1;
        return S_OK;
    }

    UINT GetSamplerIndex(D3DXHANDLE hConstant) override
    {
        const Entry* entry = Resolve(hConstant);
        if (entry == nullptr || entry->constant.registerSet != D3DXRS_SAMPLER)
            return static_cast<UINT>(-1);
        return entry->constant.registerIndex;
    }

    D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT Index) override
    {
        if (hConstant != nullptr)
            return nullptr; // no structures
        for (const Entry& entry : m_entries)
            if (entry.topLevel && Index-- == 0)
                return entry.constant.name.c_str();
        return nullptr;
    }

    D3DXHANDLE GetConstantByName(D3DXHANDLE hConstant, LPCSTR pName) override
    {
        if (hConstant != nullptr || pName == nullptr)
            return nullptr;
        const Entry* entry = FindByName(pName);
        return entry != nullptr ? entry->constant.name.c_str() : nullptr;
    }

    D3DXHANDLE GetConstantElement(D3DXHANDLE hConstant, UINT Index) override
    {
        const Entry* entry = Resolve(hConstant);
        if (entry == nullptr || Index >= entry->constant.elements)
            return nullptr;
        if (entry->constant.elements == 1)
            return entry->constant.name.c_str();
        return entry[1 + Index].constant.name.c_str();
    }

    HRESULT SetDefaults(IDirect3DDevice9* pDevice) override
    {
        return pDevice != nullptr ? S_OK : D3DERR_INVALIDCALL;
    }

    HRESULT SetValue(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, LPCVOID pData, UINT Bytes) override
    {
        if (pData == nullptr)
            return D3DERR_INVALIDCALL;
        std::vector<float> values(Bytes / sizeof(float));
        std::memcpy(values.data(), pData, values.size() * sizeof(float));
        return Set(pDevice, hConstant, values);
    }
    HRESULT SetBool(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, BOOL b) override
    {
        return Set(pDevice, hConstant, {b ? 1.0f : 0.0f});
    }
    HRESULT SetInt(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, INT n) override
    {
        return Set(pDevice, hConstant, {static_cast<float>(n)});
    }
    HRESULT SetFloat(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, FLOAT f) override
    {
        return Set(pDevice, hConstant, {f});
    }
    HRESULT SetFloatArray(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const FLOAT* pf,
                          UINT Count) override
    {
        if (pf == nullptr)
            return D3DERR_INVALIDCALL;
        return Set(pDevice, hConstant, std::vector<float>(pf, pf + Count));
    }
    HRESULT SetVector(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const D3DXVECTOR4* pVector) override
    {
        return SetVectorArray(pDevice, hConstant, pVector, 1);
    }
    HRESULT SetVectorArray(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const D3DXVECTOR4* pVector,
                           UINT Count) override
    {
        const Entry* entry = Resolve(hConstant);
        if (entry == nullptr || pVector == nullptr)
            return D3DERR_INVALIDCALL;
        const auto* floats = reinterpret_cast<const float*>(pVector);
        const UINT perVector = std::min(4u, entry->constant.rows * entry->constant.columns);
        std::vector<float> values;
        for (UINT i = 0; i < Count; ++i)
            values.insert(values.end(), floats + 4 * i, floats + 4 * i + perVector);
        return Set(pDevice, hConstant, values);
    }
    HRESULT SetMatrix(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const D3DXMATRIX* pMatrix) override
    {
        return SetMatrices(pDevice, hConstant, pMatrix, 1, false);
    }
    HRESULT SetMatrixArray(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const D3DXMATRIX* pMatrix,
                           UINT Count) override
    {
        return SetMatrices(pDevice, hConstant, pMatrix, Count, false);
    }
    HRESULT SetMatrixTranspose(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant,
                               const D3DXMATRIX* pMatrix) override
    {
        return SetMatrices(pDevice, hConstant, pMatrix, 1, true);
    }

private:
    struct Entry {
        ShaderConstant constant;
        bool topLevel;
    };

    const Entry* FindByName(const char* name) const
    {
        for (const Entry& entry : m_entries)
            if (entry.constant.name == name)
                return &entry;
        return nullptr;
    }

    // A handle is a name pointer handed out by this table, or a constant's name.
    const Entry* Resolve(D3DXHANDLE handle) const
    {
        if (handle == nullptr)
            return nullptr;
        for (const Entry& entry : m_entries)
            if (entry.constant.name.c_str() == handle)
                return &entry;
        return FindByName(handle);
    }

    HRESULT SetMatrices(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrices, UINT count,
                        bool transpose)
    {
        const Entry* entry = Resolve(handle);
        if (entry == nullptr || matrices == nullptr)
            return D3DERR_INVALIDCALL;
        const auto* plain = reinterpret_cast<const D3DMATRIX*>(matrices);
        std::vector<float> values;
        for (UINT i = 0; i < count; ++i) {
            const std::vector<float> part =
                MatrixPart(plain[i], entry->constant.rows, entry->constant.columns, transpose);
            values.insert(values.end(), part.begin(), part.end());
        }
        return Set(device, handle, values);
    }

    HRESULT Set(IDirect3DDevice9* device, D3DXHANDLE handle, const std::vector<float>& values)
    {
        const Entry* entry = Resolve(handle);
        if (device == nullptr || entry == nullptr || entry->constant.registerSet == D3DXRS_SAMPLER)
            return D3DERR_INVALIDCALL;
        const std::vector<float> registers =
            PackConstantRegisters(entry->constant, values.data(), values.size());
        if (registers.empty())
            return S_OK;
        return UploadShaderConstants(device, IsPixelShaderVersion(m_table.version),
                                     entry->constant.registerSet, entry->constant.registerIndex, registers);
    }

    ShaderConstantTableData m_table;
    std::vector<BYTE> m_blob;
    std::vector<Entry> m_entries;
};

} // namespace

std::vector<float> PackConstantRegisters(const ShaderConstant& constant, const float* values, size_t count)
{
    std::vector<float> registers;
    PackConstantRegisters(constant, values, count, registers);
    return registers;
}

void PackConstantRegisters(const ShaderConstant& constant, const float* values, size_t count,
                           std::vector<float>& registers)
{
    registers.clear();
    const UINT perElement = RegistersPerElement(constant);
    const size_t valuesPerElement = static_cast<size_t>(constant.rows) * constant.columns;
    if (perElement == 0 || valuesPerElement == 0 || values == nullptr)
        return;
    const size_t elements =
        std::min<size_t>((count + valuesPerElement - 1) / valuesPerElement, constant.elements);
    const size_t registerCount = std::min<size_t>(elements * perElement, constant.registerCount);
    registers.assign(registerCount * 4, 0.0f);
    for (size_t i = 0; i < std::min(count, elements * valuesPerElement); ++i) {
        const size_t element = i / valuesPerElement;
        const size_t row = (i % valuesPerElement) / constant.columns;
        const size_t column = i % constant.columns;
        const bool byColumn = constant.parameterClass == D3DXPC_MATRIX_COLUMNS;
        const bool byRow = constant.parameterClass == D3DXPC_MATRIX_ROWS;
        const size_t reg = element * perElement + (byColumn ? column : byRow ? row : 0);
        const size_t component = byColumn ? row : column;
        if (reg < registerCount && component < 4)
            registers[reg * 4 + component] = values[i];
    }
}

ID3DXConstantTable* CreateConstantTable(const ShaderConstantTableData& table)
{
    return new (std::nothrow) ConstantTable(table);
}

} // namespace Platform
