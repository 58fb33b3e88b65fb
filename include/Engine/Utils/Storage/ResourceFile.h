// A file over an embedded resource: reads copy straight from the resource data.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"
#include "Platform/Types.h"

namespace Storage {

class CResourceFile : public IStorageFile {
public:
    CResourceFile(const BYTE* bytes, DWORD size, HGLOBAL resource);
    ~CResourceFile() override;
    CResourceFile(const CResourceFile&) = delete;
    CResourceFile& operator=(const CResourceFile&) = delete;

    int GetSize() override;
    int Read(void* buffer, int size) override;
    int Tell() override;
    void Seek(int position) override;
    // A pointer into the resource data itself; nothing is copied.
    const void* GetData(int size) override;
    void ReleaseData() override;

private:
    // Bytes between the position and the end; 0 when the position lies outside.
    int Remaining() const;

    const BYTE* m_pBytes;
    int m_Position = 0;
    DWORD m_Size;
    HGLOBAL m_hResource;
};

} // namespace Storage
