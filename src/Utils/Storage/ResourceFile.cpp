/*
 * Wraps the bytes of a loaded module resource as an in-memory file and releases the resource
 * handle on destruction.
 */
#include "Engine/Utils/Storage/ResourceFile.h"

#include "Platform/Files/Resources.h"

namespace Storage {

CResourceFile::CResourceFile(const BYTE* bytes, DWORD size, HGLOBAL resource)
    : CMemorySpanFile(bytes, static_cast<int>(size)), m_hResource(resource)
{
}

CResourceFile::~CResourceFile()
{
    FreeResource(m_hResource);
}

} // namespace Storage
