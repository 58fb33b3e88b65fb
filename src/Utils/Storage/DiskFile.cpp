#include "DiskFile.h"

namespace Storage {

CDiskFile::CDiskFile(FILE* stream) : m_pStream(stream) {}

CDiskFile::~CDiskFile()
{
    if (m_pStream != nullptr)
        std::fclose(m_pStream);
}

int CDiskFile::GetSize()
{
    const long position = std::ftell(m_pStream);
    std::fseek(m_pStream, 0, SEEK_END);
    const long size = std::ftell(m_pStream);
    std::fseek(m_pStream, position, SEEK_SET);
    return static_cast<int>(size);
}

int CDiskFile::Read(void* buffer, int size)
{
    if (size < 0)
        return 0;
    // One item of size bytes: a short read copies what remains and reports 0.
    return std::fread(buffer, static_cast<size_t>(size), 1, m_pStream) == 1 ? 1 : 0;
}

int CDiskFile::Tell()
{
    return static_cast<int>(std::ftell(m_pStream));
}

void CDiskFile::Seek(int position)
{
    std::fseek(m_pStream, position, SEEK_SET);
}

const void* CDiskFile::GetData(int size)
{
    if (size < 0)
        return nullptr;
    auto data = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    m_pData.reset();
    const int position = Tell();
    // Reading no bytes reports 0 as the runtime library does, yet nothing is missing.
    const bool complete = size == 0 || Read(data.get(), size) != 0;
    Seek(position);
    // Bytes that are not in the file are never handed out.
    if (!complete)
        return nullptr;
    m_pData = std::move(data);
    return m_pData.get();
}

void CDiskFile::ReleaseData()
{
    m_pData.reset();
}

} // namespace Storage
