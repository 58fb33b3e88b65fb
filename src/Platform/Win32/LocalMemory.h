// The local heap: LocalAlloc and its family.
//
// A fixed block's handle is its address; a movable block's handle is a separate value
// that LocalLock turns into the address (blocks never move here, but the handle and
// the address differ, as code must not mix them up). Each block is its own
// allocation of exactly the bytes asked for, so the sanitizers see overruns.
#pragma once

#include "Platform/Types.h"

using HLOCAL = void*;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
inline constexpr UINT NONZEROLPTR = LMEM_FIXED;
inline constexpr UINT NONZEROLHND = LMEM_MOVEABLE;

// NULL with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had, ERROR_INVALID_PARAMETER
// for unknown flags.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
// The block's address (a movable block counts one more lock); NULL with
// ERROR_INVALID_HANDLE for a handle LocalAlloc did not give.
LPVOID LocalLock(HLOCAL hMem);
// TRUE while a movable block is still locked; FALSE with ERROR_NOT_LOCKED when it was
// not locked (always for a fixed block), FALSE with ERROR_SUCCESS when the last lock ends.
BOOL LocalUnlock(HLOCAL hMem);
// NULL when freed; the handle itself with ERROR_INVALID_HANDLE for an unknown one.
HLOCAL LocalFree(HLOCAL hMem);
// Bytes of the block; 0 with ERROR_INVALID_HANDLE for an unknown handle.
SIZE_T LocalSize(HLOCAL hMem);
