// Vertex and index buffers of the reference device.
//
// The bytes are one allocation of exactly the buffer's length. Lock hands out
// exactly the locked range: the buffer's own memory for a lock of the whole buffer,
// else a copy of the range written back at Unlock, so AddressSanitizer reports a
// write past the locked bytes. The last copy is kept for the next lock of the same
// size, so a range locked every frame allocates nothing after the first.
#pragma once

#include "Platform/D3D9/D3D9DeviceChild.h"

#include <memory>
#include <vector>

namespace Platform {

class BufferMemory {
public:
    explicit BufferMemory(UINT length);

    // OffsetToLock and SizeToLock 0 lock everything; SizeToLock 0 alone locks to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    UINT Length() const { return m_length; }
    bool IsLocked() const { return !m_locks.empty(); }
    const BYTE* Bytes() const { return m_bytes.get(); }
    // Counts the unlocks after writing; a backend compares it with its copy's.
    uint64_t ChangeCount() const { return m_changeCount; }
    // The bytes written since the backend last took them (begin >= end: none).
    struct Range {
        UINT begin = 0;
        UINT end = 0;
    };
    Range TakeWrittenRange() const
    {
        const Range written = m_written;
        m_written = {};
        return written;
    }

private:
    struct ActiveLock {
        UINT offset = 0;
        UINT size = 0;
        bool readOnly = false;
        std::unique_ptr<BYTE[]> copy; // null for a lock of the whole buffer
    };
    UINT m_length;
    std::unique_ptr<BYTE[]> m_bytes;
    uint64_t m_changeCount = 1;
    mutable Range m_written;
    std::vector<ActiveLock> m_locks;     // buffers may be locked again before Unlock
    std::unique_ptr<BYTE[]> m_spareCopy; // of m_spareCopySize bytes
    UINT m_spareCopySize = 0;
};

class VertexBuffer final : public DeviceResource<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER> {
public:
    VertexBuffer(ReferenceDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    const D3DVERTEXBUFFER_DESC& Desc() const { return m_desc; }
    const BufferMemory& Memory() const { return m_memory; }

private:
    D3DVERTEXBUFFER_DESC m_desc;
    BufferMemory m_memory;
};

class IndexBuffer final : public DeviceResource<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER> {
public:
    IndexBuffer(ReferenceDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    const D3DINDEXBUFFER_DESC& Desc() const { return m_desc; }
    const BufferMemory& Memory() const { return m_memory; }
    UINT IndexSize() const { return m_desc.Format == D3DFMT_INDEX32 ? 4 : 2; }
    UINT IndexCount() const { return m_desc.Size / IndexSize(); }

private:
    D3DINDEXBUFFER_DESC m_desc;
    BufferMemory m_memory;
};

} // namespace Platform
