// The process-wide registry of effect descriptions: lists every description of the
// main storage, finds effects by name pattern and texture-map set, loads them on first
// use, caches composed meta effects and tells observers when a file was reloaded.
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectUpdateManager.h"
#include "Engine/Effects/LuaState.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Storage {
class IStorage;
} // namespace Storage

class EffectFileInfo;
class EffectNamePattern;

struct CompiledMetaEffectKey {
    std::string sourceFile;
    std::map<std::string, uint32_t> values;
    bool operator<(const CompiledMetaEffectKey& other) const
    {
        if (sourceFile != other.sourceFile)
            return sourceFile < other.sourceFile;
        return values < other.values;
    }
};

class EffectManager final : public EffectUpdateManager {
public:
    static EffectManager* GetInstance(Storage::IStorage* storage);
    // The instance when one exists; creates nothing.
    static EffectManager* PeekInstance();
    static void DestroyInstance();

    // A pattern that is no valid expression is logged once and matches nothing.
    // The pointer is the entry's effect: callers copy it and never keep the pointer,
    // since a reload of the entry's file replaces that effect.
    Effect* FindEffect(const std::vector<std::string>& maps, const std::string& pattern);
    Effect* GetWaterDepthEffect();
    std::shared_ptr<Effect> LoadEffect(const std::string& fileName);

    Effect* FindCompiledMetaEffect(const std::string& sourceFile,
                                   const std::map<std::string, uint32_t>& values);
    void AddCompiledMetaEffect(const std::string& sourceFile, const std::map<std::string, uint32_t>& values,
                               const Effect& effect);
    size_t GetCompiledMetaEffectCount() const { return m_CompiledCache.size(); }

    void SetMaterialSetName(const std::string& name);
    CLuaState& GetLuaState() { return m_LuaState; }

    void UpdateEffectFiles();

private:
    explicit EffectManager(Storage::IStorage* storage);
    ~EffectManager();
    void LoadEffectList();
    Effect* FindByExactName(const std::string& name);
    // The compiled pattern of the text, compiled on first use and kept.
    const EffectNamePattern& CompiledPattern(const std::string& text);
    Effect* FindMatching(const EffectNamePattern& pattern, const std::vector<std::string>& maps);

    std::list<std::unique_ptr<EffectFileInfo>> m_Files;
    bool m_bFilesLoaded = false;
    Storage::IStorage* m_pStorage;
    CLuaState m_LuaState;
    std::map<CompiledMetaEffectKey, std::unique_ptr<Effect>> m_CompiledCache;
    std::string m_MaterialSetName;
    std::map<std::string, std::unique_ptr<EffectNamePattern>, std::less<>> m_Patterns;
};
