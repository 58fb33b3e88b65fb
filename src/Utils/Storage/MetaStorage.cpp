/*
 * Presents several storages as one, asking them in list order so that earlier ones take
 * precedence. Each opened file is recorded with the storage that supplied it, which lets Close and
 * RemoveStorage hand it back to its owner. The storages are only pointed to and are not deleted
 * here.
 */
#include "Engine/Utils/Storage/MetaStorage.h"

#include <algorithm>

namespace Storage {

IStorageFile* CMetaStorage::Open(const char* name)
{
    for (IStorage* storage : m_Storages) {
        if (IStorageFile* file = storage->Open(name)) {
            m_OpenFiles[file] = storage;
            return file;
        }
    }
    return nullptr;
}

void CMetaStorage::Close(IStorageFile* file)
{
    const auto found = m_OpenFiles.find(file);
    if (found == m_OpenFiles.end())
        return;
    // Copied out first, since erasing the entry invalidates the iterator.
    IStorage* owner = found->second;
    m_OpenFiles.erase(found);
    owner->Close(file);
}

bool CMetaStorage::FindFiles(const char* pattern, std::vector<std::string>* list)
{
    bool found = false;
    // There is no early exit: each storage adds its matches, so a name held by two of them can be
    // listed twice.
    for (IStorage* storage : m_Storages) {
        if (storage->FindFiles(pattern, list))
            found = true;
    }
    return found;
}

int64_t CMetaStorage::GetFileTime(const char* name)
{
    for (IStorage* storage : m_Storages) {
        if (const int64_t time = storage->GetFileTime(name); time != 0)
            return time;
    }
    return 0;
}

void CMetaStorage::AddStorage(IStorage* storage, bool front)
{
    if (front)
        m_Storages.insert(m_Storages.begin(), storage);
    else
        m_Storages.push_back(storage);
}

void CMetaStorage::RemoveStorage(IStorage* storage)
{
    // Files still open from this storage are closed here; a later Close on one finds no entry and
    // returns.
    for (auto entry = m_OpenFiles.begin(); entry != m_OpenFiles.end();) {
        if (entry->second == storage) {
            storage->Close(entry->first);
            entry = m_OpenFiles.erase(entry);
        } else {
            ++entry;
        }
    }
    // A storage added twice goes with both entries.
    std::erase(m_Storages, storage);
}

} // namespace Storage
