// The zero-copy input stream over one open storage file through which scene packs are
// parsed. Every Next reads the following chunk of the file into one buffer, so a pack
// of up to 10 MiB is handed to the parser in a single piece.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"

#include <google/protobuf/io/zero_copy_stream.h>

#include <cstdint>
#include <vector>

class StorageFileInputStream : public google::protobuf::io::ZeroCopyInputStream {
public:
    static constexpr int kBufferSize = 10 * 1024 * 1024;

    // The file is not owned: the caller closes it through the storage that opened it,
    // after the stream is gone.
    explicit StorageFileInputStream(Storage::IStorageFile* file);
    StorageFileInputStream(const StorageFileInputStream&) = delete;
    StorageFileInputStream& operator=(const StorageFileInputStream&) = delete;
    ~StorageFileInputStream() override = default;

    bool Next(const void** data, int* size) override;
    void BackUp(int count) override;
    bool Skip(int count) override;
    int64_t ByteCount() const override;

    int GetRemaining() const { return m_Remaining; }

private:
    Storage::IStorageFile* m_pFile;
    // Never larger than the file: a small pack does not cost the full 10 MiB.
    std::vector<uint8_t> m_Buffer;
    int m_ByteCount = 0;
    int m_Remaining;
};
