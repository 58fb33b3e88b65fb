// The files of one disk folder as a storage.
#pragma once

#include "Engine/Utils/Storage/IStorage.h"

#include <string>

namespace Storage {

class CDiskStorage : public IStorage {
public:
    // The root starts empty: names are relative to the current folder.
    CDiskStorage() = default;

    // The folder of the storage; a "\" is appended when path does not end in one.
    void SetRoot(const char* path);
    const std::string& GetRoot() const { return m_Root; }

    IStorageFile* Open(const char* name) override;
    void Close(IStorageFile* file) override;
    // Tests every entry of the folder (files, folders, "." and ".."). With a list,
    // true whenever the folder could be listed.
    bool FindFiles(const char* pattern, std::vector<std::string>* list) override;
    // The file's modification time; 0 when its status can't be read.
    int64_t GetFileTime(const char* name) override;

private:
    std::string m_Root;
};

} // namespace Storage
