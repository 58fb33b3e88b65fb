#include "Engine/Utils/Storage/ResourceFile.h"

#include "Platform/Resources.h"

#include <algorithm>
#include <cstring>

namespace Storage {

CResourceFile::CResourceFile(const BYTE* bytes, DWORD size, HGLOBAL resource)
    : m_pBytes(bytes), m_Size(size), m_hResource(resource)
{
}

CResourceFile::~CResourceFile() { FreeResource(m_hResource); }

int CResourceFile::GetSize() { return static_cast<int>(m_Size); }

int CResourceFile::Remaining() const
{
    const int size = static_cast<int>(m_Size);
    if (m_Position < 0 || m_Position > size)
        return 0;
    return size - m_Position;
}

int CResourceFile::Read(void* buffer, int size)
{
    if (size < 0)
        return 0;
    // A request past the end delivers what remains and reports the shortfall.
    const int remaining = Remaining();
    const int copied = std::min(size, remaining);
    if (copied > 0)
        std::memcpy(buffer, m_pBytes + m_Position, static_cast<size_t>(copied));
    if (copied < size) {
        if (m_Position >= 0 && m_Position <= static_cast<int>(m_Size))
            m_Position = static_cast<int>(m_Size);
        return 0;
    }
    m_Position += copied;
    return 1;
}

int CResourceFile::Tell() { return m_Position; }

void CResourceFile::Seek(int position) { m_Position = position; }

const void* CResourceFile::GetData(int size)
{
    if (size < 0 || size > Remaining())
        return nullptr;
    return m_pBytes + m_Position;
}

void CResourceFile::ReleaseData() {}

} // namespace Storage
