// The global heap: GlobalAlloc and its family, beside the local heap.
//
// Both heaps are one on this system, as on Windows since the flat address space:
// a global block is a local block, so a movable block's handle again differs from
// the address GlobalLock gives.
#pragma once

#include "Platform/Win32/LocalMemory.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// As LocalAlloc, LocalLock, LocalUnlock, LocalFree and LocalSize.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
