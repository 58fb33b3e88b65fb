// ID3DXConstantTable over the table of a compiled shader.
#include "Platform/Shaders/ConstantTable.h"

#include "Platform/D3D9.h"
#include "Platform/Shaders/ConstantTableUpload.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Platform {
namespace {

bool IsPixelShaderVersion(DWORD version)
{
    // Direct3D 9 version tokens carry 0xFFFF in the high word for pixel shaders and 0xFFFE for
    // vertex shaders, so 0xFFFF0300 is a pixel shader and 0xFFFE0300 is not.
    return (version & 0xFFFF0000u) == 0xFFFF0000u;
}

// The rows x columns top-left part of a matrix, row by row.
std::vector<float> MatrixPart(const D3DMATRIX& m, UINT rows, UINT columns, bool transpose)
{
    // A D3DMATRIX is 4 x 4, hence the cap at 4. Transposing swaps only where a value is read from;
    // the result still has the constant's own rows and columns, so 3 x 4 gives 12 values either
    // way.
    std::vector<float> values;
    for (UINT r = 0; r < std::min(rows, 4u); ++r)
        for (UINT c = 0; c < std::min(columns, 4u); ++c)
            values.push_back(transpose ? m.m[c][r] : m.m[r][c]);
    return values;
}

// Members carry their own register indices, so moving a structure must move them too: members at 4
// and 5, shifted by 2, land at 6 and 7.
void ShiftRegisters(ShaderConstant& c, UINT by)
{
    c.registerIndex += by;
    for (ShaderConstant& member : c.members)
        ShiftRegisters(member, by);
}

// Flattens the constants into m_entries, one entry for each constant, array element and structure
// member. Handles are pointers to the entries' name strings, so m_entries must not change once the
// constructor has finished: a reallocation could move the characters of short names and break
// handles already given out.
class ConstantTable final : public RefCounted<ID3DXConstantTable> {
public:
    explicit ConstantTable(const ShaderConstantTableData& table)
        : m_table(table), m_blob(WriteConstantTable(table))
    {
        for (const ShaderConstant& c : table.constants)
            AddEntry(c, c.name, c.name, true);
    }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_ID3DXConstantTable, ppvObject);
    }
    // The buffer belongs to this object, so the pointer is good only while the table lives.
    LPVOID GetBufferPointer() override { return m_blob.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_blob.size()); }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) override
    {
        if (pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        // The creator string is lent from m_table and goes away with this object.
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
        // Both outputs are optional. The description carries the short name, such as "colour",
        // while the handle for the same entry is the full path "light.colour". The size in bytes
        // is four per component: a 4 x 4 matrix with 2 elements gives 128.
        if (pConstantDesc != nullptr) {
            const ShaderConstant& c = entry->constant;
            *pConstantDesc = D3DXCONSTANT_DESC{entry->shortName.c_str(),
                                               c.registerSet,
                                               c.registerIndex,
                                               c.registerCount,
                                               c.parameterClass,
                                               c.type,
                                               c.rows,
                                               c.columns,
                                               c.elements,
                                               static_cast<UINT>(c.members.size()),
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
        // An unknown handle and a constant outside the sampler register set both give the largest
        // UINT, not an error code.
        if (entry == nullptr || entry->constant.registerSet != D3DXRS_SAMPLER)
            return static_cast<UINT>(-1);
        return entry->constant.registerIndex;
    }

    D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT Index) override
    {
        if (hConstant != nullptr) {
            const Entry* parent = Resolve(hConstant);
            // An array entry has elements but no members, so asking an array of structures for a
            // member gives null; GetConstantElement has to pick an element first.
            if (parent == nullptr || Index >= parent->members.size())
                return nullptr;
            return m_entries[parent->members[Index]].constant.name.c_str();
        }
        for (const Entry& entry : m_entries)
            if (entry.topLevel && Index-- == 0)
                return entry.constant.name.c_str();
        return nullptr;
    }

    // Names may be paths ("light.colour", "lights[1].colour"); under a structure's
    // handle they name its members.
    D3DXHANDLE GetConstantByName(D3DXHANDLE hConstant, LPCSTR pName) override
    {
        if (pName == nullptr)
            return nullptr;
        const Entry* entry = nullptr;
        if (hConstant == nullptr) {
            entry = FindByName(pName);
        } else if (const Entry* parent = Resolve(hConstant); parent != nullptr && !parent->members.empty()) {
            // The member's path is rebuilt from the parent's, so "colour" under "lights[1]" is
            // looked up as "lights[1].colour".
            entry = FindByName((parent->constant.name + "." + pName).c_str());
        }
        return entry != nullptr ? entry->constant.name.c_str() : nullptr;
    }

    D3DXHANDLE GetConstantElement(D3DXHANDLE hConstant, UINT Index) override
    {
        const Entry* entry = Resolve(hConstant);
        if (entry == nullptr || Index >= entry->constant.elements)
            return nullptr;
        // AddEntry makes no element entries for a single constant, so index 0 gives the constant
        // itself.
        if (entry->constant.elements == 1)
            return entry->constant.name.c_str();
        return m_entries[entry->elements[Index]].constant.name.c_str();
    }

    HRESULT SetDefaults(IDirect3DDevice9* pDevice) override
    {
        return pDevice != nullptr ? S_OK : D3DERR_INVALIDCALL;
    }

    HRESULT SetValue(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, LPCVOID pData, UINT Bytes) override
    {
        if (pData == nullptr)
            return D3DERR_INVALIDCALL;
        // The bytes are taken as floats, and a tail shorter than one float is dropped: 14 bytes
        // give 3 values.
        std::vector<float> values(Bytes / sizeof(float));
        std::memcpy(values.data(), pData, values.size() * sizeof(float));
        return Set(pDevice, hConstant, values);
    }
    HRESULT SetBool(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, BOOL b) override
    {
        // Values of all types travel to Set as floats; the constant's register set goes along to
        // the upload.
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
        // The array must hold Count floats. Those beyond the constant's size are ignored by Set.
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
        // The source always advances four floats per vector, but only the components the constant
        // has are kept, as packing expects its values without gaps. Two vectors for a float3 array
        // give floats 0 to 2 and 4 to 6.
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
    // A constant, an element of an array or a member of a structure; `constant.name`
    // is its whole path, the handle handed out.
    struct Entry {
        // Its register index is absolute, already shifted for the array elements around it.
        ShaderConstant constant;
        std::string shortName; // the name its description gives
        bool topLevel = false;
        // Children are kept as indices, not pointers, because m_entries reallocates while AddEntry
        // fills it. An entry has elements or members, not both.
        std::vector<size_t> elements; // entries of the elements of an array
        std::vector<size_t> members;  // entries of the members of a structure
    };

    size_t AddEntry(const ShaderConstant& c, const std::string& path, const std::string& shortName,
                    bool topLevel)
    {
        // The parent is stored before its children, and its index stays valid as the vector grows.
        // A reference to the entry would not, so m_entries[index] is looked up again after every
        // recursive call.
        const size_t index = m_entries.size();
        Entry entry;
        entry.constant = c;
        entry.constant.name = path;
        entry.shortName = shortName;
        entry.topLevel = topLevel;
        m_entries.push_back(std::move(entry));
        const UINT perElement = RegistersPerElement(c);
        if (c.elements > 1) {
            for (UINT e = 0; e < c.elements; ++e) {
                // Each element becomes a constant of its own with a count of 1, so the recursive
                // call goes on to its members. An array "lights" of 2 gives "lights", "lights[0]",
                // its members, "lights[1]" and its members.
                ShaderConstant element = c;
                element.elements = 1;
                ShiftRegisters(element, e * perElement);
                // A constant may own fewer registers than its elements need, so each element gets
                // what is left. With 4 per element and 10 in total the elements get 4, 4 and 2.
                // The inner minimum keeps the unsigned subtraction from wrapping below zero.
                element.registerCount =
                    std::min(perElement, c.registerCount - std::min(c.registerCount, e * perElement));
                const std::string elementPath = path + "[" + std::to_string(e) + "]";
                const size_t child =
                    AddEntry(element, elementPath, shortName + "[" + std::to_string(e) + "]", false);
                m_entries[index].elements.push_back(child);
            }
            return index;
        }
        for (const ShaderConstant& member : c.members) {
            const size_t child = AddEntry(member, path + "." + member.name, member.name, false);
            m_entries[index].members.push_back(child);
        }
        return index;
    }

    // The numeric constants a value for `entry` fills, in order.
    void CollectLeaves(const Entry& entry, std::vector<const Entry*>& leaves) const
    {
        // An array of plain numbers stays one leaf, because PackConstantRegisters handles all its
        // elements in one go. Only structures are taken apart, by element first and then by
        // member.
        if (entry.constant.parameterClass != D3DXPC_STRUCT) {
            leaves.push_back(&entry);
            return;
        }
        for (size_t child : entry.elements.empty() ? entry.members : entry.elements)
            CollectLeaves(m_entries[child], leaves);
    }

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
        // Pointers are compared before text, so a handle from this table finds its exact entry.
        // Anything else is read as a name, so it must point to a terminated string.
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
            // Each matrix is cut to the constant's shape before it is appended, so that matrix i
            // starts at value i * rows * columns, where packing looks for element i.
            const std::vector<float> part =
                MatrixPart(plain[i], entry->constant.rows, entry->constant.columns, transpose);
            values.insert(values.end(), part.begin(), part.end());
        }
        return Set(device, handle, values);
    }

    // A structure's values fill its members one after another, each its whole size.
    HRESULT Set(IDirect3DDevice9* device, D3DXHANDLE handle, const std::vector<float>& values)
    {
        const Entry* entry = Resolve(handle);
        // Every setter ends here, so this is where a missing device and sampler constants are
        // turned down.
        if (device == nullptr || entry == nullptr || entry->constant.registerSet == D3DXRS_SAMPLER)
            return D3DERR_INVALIDCALL;
        std::vector<const Entry*> leaves;
        CollectLeaves(*entry, leaves);
        size_t used = 0;
        for (const Entry* leaf : leaves) {
            // Short data is no error: leaves past its end are not uploaded and keep what the
            // device had.
            if (used >= values.size())
                break;
            const ShaderConstant& c = leaf->constant;
            const size_t size =
                std::min<size_t>(static_cast<size_t>(c.rows) * c.columns * c.elements, values.size() - used);
            const std::vector<float> registers = PackConstantRegisters(c, values.data() + used, size);
            // This must come before the empty test. A member without registers still takes up its
            // share of the data, and skipping that would shift the values of the members after it.
            used += size;
            if (registers.empty())
                continue;
            const HRESULT hr = UploadShaderConstants(device, IsPixelShaderVersion(m_table.version),
                                                     c.registerSet, c.registerIndex, registers);
            // Leaves uploaded before a failure stay set on the device.
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }

    // A copy, so the caller's table may go away after construction.
    ShaderConstantTableData m_table;
    std::vector<BYTE> m_blob;
    std::vector<Entry> m_entries;
};

} // namespace

UINT RegistersPerElement(const ShaderConstant& c)
{
    switch (c.parameterClass) {
    case D3DXPC_SCALAR:
    case D3DXPC_VECTOR:
        return 1;
    // One register holds a row or a column, depending on the layout: a 4 x 3 matrix takes 4
    // registers by rows and 3 by columns.
    case D3DXPC_MATRIX_ROWS:
        return c.rows;
    case D3DXPC_MATRIX_COLUMNS:
        return c.columns;
    case D3DXPC_STRUCT: {
        UINT total = 0;
        // Arrays inside the structure count in full: a float3 and two 4 x 4 matrices take 1 + 4 *
        // 2 = 9 registers.
        for (const ShaderConstant& member : c.members)
            total += RegistersPerElement(member) * member.elements;
        return total;
    }
    default:
        // Classes without numeric registers give 0, which makes PackConstantRegisters return
        // nothing.
        return 0;
    }
}

std::vector<float> PackConstantRegisters(const ShaderConstant& constant, const float* values, size_t count)
{
    std::vector<float> registers;
    PackConstantRegisters(constant, values, count, registers);
    return registers;
}

void PackConstantRegisters(const ShaderConstant& constant, const float* values, size_t count,
                           std::vector<float>& registers)
{
    // Clearing first means the early return below leaves an empty result, which Set takes as
    // nothing to upload. The values must not point into this vector.
    registers.clear();
    // A structure's members are packed one by one (their registers need not follow).
    const UINT perElement = constant.parameterClass == D3DXPC_STRUCT ? 0 : RegistersPerElement(constant);
    const size_t valuesPerElement = static_cast<size_t>(constant.rows) * constant.columns;
    if (perElement == 0 || valuesPerElement == 0 || values == nullptr)
        return;
    // Rounded up, so a partly given element still counts: 17 values for 4 x 4 matrices give (17 +
    // 15) / 16 = 2, capped at the declared elements.
    const size_t elements =
        std::min<size_t>((count + valuesPerElement - 1) / valuesPerElement, constant.elements);
    const size_t registerCount = std::min<size_t>(elements * perElement, constant.registerCount);
    // Zero fill covers components without a value, such as the fourth of a float3.
    registers.assign(registerCount * 4, 0.0f);
    for (size_t i = 0; i < std::min(count, elements * valuesPerElement); ++i) {
        const size_t element = i / valuesPerElement;
        const size_t row = (i % valuesPerElement) / constant.columns;
        const size_t column = i % constant.columns;
        const bool byColumn = constant.parameterClass == D3DXPC_MATRIX_COLUMNS;
        const bool byRow = constant.parameterClass == D3DXPC_MATRIX_ROWS;
        // Values arrive row by row, and a column layout swaps the roles of row and column. For a 4
        // x 3 matrix stored by columns, value 17 is element 1, row 1, column 2: register 3 + 2 =
        // 5, component 1, index 21.
        const size_t reg = element * perElement + (byColumn ? column : byRow ? row : 0);
        const size_t component = byColumn ? row : column;
        // Values whose register lies beyond the constant's own count are dropped, so neighbouring
        // constants are not overwritten.
        if (reg < registerCount && component < 4)
            registers[reg * 4 + component] = values[i];
    }
}

ID3DXConstantTable* CreateConstantTable(const ShaderConstantTableData& table)
{
    // The result is null when there is no memory for the object itself.
    return new (std::nothrow) ConstantTable(table);
}

} // namespace Platform
