/*
 * Presents one heap block as a seekable stream of fixed length. CreateStreamOnHGlobal tests or
 * makes the block and gives it to an HGlobalStream, whose byte position is shared by Read, Write
 * and Seek. The block is locked just for each copy and its size is asked of the heap when needed,
 * so no address is kept between calls.
 */
#include "Platform/Win32/HGlobalStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

class HGlobalStream final : public Platform::RefCounted<IStream> {
public:
    HGlobalStream(HGLOBAL block, bool deleteOnRelease) : m_block(block), m_deleteOnRelease(deleteOnRelease) {}
    ~HGlobalStream() override
    {
        if (m_deleteOnRelease)
            GlobalFree(m_block);
    }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (riid == IID_ISequentialStream)
            return QueryInterfaceFor(riid, IID_ISequentialStream, ppvObject);
        return QueryInterfaceFor(riid, IID_IStream, ppvObject);
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        const SIZE_T size = GlobalSize(m_block);
        // A position at or past the end gives zero bytes, and the test keeps the unsigned
        // subtraction from wrapping. With size 10, position 8 and cb 4, two bytes are copied and
        // the result is S_FALSE.
        const SIZE_T count = m_position < size ? std::min<SIZE_T>(cb, size - m_position) : 0;
        if (count > 0) {
            const auto* bytes = static_cast<const BYTE*>(GlobalLock(m_block));
            std::memcpy(pv, bytes + m_position, count);
            GlobalUnlock(m_block);
            m_position += count;
        }
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(count);
        return count == cb ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        // A write is all or nothing: with size 10, position 8 and cb 4 the end would be 12, so no
        // byte is copied and the position stays.
        if (m_position + cb > GlobalSize(m_block))
            return STG_E_MEDIUMFULL;
        if (cb > 0) {
            auto* bytes = static_cast<BYTE*>(GlobalLock(m_block));
            std::memcpy(bytes + m_position, pv, cb);
            GlobalUnlock(m_block);
            m_position += cb;
        }
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        LONGLONG origin = 0;
        switch (dwOrigin) {
        case STREAM_SEEK_SET:
            break;
        case STREAM_SEEK_CUR:
            origin = static_cast<LONGLONG>(m_position);
            break;
        case STREAM_SEEK_END:
            origin = static_cast<LONGLONG>(GlobalSize(m_block));
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        const LONGLONG target = origin + dlibMove.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        // A target past the end is accepted; Read then finds zero bytes and Write reports
        // STG_E_MEDIUMFULL.
        m_position = static_cast<SIZE_T>(target);
        if (plibNewPosition)
            plibNewPosition->QuadPart = m_position;
        return S_OK;
    }

    // Succeeds for the present size alone: shrinking is refused with the same code as growing.
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override
    {
        return libNewSize.QuadPart == GlobalSize(m_block) ? S_OK : STG_E_MEDIUMFULL;
    }

private:
    HGLOBAL m_block;
    bool m_deleteOnRelease;
    SIZE_T m_position = 0;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (ppstm == nullptr)
        return E_INVALIDARG;
    *ppstm = nullptr;
    // A block the stream made is nobody else's: no call here hands it out.
    bool deleteOnRelease = fDeleteOnRelease != FALSE;
    if (hGlobal == nullptr) {
        deleteOnRelease = true;
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (hGlobal == nullptr)
            return E_OUTOFMEMORY;
    } else if (GlobalLock(hGlobal) == nullptr) {
        return E_INVALIDARG;
    } else {
        // Undoes the lock that tested the handle, leaving the caller's lock count as it was.
        GlobalUnlock(hGlobal);
    }
    *ppstm = new (std::nothrow) HGlobalStream(hGlobal, deleteOnRelease);
    return *ppstm != nullptr ? S_OK : E_OUTOFMEMORY;
}
