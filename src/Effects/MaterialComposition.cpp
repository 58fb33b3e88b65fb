// Composing a material's meta effect with the material's own variables, through the
// effect manager's cache of composed effects.
#include "Engine/Effects/Material.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/System/FileHelpers.h"
#include "LuaStateFunctions.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

#include <cstdio>

#include <set>

namespace {

// Turns a meta effect into a concrete one for the values a material binds. ComposeMetaEffect drops
// bindings left from a changed effect, runs the scripts if their text is out of date, then loads
// the result from the manager's cache or compiles and adds it. m_MetaBindings links these steps:
// it is the input of the scripts and, without its null cells, part of the cache key.
bool g_bDumpCompiledMetaEffects = false;

// Each run can only add names, so a script that keeps finding new ones is broken: stop
// and keep what the last run composed.
constexpr int kMaxMetaScriptRuns = 16;

constexpr const char* kDumpFolder = "CompiledMetaEffects";

} // namespace

void SetCompiledMetaEffectsDump(bool on)
{
    g_bDumpCompiledMetaEffects = on;
}

bool IsCompiledMetaEffectsDumpOn()
{
    return g_bDumpCompiledMetaEffects;
}

std::string GetCompiledMetaEffectFileName(const std::string& effectName)
{
    return std::string(kDumpFolder) + "\\" + MakeSafePathComponent(effectName) + ".xml";
}

void Material::ResetMetaBindings()
{
    // Bindings outlive a recomposition of the same effect, so the scripts need not discover their
    // names again.
    if (!m_Effect.IsChanged())
        return;
    m_MetaBindings.clear();
    for (auto& [name, variable] : m_Variables)
        variable.usedByMeta = false;
    m_Effect.ClearChanged();
}

void Material::ComposeMetaEffect()
{
    if (!m_Effect.IsMeta()) {
        m_Variables.clear();
        return;
    }
    ResetMetaBindings();
    if (!m_Effect.GetMetaText().IsUpToDate()) {
        m_Effect.ClearMade();
        RunMetaScripts();
        if (g_bDumpCompiledMetaEffects)
            DumpComposedText();
    }
    // Reached with the flag still set only if the text was up to date, so the loaded effect still
    // fits.
    if (m_Effect.IsMade())
        return;
    LoadComposedEffect();
    // The techniques are new, so PrepareTechnique has to run before the effect counts as ready
    // again.
    m_Effect.ClearReady();
}

// Runs the scripts until they ask for nothing new. If run 1 reports A, A is bound and run 2 may
// take a branch that reads B; run 3 then knows both and, with no new name, ends the loop.
void Material::RunMetaScripts()
{
    CLuaMetaText& metaText = m_Effect.GetMetaText();
    if (metaText.GetLuaState() == nullptr)
        metaText.SetLuaState(&EffectManager::GetInstance(Storage::GetMainStorage())->GetLuaState());
    for (int run = 1;; ++run) {
        LuaRun::GetContext().sourceName = m_Effect.GetSourceFile();
        std::set<std::string> newNames;
        std::string composed;
        metaText.Update(m_MetaBindings, newNames, composed);
        if (newNames.empty())
            return;
        if (run == kMaxMetaScriptRuns) {
            LogPrintf("Error: meta effect %s of material %s still reads new variables after %d runs; "
                      "the last composition is kept.\n",
                      m_Effect.GetName().c_str(), m_Name.c_str(), run);
            return;
        }
        for (const std::string& name : newNames) {
            MaterialVariable& variable = m_Variables[name];
            variable.usedByMeta = true;
            // The name is entered even without a value, so the next run finds it among the
            // bindings.
            auto& binding = *m_MetaBindings.insert_or_assign(name, nullptr).first;
            if (m_Effect.ResolveMetaVariable(binding))
                continue;
            // Without an EffectVariable the cell stays null, and LoadComposedEffect leaves the
            // name out of the key.
            if (variable.variable)
                binding.second = &variable.value;
        }
    }
}

void Material::DumpComposedText() const
{
    // The result is ignored because the folder may exist already; if it cannot be used, the open
    // below fails and no dump is written.
    CreateDirectoryA(kDumpFolder, nullptr);
    FILE* file = crt::fopen(GetCompiledMetaEffectFileName(m_Effect.GetName()).c_str(), "wb");
    if (file == nullptr)
        return;
    const std::string& text = m_Effect.GetMetaText().GetComposedText();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void Material::LoadComposedEffect()
{
    EffectManager* manager = EffectManager::GetInstance(Storage::GetMainStorage());
    std::map<std::string, uint32_t> values;
    for (const auto& [name, cell] : m_MetaBindings)
        if (cell != nullptr)
            values[name] = *cell;
    // Taken by value, so the key does not depend on what loading does to m_Effect.
    const std::string source = m_Effect.GetSourceFile();
    // Both ways replace the techniques the current technique pointed into.
    m_Effect.ForgetTechnique();
    if (Effect* cached = manager->FindCompiledMetaEffect(source, values)) {
        // Only the Effect base is assigned; the slots, maps and owner of this material stay.
        m_Effect.Effect::operator=(*cached);
        return;
    }
    m_Effect.LoadFromMetaText();
    manager->AddCompiledMetaEffect(source, values, m_Effect);
}
