// A file over an embedded resource: reads copy straight from the resource data.
#pragma once

#include "Engine/Utils/Storage/MemorySpanFile.h"
#include "Platform/Types.h"

namespace Storage {

class CResourceFile : public CMemorySpanFile {
public:
    CResourceFile(const BYTE* bytes, DWORD size, HGLOBAL resource);
    ~CResourceFile() override;

private:
    HGLOBAL m_hResource;
};

} // namespace Storage
