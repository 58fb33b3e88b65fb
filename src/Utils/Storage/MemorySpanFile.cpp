/*
 * Reads from a block of memory: Read copies and advances, while GetData points into the block and
 * leaves the position alone.
 */
#include "Engine/Utils/Storage/MemorySpanFile.h"

#include <algorithm>
#include <cstring>

namespace Storage {

int CMemorySpanFile::Read(void* buffer, int size)
{
    if (size < 0)
        return 0;
    const int copied = std::min(size, Remaining());
    if (copied > 0)
        std::memcpy(buffer, m_pBytes + m_Position, static_cast<size_t>(copied));
    // With 3 bytes left, a request for 5 copies 3, moves to the end and returns 0.
    if (copied < size) {
        if (PositionInside())
            m_Position = m_Size;
        return 0;
    }
    m_Position += copied;
    return 1;
}

const void* CMemorySpanFile::GetData(int size)
{
    if (!PositionInside() || size < 0 || size > Remaining())
        return nullptr;
    // An empty file still hands out a valid address.
    static const char kEmpty = 0;
    return m_pBytes != nullptr ? m_pBytes + m_Position : &kEmpty;
}

} // namespace Storage
