// Reading a whole file of a storage into memory.
#pragma once

#include "Engine/Utils/Storage/IStorage.h"
#include "Engine/Utils/Storage/IStorageFile.h"

#include <cstddef>

namespace Storage {

// The whole file in bytes (any contiguous container of one-byte elements), closed
// through the storage that opened it; false when the storage has no such file or
// cannot deliver it. An empty file reads as success.
template <class Bytes>
bool ReadWholeFile(IStorage& storage, const char* name, Bytes& bytes)
{
    IStorageFile* file = storage.Open(name);
    if (file == nullptr)
        return false;
    const int size = file->GetSize();
    bytes.assign(static_cast<std::size_t>(size > 0 ? size : 0), {});
    const bool read = bytes.empty() || file->Read(bytes.data(), static_cast<int>(bytes.size())) != 0;
    storage.Close(file);
    return read;
}

} // namespace Storage
