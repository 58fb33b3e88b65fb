// One alternative of an effect: its passes and the table of the variables they read.
//
// Every technique has an id that no other technique shares; it changes whenever the
// technique is cleared or assigned. A copy owns copies of the variables in the table
// (its pass entries are re-bound to them), so values written into a copy never reach
// the source; the local cells of literal values stay shared.
#pragma once

#include "Engine/Effects/Pass.h"

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Material;
class TuningControl;

class Technique {
public:
    using PreApplyCallback = std::function<void(Technique&)>;
    // Gives, at each call of a tuning handler, the technique whose variables the
    // handler writes (null: nothing to write).
    using TechniqueResolver = std::function<Technique*()>;

    Technique();
    Technique(const Technique& other);
    Technique& operator=(const Technique& other);
    ~Technique();

    // Name, passes, variables and variable uses removed; a new id.
    void Clear();

    int GetId() const { return m_Id; }
    void SetName(const std::string& name) { m_Name = name; }
    std::string GetName() const { return m_Name; }
    // Also written into every variable of the table.
    void SetEffectName(const char* effectName);
    const std::string& GetEffectName() const { return m_EffectName; }

    void AddPass(const Pass& pass) { m_Passes.push_back(pass); }
    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    const Pass& GetPass(int index) const { return m_Passes[index]; }

    // Creates the variable when the name has none (the first reference's tuning names
    // stay) and records that the pass uses it.
    void AddVariableReference(const std::string& name, unsigned passIndex, const std::string& tuningX,
                              const std::string& tuningY, const std::string& tuningZ,
                              const std::string& tuningW);
    // Never fails: creates the variable when the name has none.
    EffectVariablePtr GetVariable(const std::string& name);
    const VariableTable& GetVariables() const { return m_Variables; }
    bool IsVariableUsed(const std::string& name) const;
    bool IsVariableUsedInPass(unsigned passIndex, const std::string& name) const;

    // Setters by name: a name not in the table is logged and changes nothing.
    void SetTexture(const std::string& name, IDirect3DBaseTexture9* texture);
    void SetDWORD(const std::string& name, DWORD value);
    void SetMatrix(const std::string& name, const D3DMATRIX& matrix);
    void SetVector(const std::string& name, const D3DXVECTOR4& vector);
    void SetMatrixArray(const std::string& name, const D3DMATRIX* matrices, unsigned count);
    void SetVectorArray(const std::string& name, const D3DXVECTOR4* vectors, unsigned count);

    // Runs the pre-apply callback, then applies the pass when the index is in range.
    void ApplyPass(int index);
    bool NeedsTangents() const;
    void SetPreApplyCallback(PreApplyCallback callback) { m_PreApplyCallback = std::move(callback); }
    void PrintVariables() const;

    // Registers a single-value tuning handler for every component that has a tuning
    // name, under prefix + name. Material form: the handler brings the material up to
    // date and writes into its current technique. It is defined with the material.
    void BindTuningParameters(Material* material, TuningControl& control, const std::string& prefix);
    // The same, writing into the technique that resolver gives at each call; the
    // variable is looked up by name every time, so the handler survives effect copies.
    void BindTuningParameters(const TechniqueResolver& resolver, TuningControl& control,
                              const std::string& prefix) const;
    // Handlers that write into this technique's own variables.
    void BindOwnTuningParameters(TuningControl& control, const std::string& prefix);

    // Replaces component `component` of the variable's vector, when the passes use the
    // name; a variable of another kind is left alone. The tuning handlers' write.
    void SetVectorComponent(const std::string& name, int component, float value);

private:
    void TakeNewId();
    void LogMissingVariable(const std::string& name) const;
    EffectVariable* FindVariable(const std::string& name) const;

    int m_Id = 0;
    std::vector<Pass> m_Passes;
    VariableTable m_Variables;
    std::unordered_map<std::string, std::set<unsigned>> m_VariableUses;
    std::string m_Name;
    std::string m_EffectName;
    PreApplyCallback m_PreApplyCallback;
};
