// A typed value cell of an effect. Every state, texture, transform and shader constant
// of a pass reads one of these when the pass is applied; materials and renderers write
// into the same cells by name (Technique setters), so one write reaches every entry that
// names the variable.
//
// The kind is fixed by the first scalar write: a later scalar write of another kind is
// ignored without a message. The array setters always set their kind and copy the
// values (at most the capacity of the shader constant that the variable is bound to):
// writers hand over temporaries and scratch arrays that they reuse or free before the
// pass reads the cell. The copy reuses the cell's storage once it has the size.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <string>
#include <vector>

enum EffectVariableType {
    TVUndefined = 0,
    TVDWORD = 1,
    TVVector = 2,
    TVMatrix = 3,
    TVTexture = 4,
    TVMatrixArray = 5,
    TVVectorArray = 6,
};

class EffectVariable {
public:
    EffectVariable(const char* name, const char* effectName);

    // Scalar setters: store when the kind is undefined or already the setter's kind.
    void SetDWORD(DWORD value);
    void SetVector(const D3DXVECTOR4& vector);
    void SetMatrix(const D3DMATRIX& matrix);
    // Not referenced: the texture's owner keeps it alive.
    void SetTexture(IDirect3DBaseTexture9* texture);

    // Array setters: copy the values, cut to the capacity; no array means no values.
    void SetMatrixArray(const D3DMATRIX* matrices, unsigned count);
    void SetVectorArray(const D3DXVECTOR4* vectors, unsigned count);

    EffectVariableType GetType() const { return m_Type; }
    std::string GetName() const { return m_Name; }
    const std::string& GetEffectName() const { return m_EffectName; }
    void SetEffectName(const char* effectName) { m_EffectName = effectName; }

    unsigned GetCapacity() const { return m_Capacity; }
    void SetCapacity(unsigned capacity) { m_Capacity = capacity; }

    // Null while the array is empty.
    const D3DMATRIX* GetMatrixArray() const { return m_MatrixArray.empty() ? nullptr : m_MatrixArray.data(); }
    unsigned GetMatrixArrayCount() const { return static_cast<unsigned>(m_MatrixArray.size()); }
    const D3DXVECTOR4* GetVectorArray() const
    {
        return m_VectorArray.empty() ? nullptr : m_VectorArray.data();
    }
    unsigned GetVectorArrayCount() const { return static_cast<unsigned>(m_VectorArray.size()); }

    // The stored values, by address, so that a pass hands them to the device unchanged.
    const DWORD* GetDWORD() const { return &m_Value; }
    const D3DXVECTOR4* GetVector() const { return &m_Vector; }
    const D3DMATRIX* GetMatrix() const { return &m_Matrix; }
    IDirect3DBaseTexture9* const* GetTexture() const { return &m_pTexture; }

    // Writes the value to the program log.
    void Print() const;

private:
    bool AcceptsScalar(EffectVariableType type);
    void PrintMatrix(const char* firstPrefix, const char* indent, const float* rows) const;

    DWORD m_Value = 0;
    D3DXVECTOR4 m_Vector{0.0f, 0.0f, 0.0f, 0.0f};
    D3DMATRIX m_Matrix;
    IDirect3DBaseTexture9* m_pTexture = nullptr;
    EffectVariableType m_Type = TVUndefined;
    std::string m_Name;
    std::string m_EffectName;
    std::vector<D3DMATRIX> m_MatrixArray;
    std::vector<D3DXVECTOR4> m_VectorArray;
    unsigned m_Capacity = 0;
};
