/*
 * Keeps the effect description files found in storage and finds their effects by regular
 * expression or by exact name. The list is built by the first search, which reads the header of
 * each XML file; later searches walk that list in order and take the first match. When a material
 * set name is set, names that begin with it are tried before the general ones. One Lua state
 * serves the file entries and the effects loaded here. Compiled meta effects are cached by source
 * file and variable values until a changed file empties the whole cache.
 */
#include "Engine/Effects/EffectManager.h"

#include "EffectFileInfo.h"
#include "EffectLoader.h"
#include "EffectNamePattern.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/IStorage.h"
#include "Engine/Utils/Storage/IStorageFile.h"
#include "LuaStateFunctions.h"

#include <algorithm>

namespace {
// Null before the first GetInstance and again after DestroyInstance.
EffectManager* g_pInstance = nullptr;
} // namespace

EffectManager::EffectManager(Storage::IStorage* storage) : m_pStorage(storage)
{
    // The context is shared beyond this object, so the destructor has to take the storage pointer
    // out again.
    LuaRun::Context& context = LuaRun::GetContext();
    context.moduleStorage = storage;
    context.modulePatterns = {"?.lua", "?"};
    m_LuaState.SetVariableTableName("Variable");
    m_LuaState.RegisterVariableTable();
    m_LuaState.AddFunction(LuaRun::PrintToLog, "PrintToLog");
    m_LuaState.AddFunction(LuaRun::Require, "require");
    m_LuaState.AddFunction(LuaRun::Print, "print");
}

EffectManager::~EffectManager()
{
    // Effects can refer to m_LuaState through their meta text, so the cached ones are dropped
    // while it still exists.
    m_CompiledCache.clear();
    LuaRun::Context& context = LuaRun::GetContext();
    // The pointer is cleared only if it is still this manager's storage, so one set by someone
    // else in the meantime survives.
    if (context.moduleStorage == m_pStorage)
        context.moduleStorage = nullptr;
}

// The storage counts only in the call that creates the instance; later calls ignore it until
// DestroyInstance has run.
EffectManager* EffectManager::GetInstance(Storage::IStorage* storage)
{
    if (g_pInstance == nullptr)
        g_pInstance = new EffectManager(storage);
    return g_pInstance;
}

// Unlike GetInstance it creates nothing, so callers must expect null.
EffectManager* EffectManager::PeekInstance()
{
    return g_pInstance;
}

void EffectManager::DestroyInstance()
{
    delete g_pInstance;
    g_pInstance = nullptr;
}

void EffectManager::LoadEffectList()
{
    // Set before the search, so a storage without any XML file is not listed again on each
    // look-up.
    m_bFilesLoaded = true;
    std::vector<std::string> names;
    m_pStorage->FindFiles(".*\\.xml", &names);
    for (const std::string& name : names) {
        auto info = std::make_unique<EffectFileInfo>(m_pStorage, name, &m_LuaState);
        info->ReadHeader();
        m_Files.push_back(std::move(info));
    }
}

// With the set name "Winter" and the pattern "Grass.*", the first search uses "Winter\.Grass.*",
// which matches "Winter.GrassTall". Only if that finds nothing is "Grass.*" tried alone.
Effect* EffectManager::FindEffect(const std::vector<std::string>& maps, const std::string& pattern)
{
    if (!m_bFilesLoaded)
        LoadEffectList();
    // An effect of the material set wins over a general one of the same pattern.
    if (!m_MaterialSetName.empty())
        if (Effect* effect = FindMatching(CompiledPattern(m_MaterialSetName + "\\." + pattern), maps))
            return effect;
    return FindMatching(CompiledPattern(pattern), maps);
}

// Each text is compiled once, and an invalid one is kept as well, so it is not reported again. The
// map holds pointers, so a returned reference stays valid when more patterns are added.
const EffectNamePattern& EffectManager::CompiledPattern(const std::string& text)
{
    auto found = m_Patterns.find(text);
    if (found == m_Patterns.end())
        found = m_Patterns.emplace(text, std::make_unique<EffectNamePattern>(text)).first;
    return *found->second;
}

// The first file that fits both the name and the maps decides the result, so the listing order
// matters when several fit. The caller gets a pointer it does not own.
Effect* EffectManager::FindMatching(const EffectNamePattern& pattern, const std::vector<std::string>& maps)
{
    if (!pattern.IsValid())
        return nullptr;
    for (const auto& info : m_Files)
        if (pattern.Matches(info->GetEffectName()) && info->HasMaps(maps))
            return info->GetEffect().get();
    return nullptr;
}

Effect* EffectManager::FindByExactName(const std::string& name)
{
    for (const auto& info : m_Files)
        if (info->GetEffectName() == name)
            return info->GetEffect().get();
    return nullptr;
}

Effect* EffectManager::GetWaterDepthEffect()
{
    if (!m_bFilesLoaded)
        LoadEffectList();
    // Names are compared exactly here, so the dot needs no escaping. Without a material set the
    // first name is ".WaterDepth", and the general name is tried next.
    if (Effect* effect = FindByExactName(m_MaterialSetName + ".WaterDepth"))
        return effect;
    return FindByExactName("WaterDepth");
}

// The result has three forms: a new, unfilled effect when the file is missing or empty, null when
// the loader fails, and otherwise the loaded effect.
std::shared_ptr<Effect> EffectManager::LoadEffect(const std::string& fileName)
{
    auto effect = std::make_shared<Effect>();
    Storage::IStorageFile* file = m_pStorage->Open(fileName.c_str());
    if (file == nullptr)
        return effect;
    std::string text(static_cast<size_t>(std::max(file->GetSize(), 0)), '\0');
    // Read reports whole requests, not bytes: the size tells how much arrived.
    if (!text.empty())
        file->Read(text.data(), static_cast<int>(text.size()));
    bool loaded = true;
    if (!text.empty()) {
        effect->GetMetaText().SetLuaState(&m_LuaState);
        effect->SetSourceFile(fileName);
        // True means the text was taken as a meta effect, and the loader is then skipped. The Lua
        // state and source file are set beforehand so that the effect has them by this point.
        if (!effect->SetMetaText(text.c_str(), text.size())) {
            EffectLoader loader;
            loaded = loader.Load(text.c_str(), text.size(), *effect);
            LogEffectFileMessages(loader, fileName);
        }
    }
    m_pStorage->Close(file);
    return loaded ? effect : nullptr;
}

Effect* EffectManager::FindCompiledMetaEffect(const std::string& sourceFile,
                                              const std::map<std::string, uint32_t>& values)
{
    const auto found = m_CompiledCache.find(CompiledMetaEffectKey{sourceFile, values});
    return found != m_CompiledCache.end() ? found->second.get() : nullptr;
}

// Stores a copy, so the caller keeps its own effect. An entry with the same key is replaced, which
// ends the life of any pointer FindCompiledMetaEffect returned for it.
void EffectManager::AddCompiledMetaEffect(const std::string& sourceFile,
                                          const std::map<std::string, uint32_t>& values, const Effect& effect)
{
    m_CompiledCache[CompiledMetaEffectKey{sourceFile, values}] = std::make_unique<Effect>(effect);
}

void EffectManager::SetMaterialSetName(const std::string& name)
{
    if (!m_MaterialSetName.empty())
        LogPrintf("EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials "
                  "won't be changed.\n");
    // The new name is stored even after the warning, so later searches use it.
    m_MaterialSetName = name;
}

// Covers only files already listed; new ones are not picked up here.
void EffectManager::UpdateEffectFiles()
{
    std::vector<EffectFileInfo*> changed;
    for (const auto& info : m_Files) {
        if (!info->ExistedAtListing())
            continue;
        if (info->RefreshDiskStatus()) {
            changed.push_back(info.get());
            LogPrintf("Update effect file: %s\n", info->GetFileName().c_str());
        }
    }
    if (changed.empty())
        return;
    // Emptied before the notifications, so that nobody who reacts to one finds a variant compiled
    // from the old text. Variants of unchanged files go too.
    m_CompiledCache.clear();
    for (EffectFileInfo* info : changed) {
        info->ReadHeader();
        NotifyEffectUpdated(info->GetEffect());
    }
}
