// One effect description of the main storage as the effect manager lists it: its file,
// the effect name and required maps read from its header, the effect loaded on first
// use, and the file's modification time on disk for reloading.
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/LuaState.h"

#include <filesystem>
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
