// A COM stream over a block of the global heap (CreateStreamOnHGlobal).
//
// The stream reads and writes the block in place and never grows it: a write or
// SetSize past the block's size fails with STG_E_MEDIUMFULL.
#pragma once

#include "Platform/Win32/GlobalMemory.h"

inline constexpr IID IID_ISequentialStream{
    0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
inline constexpr IID IID_IStream{0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);

struct IStream : IUnknown {
    // S_FALSE when fewer than cb bytes were left.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    // STG_E_INVALIDFUNCTION for a position before the start.
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
};
using LPSTREAM = IStream*;

// A stream over hGlobal (a new empty block, freed with the stream, when null); with
// fDeleteOnRelease the block is freed when the last reference goes. E_INVALIDARG for a handle the
// global heap did not give.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
