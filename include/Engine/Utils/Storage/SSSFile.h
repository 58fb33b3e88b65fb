// One entry of an indexed pack, copied out of the pack into memory.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Storage {

class CSSSFile : public IStorageFile {
public:
    // Takes over the entry's content.
    explicit CSSSFile(std::vector<char> data);
    CSSSFile(const CSSSFile&) = delete;
    CSSSFile& operator=(const CSSSFile&) = delete;

    // Reads the entry record at offset in pack: a 32-bit little-endian size S, then S
    // bytes. Null when the record does not lie wholly inside the pack: a damaged pack
    // never makes the reader run past its end or allocate more than the pack holds.
    static std::unique_ptr<CSSSFile> ReadRecord(IStorageFile& pack, uint64_t offset);

    int GetSize() override;
    int Read(void* buffer, int size) override;
    int Tell() override;
    void Seek(int position) override;
    // A pointer into the copy itself; nothing is copied again.
    const void* GetData(int size) override;
    void ReleaseData() override;

private:
    // Bytes between the position and the end; 0 when the position lies outside.
    int Remaining() const;

    std::vector<char> m_Data;
    int m_Position = 0;
};

} // namespace Storage
