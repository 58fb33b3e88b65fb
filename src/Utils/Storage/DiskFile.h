// A file of a disk folder, read through a buffered stream of the runtime library.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"

#include <cstdio>
#include <memory>

namespace Storage {

class CDiskFile : public IStorageFile {
public:
    // Takes over the open stream.
    explicit CDiskFile(FILE* stream);
    ~CDiskFile() override;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    int GetSize() override;
    int Read(void* buffer, int size) override;
    int Tell() override;
    void Seek(int position) override;
    // A copy of the bytes; the previous copy is freed.
    const void* GetData(int size) override;
    void ReleaseData() override;

private:
    FILE* m_pStream;
    std::unique_ptr<char[]> m_pData;
};

} // namespace Storage
