#include "Engine/Utils/Storage/SSSFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Storage {

CSSSFile::CSSSFile(std::vector<char> data) : m_Data(std::move(data)) {}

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
    if (size > static_cast<uint64_t>(packSize) - offset - 4)
        return nullptr;
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0 && pack.Read(data.data(), static_cast<int>(size)) == 0)
        return nullptr;
    return std::make_unique<CSSSFile>(std::move(data));
}

int CSSSFile::GetSize()
{
    return static_cast<int>(m_Data.size());
}

int CSSSFile::Remaining() const
{
    const int size = static_cast<int>(m_Data.size());
    if (m_Position < 0 || m_Position > size)
        return 0;
    return size - m_Position;
}

int CSSSFile::Read(void* buffer, int size)
{
    if (size < 0)
        return 0;
    // A request past the end delivers what remains and reports the shortfall.
    const bool inside = m_Position >= 0 && m_Position <= GetSize();
    const int copied = std::min(size, Remaining());
    if (copied > 0)
        std::memcpy(buffer, m_Data.data() + m_Position, static_cast<size_t>(copied));
    if (copied < size) {
        if (inside)
            m_Position = GetSize();
        return 0;
    }
    m_Position += copied;
    return 1;
}

int CSSSFile::Tell()
{
    return m_Position;
}

void CSSSFile::Seek(int position)
{
    m_Position = position;
}

const void* CSSSFile::GetData(int size)
{
    const bool inside = m_Position >= 0 && m_Position <= GetSize();
    if (!inside || size < 0 || size > Remaining())
        return nullptr;
    // An empty entry still hands out a valid address.
    static const char kEmpty = 0;
    return m_Data.empty() ? &kEmpty : m_Data.data() + m_Position;
}

void CSSSFile::ReleaseData() {}

} // namespace Storage
