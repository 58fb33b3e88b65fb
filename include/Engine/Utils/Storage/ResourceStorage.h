// The RT_RCDATA resources of a module as a storage.
#pragma once

#include "Engine/Utils/Storage/IStorage.h"
#include "Platform/Types.h"

#include <string>
#include <vector>

namespace Storage {

class CResourceStorage : public IStorage {
public:
    // A null module serves the program's own resources.
    explicit CResourceStorage(HMODULE module = nullptr) : m_hModule(module) {}

    // Names match without regard to case: "water.fx" opens "WATER.FX".
    IStorageFile* Open(const char* name) override;
    void Close(IStorageFile* file) override;
    // Lists the names of resources of every type (string names upper case, integer
    // ids as decimal text), gathered once on first use.
    bool FindFiles(const char* pattern, std::vector<std::string>* list) override;

private:
    void CollectNames();

    HMODULE m_hModule;
    std::vector<std::string> m_Names;
};

} // namespace Storage
