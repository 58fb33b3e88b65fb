/*
 * Passes every global heap call straight to its local heap counterpart, with flags, handles and
 * error codes unchanged, which works only while both flag sets match.
 */
#include "Platform/Win32/GlobalMemory.h"

static_assert(GMEM_MOVEABLE == LMEM_MOVEABLE && GMEM_ZEROINIT == LMEM_ZEROINIT,
              "the global flags are the local heap's");

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return LocalAlloc(uFlags, dwBytes);
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    return LocalLock(hMem);
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    return LocalUnlock(hMem);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    return LocalFree(hMem);
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    return LocalSize(hMem);
}
