// One effect description in memory: a name, the texture maps a material needs to use
// it, and its techniques in order of preference.
//
// The effect manager shares its instances; every material and renderer holds a copy,
// whose techniques own their variables.
#pragma once

#include "Engine/Effects/Technique.h"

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

    // Reads a description from a disk file; true when it parsed and loaded.
    bool LoadFromFile(const std::string& path);

private:
    std::vector<Technique> m_Techniques;
    std::string m_Name;
    std::vector<std::pair<std::string, std::string>> m_Conditions;
    bool m_bMeta = false;
    bool m_bMade = false;
    std::string m_SourceFile;
};
