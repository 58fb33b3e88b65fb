// A storage file over bytes that are already in memory (an embedded resource, an entry
// copied out of a pack): reads copy from the bytes, GetData points into them.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"

namespace Storage {

class CMemorySpanFile : public IStorageFile {
public:
    CMemorySpanFile(const CMemorySpanFile&) = delete;
    CMemorySpanFile& operator=(const CMemorySpanFile&) = delete;

    int GetSize() override { return m_Size; }
    // 1 for a full read; a request past the end copies what remains, moves to the end
    // and returns 0.
    int Read(void* buffer, int size) override;
    int Tell() override { return m_Position; }
    void Seek(int position) override { m_Position = position; }
    // A pointer into the bytes themselves; null when fewer than size bytes remain or the
    // position lies outside the file.
    const void* GetData(int size) override;
    void ReleaseData() override {}

protected:
    CMemorySpanFile(const void* bytes, int size) : m_pBytes(static_cast<const char*>(bytes)), m_Size(size) {}
    ~CMemorySpanFile() override = default;

private:
    bool PositionInside() const { return m_Position >= 0 && m_Position <= m_Size; }
    // Bytes between the position and the end; 0 when the position lies outside.
    int Remaining() const { return PositionInside() ? m_Size - m_Position : 0; }

    const char* m_pBytes;
    int m_Size;
    int m_Position = 0;
};

} // namespace Storage
