// A pack file that holds many named entries behind an index at its start, served
// as a storage. The pack itself is opened through another storage (a folder or the
// resources); every entry of the index can then be opened by its key.
//
// An entry's key is its name, then "+" and the word of its type code ("GO" object,
// "C" camera, "L" light, "M" material, "Env" environment), so that an object and a
// material of the same name are told apart: Tree01 with "GO" is "Tree01+object". An
// entry whose code has no word keeps its bare name.
//
// Pack layout, little-endian: index size N (32 bits), the index (N bytes), then the
// entry records anywhere after it. Index: entry count (16 bits), then per entry the
// name length (16 bits) and name, the type-code length (16 bits) and code, and the
// offset of its record in the pack (64 bits). Record: content size S (32 bits) and S
// bytes of content.
#pragma once

#include "Engine/Utils/Storage/IStorage.h"

#include <cstdint>
#include <map>
#include <string>

namespace Storage {

class CSSSFileStorage : public IStorage {
public:
    struct IndexEntry {
        std::string name;
        std::string typeCode;
        uint64_t offset = 0;
    };

    CSSSFileStorage() = default;
    // Closes the pack through the storage that opened it.
    ~CSSSFileStorage() override;
    CSSSFileStorage(const CSSSFileStorage&) = delete;
    CSSSFileStorage& operator=(const CSSSFileStorage&) = delete;

    // Opens the pack name through storage and reads its index. False, with no
    // entries and no pack kept, when the pack can't be opened or its index is damaged
    // (a length that runs past the index or the index past the pack). A pack opened
    // before is closed first.
    bool OpenPack(IStorage* storage, const char* name);

    // A copy of the entry's content; null for an unknown key and for an entry whose
    // record does not lie wholly inside the pack.
    IStorageFile* Open(const char* name) override;
    void Close(IStorageFile* file) override;
    // Tests the keys in ascending byte order.
    bool FindFiles(const char* pattern, std::vector<std::string>* list) override;

    // The word a type code adds to the key; empty for codes without one.
    static const char* GetTypeWord(const std::string& typeCode);
    static std::string MakeKey(const std::string& name, const std::string& typeCode);

private:
    void ClosePack();
    bool ReadIndex();

    IStorageFile* m_pPack = nullptr;
    IStorage* m_pPackOwner = nullptr;
    std::map<std::string, IndexEntry> m_Entries;
};

} // namespace Storage
