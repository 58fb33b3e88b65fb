// One effect description in memory: a name, the texture maps a material needs to use
// it, and its techniques in order of preference.
//
// The effect manager shares its instances; every material and renderer holds a copy,
// whose techniques own their variables.
#pragma once

#include "Engine/Effects/MetaEffectText.h"
#include "Engine/Effects/Technique.h"

#include <cstddef>

#include <string>
#include <utility>
#include <vector>

class Effect {
public:
    Effect() = default;
    Effect(const Effect&) = default;
    Effect& operator=(const Effect&) = default;
    ~Effect() = default;

    // Appends a copy that carries this effect's name.
    void AddTechnique(const Technique& technique);
    int GetTechniqueCount() const { return static_cast<int>(m_Techniques.size()); }
    Technique& GetTechnique(int index) { return m_Techniques[index]; }
    const Technique& GetTechnique(int index) const { return m_Techniques[index]; }
    void ClearTechniques() { m_Techniques.clear(); }

    void SetName(const std::string& name) { m_Name = name; }
    std::string GetName() const { return m_Name; }
    void SetSourceFile(const std::string& file) { m_SourceFile = file; }
    std::string GetSourceFile() const { return m_SourceFile; }

    // A null type is stored as the empty text.
    void AddCondition(const char* mapName, const char* type);
    // True when the list names exactly the required maps (same count, each present).
    bool HasConditions(const std::vector<std::string>& mapNames) const;
    void GetConditionNames(std::vector<std::string>& names) const;
    const std::vector<std::pair<std::string, std::string>>& GetConditions() const { return m_Conditions; }
    void ClearConditions() { m_Conditions.clear(); }

    // The first technique whose every pass the device validates; a technique without
    // passes at once. None: logged, and a process-wide empty technique.
    Technique& ChooseTechnique();

    // Meta effects: the text with Lua blocks and its composition join this class with
    // the meta-effect work; the flags are kept here already.
    bool IsMeta() const { return m_bMeta; }
    void SetMeta(bool meta) { m_bMeta = meta; }
    bool IsMade() const { return m_bMade; }
    void SetMade(bool made) { m_bMade = made; }
    void ClearMade() { m_bMade = false; }

    // Takes the text as the meta text; true when it holds Lua blocks, which makes the
    // effect meta (name and conditions from the raw header blocks, no techniques).
    bool SetMetaText(const char* text, size_t length);
    // Reads the single-line header block "Name" or "Condition" of the raw meta text.
    void ReadMetaBlock(const std::string& blockName);
    // Loads the composed text as this effect's description; sets the made flag.
    void LoadFromMetaText();
    CLuaMetaText& GetMetaText() { return m_MetaText; }
    const CLuaMetaText& GetMetaText() const { return m_MetaText; }

    // Reads a description from a disk file; true when it parsed and loaded.
    bool LoadFromFile(const std::string& path);

private:
    std::vector<Technique> m_Techniques;
    std::string m_Name;
    std::vector<std::pair<std::string, std::string>> m_Conditions;
    CLuaMetaText m_MetaText;
    bool m_bMeta = false;
    bool m_bMade = false;
    std::string m_SourceFile;
};
