/*
 * Holds one effect value together with the type that says which member is current. The scalar
 * setters go through AcceptsScalar: the first one fixes the type, and later ones of another type
 * do nothing. The array setters instead switch the type on each call and cut their input to
 * m_Capacity, logging what was too big. Print shows just the member that the current type selects.
 */
#include "Engine/Effects/EffectVariable.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>

namespace {

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX matrix{};
    for (int i = 0; i < 4; ++i)
        matrix.m[i][i] = 1.0f;
    return matrix;
}

// Copies the first count values into storage, which keeps its memory when it is large
// enough. The values may be storage's own (a writer handing back what it read).
template <typename T> void StoreArray(std::vector<T>& storage, const T* values, unsigned count)
{
    // Assigning a vector from its own elements is not allowed, so values that are storage's own
    // are just shortened. The minimum stops it from growing: three stored values and a count of 5
    // leave three. Null empties the storage, whatever the count.
    if (values == nullptr)
        storage.clear();
    else if (values == storage.data())
        storage.resize(std::min<size_t>(count, storage.size()));
    else
        storage.assign(values, values + count);
}

} // namespace

// The matrix starts as identity, not zero, so it is usable before the first SetMatrix. The names
// serve to identify the variable in the array setters' messages.
EffectVariable::EffectVariable(const char* name, const char* effectName)
    : m_Matrix(IdentityMatrix()), m_Name(name), m_EffectName(effectName)
{
}

// Not a pure test: on an undefined variable it claims the type. After SetDWORD on a new variable,
// a SetVector finds TVDWORD here and is dropped silently.
bool EffectVariable::AcceptsScalar(EffectVariableType type)
{
    if (m_Type == TVUndefined)
        m_Type = type;
    return m_Type == type;
}

void EffectVariable::SetDWORD(DWORD value)
{
    if (AcceptsScalar(TVDWORD))
        m_Value = value;
}

void EffectVariable::SetVector(const D3DXVECTOR4& vector)
{
    if (AcceptsScalar(TVVector))
        m_Vector = vector;
}

void EffectVariable::SetMatrix(const D3DMATRIX& matrix)
{
    if (AcceptsScalar(TVMatrix))
        m_Matrix = matrix;
}

void EffectVariable::SetTexture(IDirect3DBaseTexture9* texture)
{
    if (AcceptsScalar(TVTexture))
        m_pTexture = texture;
}

// Too many matrices are logged and cut, not refused: with a capacity of 50, a count of 60 keeps
// the first 50. The type changes even when the pointer is null, which leaves an empty matrix
// array.
void EffectVariable::SetMatrixArray(const D3DMATRIX* matrices, unsigned count)
{
    if (count > m_Capacity)
        LogPrintf("Error: constant float4x4 matrix array too big (%u > %u) [%s: %s]\n", count, m_Capacity,
                  m_EffectName.c_str(), m_Name.c_str());
    StoreArray(m_MatrixArray, matrices, std::min(count, m_Capacity));
    m_Type = TVMatrixArray;
}

void EffectVariable::SetVectorArray(const D3DXVECTOR4* vectors, unsigned count)
{
    if (count > m_Capacity)
        LogPrintf("Error: constant float4 vector array too big (%u > %u) [%s: %s]\n", count, m_Capacity,
                  m_EffectName.c_str(), m_Name.c_str());
    StoreArray(m_VectorArray, vectors, std::min(count, m_Capacity));
    m_Type = TVVectorArray;
}

// Four rows: the first after firstPrefix, the others after indent.
void EffectVariable::PrintMatrix(const char* firstPrefix, const char* indent, const float* rows) const
{
    // Reads sixteen consecutive floats, so rows must point at the first element of a whole 4x4
    // matrix.
    LogPrintf("%s%f, %f, %f, %f\n", firstPrefix, rows[0], rows[1], rows[2], rows[3]);
    LogPrintf("%s%f, %f, %f, %f\n", indent, rows[4], rows[5], rows[6], rows[7]);
    LogPrintf("%s%f, %f, %f, %f\n", indent, rows[8], rows[9], rows[10], rows[11]);
    LogPrintf("%s%f, %f, %f, %f)", indent, rows[12], rows[13], rows[14], rows[15]);
}

// Writes no final line break, which is left to the caller. An array without elements prints
// nothing, and a texture gives a fixed placeholder in place of its pointer.
void EffectVariable::Print() const
{
    switch (m_Type) {
    case TVUndefined:
        LogPrintf("TVUndefined:?;");
        break;
    case TVDWORD:
        // Shown as signed, so 0xFFFFFFFF appears as -1.
        LogPrintf("TVDWORD:%i", static_cast<int>(m_Value));
        break;
    case TVVector:
        LogPrintf("TVVector:(%f, %f, %f, %f)", m_Vector.x, m_Vector.y, m_Vector.z, m_Vector.w);
        break;
    case TVMatrix:
        PrintMatrix("TVMatrix:(", "          ", &m_Matrix.m[0][0]);
        break;
    case TVTexture:
        LogPrintf("TVTexture:(-----)");
        break;
    case TVMatrixArray:
        for (size_t i = 0; i < m_MatrixArray.size(); ++i) {
            const std::string prefix = "TVMatrixArray[" + std::to_string(i) + "]:(";
            PrintMatrix(prefix.c_str(), "                  ", &m_MatrixArray[i].m[0][0]);
        }
        break;
    case TVVectorArray:
        for (size_t i = 0; i < m_VectorArray.size(); ++i) {
            const D3DXVECTOR4& v = m_VectorArray[i];
            LogPrintf("TVVectorArray[%i]:(%f, %f, %f, %f)", static_cast<int>(i), v.x, v.y, v.z, v.w);
        }
        break;
    default:
        LogPrintf("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
        break;
    }
}
