// A small read-only file system: a folder, the program's resources, or a list of
// other storages.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Storage {

class IStorage {
public:
    // A new file for the name, or null when the storage holds no such file.
    virtual IStorageFile* Open(const char* name) = 0;
    // Closes and destroys a file this storage opened; null is ignored.
    virtual void Close(IStorageFile* file) = 0;
    // Tests the storage's names against pattern, an ECMAScript regular expression
    // matched case-insensitively against the whole name. Matching names are appended
    // to list when it is not null.
    virtual bool FindFiles(const char* pattern, std::vector<std::string>* list) = 0;
    // Last modification in seconds since 1970-01-01 UTC; 0 means no time known.
    virtual int64_t GetFileTime(const char* /*name*/) { return 0; }
    virtual ~IStorage() = default;
};

} // namespace Storage
