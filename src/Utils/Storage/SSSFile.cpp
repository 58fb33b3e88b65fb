/*
 * Reads one length-prefixed record out of a pack into a buffer that the resulting file object
 * owns, so the file no longer depends on the pack once it is made.
 */
#include "SSSFile.h"

#include <array>

namespace Storage {

// The base is initialised before m_Data, so the pointer and size are taken before the vector is
// moved from.
CSSSFile::CSSSFile(std::vector<char> data)
    : CMemorySpanFile(data.data(), static_cast<int>(data.size())), m_Data(std::move(data))
{
}

std::unique_ptr<CSSSFile> CSSSFile::ReadRecord(IStorageFile& pack, uint64_t offset)
{
    const int64_t packSize = pack.GetSize();
    // Every length is checked against what the pack holds before it is used.
    if (packSize < 4 || offset > static_cast<uint64_t>(packSize - 4))
        return nullptr;
    pack.Seek(static_cast<int>(offset));
    std::array<unsigned char, 4> sizeBytes{};
    if (pack.Read(sizeBytes.data(), 4) == 0)
        return nullptr;
    const uint64_t size = uint64_t{sizeBytes[0]} | uint64_t{sizeBytes[1]} << 8 |
                          uint64_t{sizeBytes[2]} << 16 | uint64_t{sizeBytes[3]} << 24;
    // The subtraction cannot wrap, because offset is at most packSize - 4. In a 100-byte pack, a
    // record at offset 90 can hold 6 bytes of content.
    if (size > static_cast<uint64_t>(packSize) - offset - 4)
        return nullptr;
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0 && pack.Read(data.data(), static_cast<int>(size)) == 0)
        return nullptr;
    return std::make_unique<CSSSFile>(std::move(data));
}

} // namespace Storage
