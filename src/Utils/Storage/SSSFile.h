// One entry of an indexed pack, copied out of the pack into memory.
#pragma once

#include "Engine/Utils/Storage/MemorySpanFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Storage {

class CSSSFile : public CMemorySpanFile {
public:
    // Takes over the entry's content.
    explicit CSSSFile(std::vector<char> data);

    // Reads the entry record at offset in pack: a 32-bit little-endian size S, then S
    // bytes. Null when the record does not lie wholly inside the pack: a damaged pack
    // never makes the reader run past its end or allocate more than the pack holds.
    static std::unique_ptr<CSSSFile> ReadRecord(IStorageFile& pack, uint64_t offset);

private:
    // The base points into this buffer: moving the vector in keeps its address.
    std::vector<char> m_Data;
};

} // namespace Storage
