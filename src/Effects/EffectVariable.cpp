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

} // namespace

EffectVariable::EffectVariable(const char* name, const char* effectName)
    : m_Matrix(IdentityMatrix()), m_Name(name), m_EffectName(effectName)
{
}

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

void EffectVariable::SetMatrixArray(const D3DMATRIX* matrices, unsigned count)
{
    if (count > m_Capacity)
        LogPrintf("Error: constant float4x4 matrix array too big (%u > %u) [%s: %s]\n", count, m_Capacity,
                  m_EffectName.c_str(), m_Name.c_str());
    m_pMatrixArray = matrices;
    m_Type = TVMatrixArray;
    m_MatrixArrayCount = std::min(count, m_Capacity);
}

void EffectVariable::SetVectorArray(const D3DXVECTOR4* vectors, unsigned count)
{
    if (count > m_Capacity)
        LogPrintf("Error: constant float4 vector array too big (%u > %u) [%s: %s]\n", count, m_Capacity,
                  m_EffectName.c_str(), m_Name.c_str());
    m_pVectorArray = vectors;
    m_Type = TVVectorArray;
    m_VectorArrayCount = std::min(count, m_Capacity);
}

// Four rows: the first after firstPrefix, the others after indent.
void EffectVariable::PrintMatrix(const char* firstPrefix, const char* indent, const float* rows) const
{
    LogPrintf("%s%f, %f, %f, %f\n", firstPrefix, rows[0], rows[1], rows[2], rows[3]);
    LogPrintf("%s%f, %f, %f, %f\n", indent, rows[4], rows[5], rows[6], rows[7]);
    LogPrintf("%s%f, %f, %f, %f\n", indent, rows[8], rows[9], rows[10], rows[11]);
    LogPrintf("%s%f, %f, %f, %f)", indent, rows[12], rows[13], rows[14], rows[15]);
}

void EffectVariable::Print() const
{
    switch (m_Type) {
    case TVUndefined:
        LogPrintf("TVUndefined:?;");
        break;
    case TVDWORD:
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
        for (unsigned i = 0; i < m_MatrixArrayCount; ++i) {
            const std::string prefix = "TVMatrixArray[" + std::to_string(i) + "]:(";
            PrintMatrix(prefix.c_str(), "                  ", &m_pMatrixArray[i].m[0][0]);
        }
        break;
    case TVVectorArray:
        for (unsigned i = 0; i < m_VectorArrayCount; ++i) {
            const D3DXVECTOR4& v = m_pVectorArray[i];
            LogPrintf("TVVectorArray[%i]:(%f, %f, %f, %f)", static_cast<int>(i), v.x, v.y, v.z, v.w);
        }
        break;
    default:
        LogPrintf("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
        break;
    }
}
