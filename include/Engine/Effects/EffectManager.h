// The process-wide registry of effect descriptions: lists every description of the
// main storage, finds effects by name pattern and texture-map set, loads them on first
// use, caches composed meta effects and tells observers when a file was reloaded.
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/LuaState.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Storage {
class IStorage;
class IStorageFile;
} // namespace Storage

namespace pugi {
class xml_document;
}

class EffectUpdateObserver {
public:
    // Registers with the manager, creating it on the main storage when needed.
    EffectUpdateObserver();
    EffectUpdateObserver(const EffectUpdateObserver&) = delete;
    EffectUpdateObserver& operator=(const EffectUpdateObserver&) = delete;
    // Unregisters; a manager already destroyed is not created again for it.
    virtual ~EffectUpdateObserver();
    virtual void OnEffectUpdated(const std::shared_ptr<Effect>& effect) = 0;
};

class EffectUpdateManager {
public:
    virtual void AddObserver(EffectUpdateObserver* observer);
    virtual void RemoveObserver(EffectUpdateObserver* observer);
    virtual void NotifyEffectUpdated(const std::shared_ptr<Effect>& effect);

protected:
    EffectUpdateManager() = default;
    ~EffectUpdateManager() = default;

private:
    std::list<EffectUpdateObserver*> m_Observers;
};

class EffectFileInfo {
public:
    EffectFileInfo(Storage::IStorage* storage, const std::string& fileName, CLuaState* luaState);
    ~EffectFileInfo();
    EffectFileInfo(const EffectFileInfo&) = delete;
    EffectFileInfo& operator=(const EffectFileInfo&) = delete;

    void ReadHeader();
    std::shared_ptr<Effect> GetEffect();

    const std::string& GetFileName() const { return m_FileName; }
    const std::string& GetEffectName() const { return m_EffectName; }
    const std::vector<std::string>& GetRequiredMaps() const { return m_RequiredMaps; }
    // True when the entry fits the map list exactly (same count, every name present).
    bool HasMaps(const std::vector<std::string>& maps) const;

    // Takes the disk status again; true when the modification time changed.
    bool RefreshDiskStatus();
    bool ExistsOnDisk() const { return m_bExistsOnDisk; }

private:
    void TakeDiskStatus();

    Storage::IStorage* m_pStorage;
    Storage::IStorageFile* m_pFile = nullptr;
    CLuaState* m_pLuaState;
    std::string m_FileName;
    std::string m_EffectName;
    std::vector<std::string> m_RequiredMaps;
    std::shared_ptr<Effect> m_pEffect;
    std::shared_ptr<pugi::xml_document> m_pHeader;
    std::filesystem::file_time_type m_DiskTime{};
    bool m_bExistsOnDisk = false;
};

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

    std::list<std::unique_ptr<EffectFileInfo>> m_Files;
    bool m_bFilesLoaded = false;
    Storage::IStorage* m_pStorage;
    CLuaState m_LuaState;
    std::map<CompiledMetaEffectKey, std::unique_ptr<Effect>> m_CompiledCache;
    std::string m_MaterialSetName;
};
