// An ordered list of storages searched as one. Member storages are not owned.
#pragma once

#include "Engine/Utils/Storage/IStorage.h"

#include <map>
#include <vector>

namespace Storage {

class CMetaStorage : public IStorage {
public:
    // The first member that holds the name wins.
    IStorageFile* Open(const char* name) override;
    // Hands the file back to the member that opened it; other files are left alone.
    void Close(IStorageFile* file) override;
    // Asks every member in order; true when any member found a name.
    bool FindFiles(const char* pattern, std::vector<std::string>* list) override;
    // The first time other than 0 that a member reports.
    int64_t GetFileTime(const char* name) override;

    // front: searched before all members; otherwise after them.
    void AddStorage(IStorage* storage, bool front);
    // Closes every file still open through storage, then drops it from the list.
    // The storage object itself stays with its owner.
    void RemoveStorage(IStorage* storage);

private:
    std::vector<IStorage*> m_Storages;
    std::map<IStorageFile*, IStorage*> m_OpenFiles;
};

} // namespace Storage
