// One effect description of the main storage as the effect manager lists it: its file,
// the effect name and required maps read from its header, the effect loaded on first
// use, and the file's modification time on disk for reloading.
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/LuaState.h"

#include <ctime>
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

class EffectLoader;

// Writes the loader's messages about an effect file to the program log under the file's
// name; nothing when there are none.
void LogEffectFileMessages(const EffectLoader& loader, const std::string& fileName);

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

    // Takes the disk status again; true when the file is there and its modification
    // time differs from the one stored. A file that is missing now changes nothing: its
    // entry keeps the last time seen, so the file is reloaded when it comes back.
    bool RefreshDiskStatus();
    bool ExistsOnDisk() const { return m_bExistsOnDisk; }
    // Whether a disk file of the name existed when the entry was listed: only those
    // entries are watched for changes.
    bool ExistedAtListing() const { return m_bExistedAtListing; }

private:
    // The status of the file of the entry's name in the working folder, looked up with
    // the program's path rules (any letter case, "\\" separators); false when missing.
    bool ReadDiskTime(std::time_t& time) const;

    Storage::IStorage* m_pStorage;
    Storage::IStorageFile* m_pFile = nullptr;
    CLuaState* m_pLuaState;
    std::string m_FileName;
    std::string m_EffectName;
    std::vector<std::string> m_RequiredMaps;
    std::shared_ptr<Effect> m_pEffect;
    std::shared_ptr<pugi::xml_document> m_pHeader;
    std::time_t m_DiskTime = 0;
    bool m_bExistsOnDisk = false;
    bool m_bExistedAtListing = false;
};
