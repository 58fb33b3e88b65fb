/*
 * Holds a technique's passes and the named variables they read. Each name in m_Variables has one
 * cell, and the passes point at the same cells, so a setter that writes by name changes what the
 * next ApplyPass sends without touching the passes. A copy has to rebuild that link, first cloning
 * the cells and then rebinding its passes to them. Which passes refer to a name is recorded apart,
 * in m_VariableUses, so a variable can exist without counting as used.
 */
#include "Engine/Effects/Technique.h"

#include "Engine/Utils/Log/LogPrintf.h"

namespace {

// Process-wide; a technique takes the next value when constructed, cleared or assigned.
int g_NextTechniqueId = 1;

} // namespace

Technique::Technique()
{
    TakeNewId();
}

Technique::Technique(const Technique& other)
{
    *this = other;
    // The assignment has already taken an id, so a copy uses up two: with the counter at 5 it
    // passes through 5 and ends with 6.
    TakeNewId();
}

Technique::~Technique() = default;

// The counter is a plain int without locking, so techniques must not be constructed, assigned or
// cleared on several threads at once.
void Technique::TakeNewId()
{
    m_Id = g_NextTechniqueId++;
}

Technique& Technique::operator=(const Technique& other)
{
    // Without this check, clearing m_Variables below would also empty the source.
    if (this == &other)
        return *this;
    m_Passes = other.m_Passes;
    m_Name = other.m_Name;
    m_EffectName = other.m_EffectName;
    m_PreApplyCallback = other.m_PreApplyCallback;
    m_VariableUses = other.m_VariableUses;

    m_Variables.clear();
    // Each cell is cloned, so later writes to one technique do not show in the other. Slots
    // without a cell are left out of the copy.
    for (const auto& [name, slot] : other.m_Variables) {
        if (!slot.variable)
            continue;
        VariableSlot& copy = m_Variables[name];
        copy.variable = std::make_shared<EffectVariable>(*slot.variable);
        for (int i = 0; i < 4; ++i)
            copy.tuningNames[i] = slot.tuningNames[i];
    }
    // The copied passes still point at the other technique's cells until this loop; without it,
    // setters on the copy would not reach its own passes.
    for (Pass& pass : m_Passes)
        pass.BindVariables(m_Variables);
    TakeNewId();
    return *this;
}

// The effect name and the pre-apply callback are kept.
void Technique::Clear()
{
    m_Name.clear();
    m_Passes.clear();
    m_Variables.clear();
    m_VariableUses.clear();
    TakeNewId();
}

void Technique::SetEffectName(const char* effectName)
{
    m_EffectName = effectName;
    // Cells store the effect name themselves, so those created before the change have to be told.
    for (auto& [name, slot] : m_Variables)
        if (slot.variable)
            slot.variable->SetEffectName(effectName);
}

// The call that creates the slot fixes the tuning names; later ones just add their pass.
// References from passes 0 and 2 leave the set {0, 2}.
void Technique::AddVariableReference(const std::string& name, unsigned passIndex, const std::string& tuningX,
                                     const std::string& tuningY, const std::string& tuningZ,
                                     const std::string& tuningW)
{
    if (m_Variables.find(name) == m_Variables.end()) {
        VariableSlot& slot = m_Variables[name];
        slot.variable = std::make_shared<EffectVariable>(name.c_str(), m_EffectName.c_str());
        slot.tuningNames[0] = tuningX;
        slot.tuningNames[1] = tuningY;
        slot.tuningNames[2] = tuningZ;
        slot.tuningNames[3] = tuningW;
    }
    m_VariableUses[name].insert(passIndex);
}

// Creates a missing variable on demand, but does not record a use, so IsVariableUsed stays false
// for it.
EffectVariablePtr Technique::GetVariable(const std::string& name)
{
    VariableSlot& slot = m_Variables[name];
    if (!slot.variable)
        slot.variable = std::make_shared<EffectVariable>(name.c_str(), m_EffectName.c_str());
    return slot.variable;
}

// Unlike GetVariable, a lookup here does not add a slot; an unknown name gives null. The pointer
// carries no ownership, so it should not be kept across Clear or an assignment.
EffectVariable* Technique::FindVariable(const std::string& name) const
{
    const auto found = m_Variables.find(name);
    return found == m_Variables.end() ? nullptr : found->second.variable.get();
}

bool Technique::IsVariableUsed(const std::string& name) const
{
    return m_VariableUses.find(name) != m_VariableUses.end();
}

bool Technique::IsVariableUsedInPass(unsigned passIndex, const std::string& name) const
{
    const auto found = m_VariableUses.find(name);
    return found != m_VariableUses.end() && found->second.count(passIndex) != 0;
}

void Technique::LogMissingVariable(const std::string& name) const
{
    LogPrintf("Error: Can't find variable \"%s\" in effect \"%s\"\n", name.c_str(), m_EffectName.c_str());
}

// As in the setters that follow, an unknown name is logged and the value dropped, and no variable
// is created.
void Technique::SetTexture(const std::string& name, IDirect3DBaseTexture9* texture)
{
    if (EffectVariable* variable = FindVariable(name))
        variable->SetTexture(texture);
    else
        LogMissingVariable(name);
}

void Technique::SetDWORD(const std::string& name, DWORD value)
{
    if (EffectVariable* variable = FindVariable(name))
        variable->SetDWORD(value);
    else
        LogMissingVariable(name);
}

void Technique::SetMatrix(const std::string& name, const D3DMATRIX& matrix)
{
    if (EffectVariable* variable = FindVariable(name))
        variable->SetMatrix(matrix);
    else
        LogMissingVariable(name);
}

void Technique::SetVector(const std::string& name, const D3DXVECTOR4& vector)
{
    if (EffectVariable* variable = FindVariable(name))
        variable->SetVector(vector);
    else
        LogMissingVariable(name);
}

void Technique::SetMatrixArray(const std::string& name, const D3DMATRIX* matrices, unsigned count)
{
    if (EffectVariable* variable = FindVariable(name))
        variable->SetMatrixArray(matrices, count);
    else
        LogMissingVariable(name);
}

void Technique::SetVectorArray(const std::string& name, const D3DXVECTOR4* vectors, unsigned count)
{
    if (EffectVariable* variable = FindVariable(name))
        variable->SetVectorArray(vectors, count);
    else
        LogMissingVariable(name);
}

void Technique::ApplyPass(int index)
{
    // Runs before the pass reads its cells, so values the callback sets take part in this apply.
    // It is called even when the index turns out to be out of range.
    if (m_PreApplyCallback)
        m_PreApplyCallback(*this);
    if (index >= 0 && index < GetPassCount())
        m_Passes[index].Apply();
}

bool Technique::NeedsTangents() const
{
    for (const Pass& pass : m_Passes)
        if (pass.NeedsTangents())
            return true;
    return false;
}

void Technique::PrintVariables() const
{
    LogPrintf("Variables========================= \n");
    for (const auto& [name, slot] : m_Variables) {
        LogPrintf(">>> %s >>>", name.c_str());
        if (slot.variable)
            slot.variable->Print();
        LogPrintf("\n");
    }
    LogPrintf("================================== \n");
}
