#include "ScenePackStream.h"

#include <algorithm>

StorageFileInputStream::StorageFileInputStream(Storage::IStorageFile* file)
    : m_pFile(file), m_Remaining(std::max(file->GetSize(), 0))
{
    m_Buffer.assign(static_cast<size_t>(std::min(m_Remaining, kBufferSize)), 0);
}

bool StorageFileInputStream::Next(const void** data, int* size)
{
    if (m_Remaining == 0)
        return false;
    const int count = std::min(kBufferSize, m_Remaining);
    // A short read ends the stream: the parser would otherwise take stale bytes of an
    // earlier chunk (or zeros) for file data.
    if (m_pFile->Read(m_Buffer.data(), count) != 1) {
        m_Remaining = 0;
        return false;
    }
    *data = m_Buffer.data();
    *size = count;
    m_ByteCount += count;
    m_Remaining -= count;
    return true;
}

void StorageFileInputStream::BackUp(int count)
{
    m_pFile->Seek(m_pFile->Tell() - count);
    m_ByteCount -= count;
    m_Remaining += count;
}

bool StorageFileInputStream::Skip(int count)
{
    if (count > m_Remaining)
        return false;
    m_pFile->Seek(m_pFile->Tell() + count);
    m_ByteCount += count;
    m_Remaining -= count;
    return true;
}

int64_t StorageFileInputStream::ByteCount() const
{
    return m_ByteCount;
}
